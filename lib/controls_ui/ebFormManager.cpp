#include "controls_ui/ebFormManager.h"

#include "core/StrCase.h"
#include "ui/placement/BringForward.h"

namespace halyard {

const TRef<ISignalServer>& FormSignalServer() {
  static const TRef<ISignalServer> server = MakeRef<TSignalServer>();
  return server;
}

TFrmClient::TFrmClient(QWidget* owner) : FOwner(owner) {
  SetSignalserver(FormSignalServer());
  RegisterKey(kFormShutdown);
}

TFrmClient::~TFrmClient() {
  try {
    Announce(FCallReactivateOnDestroy ? kFormRemoveItem : kFormRemoveItemNoReactivate, true);
  } catch (...) {
    // A destructor must not raise; the server logs what its subscribers raise.
  }
}

std::string TFrmClient::Identity() const {
  return std::to_string(SubScriber()->SubscriberID());
}

void TFrmClient::Announce(const char* key, bool clearData) {
  const TRef<ISignalServer>& server = FormSignalServer();
  server->SetData(this);
  TriggerEvent(key);
  if (clearData) server->SetData(nullptr);
}

void TFrmClient::Loaded() {
  if (!FLoading) return;
  FLoading = false;
  FormSignalServer()->SetData(this);
  TriggerEvent(kFormAddItem);
  RegisterKey(Identity());
  FormSignalServer()->SetData(nullptr);
}

void TFrmClient::SetDisplayName(const std::string& value) {
  if (value == FDisplayName) return;
  FDisplayName = value;
  FormSignalServer()->SetData(this);
  if (!FLoading) TriggerEvent(kFormCaptionChanged);
}

void TFrmClient::FormFocused() {
  Announce(kFormChildFocusSet, false);
}

QWidget* TFrmClient::Form() const {
  return FOwner ? FOwner->window() : nullptr;
}

std::string TFrmClient::FormClass() const {
  const QWidget* form = Form();
  if (!form) return {};
  std::string name = form->metaObject()->className();
  const std::size_t scope = name.rfind("::");
  return scope == std::string::npos ? name : name.substr(scope + 2);
}

void TFrmClient::SignalFired(const std::string& key, ISignalServer& server) {
  TCustomSigClient::SignalFired(key, server);
  if (key == Identity()) {
    if (QWidget* form = Form()) {
      BringForward(*form);
    }
  } else if (SameText(key, kFormShutdown)) {
    if (OnCloseRequested) OnCloseRequested(this);
  }
}

}  // namespace halyard
