// The status client: a component on a form that takes status reports from any thread, queues
// them and raises its events on the main thread, where the form updates its status bar, glyphs and
// controls.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebStatusIntf.h"
#include "logging/ebStatusManager.h"

namespace halyard {

// What a queued report raises.
enum class TActiveMethod { amGlyph = 0, amEvent = 1, amStatusText = 2 };

// One queued report.
class IEventHolder : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{2DAB3E54-84B5-4BFD-B7AA-4D608A88D071}";
  virtual TObject* GetAObject() = 0;
  virtual TActiveMethod GetEvent() = 0;
  virtual std::string GetStringParam() = 0;
  virtual int GetValue1() = 0;
  virtual int GetValue2() = 0;
  virtual void SetAObject(TObject* value) = 0;
  virtual void SetEvent(TActiveMethod value) = 0;
  virtual void SetStringParam(const std::string& value) = 0;
  virtual void SetValue1(int value) = 0;
  virtual void SetValue2(int value) = 0;
};

// A queued report: a glyph (message, target, glyph number), a state change (text, event type,
// new value, object) or a status text (message, panel).
class TEventHolder : public TebInterfacedObject, public virtual IEventHolder {
 public:
  TObject* GetAObject() override { return FAObject; }
  TActiveMethod GetEvent() override { return FEvent; }
  std::string GetStringParam() override { return FStringParam; }
  int GetValue1() override { return FValue1; }
  int GetValue2() override { return FValue2; }
  void SetAObject(TObject* value) override { FAObject = value; }
  void SetEvent(TActiveMethod value) override { FEvent = value; }
  void SetStringParam(const std::string& value) override { FStringParam = value; }
  void SetValue1(int value) override { FValue1 = value; }
  void SetValue2(int value) override { FValue2 = value; }

 private:
  TObject* FAObject = nullptr;
  TActiveMethod FEvent = TActiveMethod::amGlyph;
  std::string FStringParam;
  int FValue1 = 0;
  int FValue2 = 0;
};

using TStatusGlyphEvent =
    std::function<void(TObject* sender, const std::string& newMessage, int target, int glyphIndex)>;
using TStatusTextEvent =
    std::function<void(TObject* sender, const std::string& newMessage, int panel)>;
using TStatusEvent =
    std::function<void(TObject* sender, int eventType, const std::string& stringParam, int newValue,
                       TObject* object)>;

// The component. Reports may come from any thread; the events are raised on the main thread, in
// the order the reports came, in batches: each wake-up takes every queued report at once. Reports
// made before the first activation stay queued and come with the first batch after it. Activate
// and destroy it on the main thread.
class TCustomStatusClient : public TComponent {
 public:
  explicit TCustomStatusClient(TComponent* owner = nullptr);
  // Deactivates (unregistering from the status manager), then drops the reports still queued.
  ~TCustomStatusClient() override;

  bool Active() const { return FActive; }
  // True makes the main-thread dispatcher when there is none yet and registers a new client with
  // the framework's status manager; false unregisters it.
  void SetActive(bool value);

  void SetStatusGlyph(const std::string& newMessage, int target, int glyphNumber);
  void SetStatusText(const std::string& newMessage, int panel);
  void SetStatusEvent(int eventType, const std::string& stringParam, int newValue,
                      TObject* object);
  // The formatted forms format their text and act as the plain ones.
  void SetStatusEvent(int eventType, const std::string& stringParamFmt,
                      const TArgs& stringParamArgs, int newValue, TObject* object);
  void SetStatusGlyph(const std::string& newMessageFmt, const TArgs& newMessageArgs, int target,
                      int glyphNumber);
  void SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs, int panel);

  const TStatusGlyphEvent& OnNewStatusGlyph() const { return FOnNewStatusGlyph; }
  void SetOnNewStatusGlyph(TStatusGlyphEvent handler) { FOnNewStatusGlyph = std::move(handler); }
  const TStatusTextEvent& OnNewStatusText() const { return FOnNewStatusText; }
  void SetOnNewStatusText(TStatusTextEvent handler) { FOnNewStatusText = std::move(handler); }
  const TStatusEvent& OnStatusChange() const { return FOnStatusChange; }
  void SetOnStatusChange(TStatusEvent handler) { FOnStatusChange = std::move(handler); }

  // Reports queued and not yet raised.
  int QueuedCount();

 protected:
  // Raise the events; an unassigned event is skipped.
  virtual void DoNewStatusGlyph(const std::string& newMessage, int target, int glyphIndex);
  virtual void DoStatusChange(int eventType, const std::string& stringParam, int newValue,
                              TObject* object);
  virtual void DoNewStatusText(const std::string& newMessage, int panel);
  // A handler raised: the rest of that batch is dropped and the exception goes to the program's
  // handling of unhandled exceptions (the crash reporter).
  virtual void HandleDispatchException(std::exception_ptr error);

 private:
  void Queue(TRef<IEventHolder> holder);
  // Runs on the main thread: raises every queued report in order.
  void DispatchQueued();

  TStatusTextEvent FOnNewStatusText;
  TStatusGlyphEvent FOnNewStatusGlyph;
  bool FActive = false;
  TStatusEvent FOnStatusChange;
  std::unique_ptr<IMainThreadDispatcher> FWindowHandle;  // guarded by FThreadMapLock
  std::mutex FThreadMapLock;
  std::vector<TRef<IEventHolder>> FThreadMap;
  TRef<IStatusClient> FInternalIntf;
};

// The status client that forms place: it is itself an IStatusClient whose reference counting
// never frees it (its owner does).
class TStatusClient : public TCustomStatusClient, public virtual IStatusClient {
 public:
  using TCustomStatusClient::TCustomStatusClient;

  std::int32_t _AddRef() override { return -1; }
  std::int32_t _Release() override { return -1; }

  void SetStatusGlyph(const std::string& newMessage, int target, int glyphNumber) override;
  void SetStatusText(const std::string& newMessage, int panel) override;
  void SetStatusEvent(int eventType, const std::string& stringParam, int newValue,
                      TObject* object) override;
  void SetStatusEvent(int eventType, const std::string& stringParamFmt,
                      const TArgs& stringParamArgs, int newValue, TObject* object) override;
  void SetStatusGlyph(const std::string& newMessageFmt, const TArgs& newMessageArgs, int target,
                      int glyphNumber) override;
  void SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                     int panel) override;
};

// The client registered with the status manager for a component: it passes every call on.
class TebStatusClient : public TebInterfacedObject, public virtual IStatusClient {
 public:
  // Asserts "Component must be valued" without a component.
  explicit TebStatusClient(TCustomStatusClient* component);

  void SetStatusGlyph(const std::string& newMessage, int target, int glyphNumber) override;
  void SetStatusText(const std::string& newMessage, int panel) override;
  void SetStatusEvent(int eventType, const std::string& stringParam, int newValue,
                      TObject* object) override;
  void SetStatusEvent(int eventType, const std::string& stringParamFmt,
                      const TArgs& stringParamArgs, int newValue, TObject* object) override;
  void SetStatusGlyph(const std::string& newMessageFmt, const TArgs& newMessageArgs, int target,
                      int glyphNumber) override;
  void SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                     int panel) override;

 private:
  TCustomStatusClient* FComponent;
};

}  // namespace halyard
