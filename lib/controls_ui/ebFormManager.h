// The client through which an editing form announces itself on the process-wide signal server
// of open forms, is brought to the front or asked to close, and reports focus and caption
// changes to a manager of open forms.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "core/ebSubNotify.h"

namespace halyard {

// The signal keys of the open-forms server.
inline constexpr const char* kFormAddItem = "ADDITEM";
inline constexpr const char* kFormRemoveItem = "REMOVEITEM";
inline constexpr const char* kFormRemoveItemNoReactivate = "REMOVEITEM_NOREACTIVATE";
inline constexpr const char* kFormChildFocusSet = "CHILD_FOCUS_SET";
inline constexpr const char* kFormCaptionChanged = "CAPTIONCHANGED";
inline constexpr const char* kFormShutdown = "SHUTDOWN";

// The open-forms server, made on first use. While a client signals, its Data is the client.
const TRef<ISignalServer>& FormSignalServer();

class TFrmClient : public TCustomSigClient {
 public:
  // `owner` is a widget of the form (or the form itself); the client lives with the form.
  explicit TFrmClient(QWidget* owner = nullptr);
  ~TFrmClient() override;

  // The form has finished setting the client up: announces it ("ADDITEM") and listens for its
  // own identity.
  void Loaded();
  bool Loading() const { return FLoading; }

  bool CallReactivateOnDestroy() const { return FCallReactivateOnDestroy; }
  void SetCallReactivateOnDestroy(bool value) { FCallReactivateOnDestroy = value; }
  const std::string& DisplayName() const { return FDisplayName; }
  // A changed name is announced ("CAPTIONCHANGED") once loading is over.
  void SetDisplayName(const std::string& value);
  std::function<void(TFrmClient* sender)> OnCloseRequested;

  // The key a manager triggers to bring this form to the front.
  std::string Identity() const;
  void FormFocused();
  // The class name of the owning form; empty without one.
  std::string FormClass() const;
  QWidget* Form() const;

 protected:
  void SignalFired(const std::string& key, ISignalServer& server) override;

 private:
  void Announce(const char* key, bool clearData);

  QPointer<QWidget> FOwner;
  bool FCallReactivateOnDestroy = true;
  bool FLoading = true;
  std::string FDisplayName;
};

}  // namespace halyard
