// The server's error handler and the component that owns it.
#include "hl7db/ebErrorBase.h"

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebLogIntf.h"
#include "core/ebSubNotify.h"
#include "util/ebCommon.h"

namespace halyard {

TRef<IdbErrorHandler> TebErrorBase::ErrorHandler() const {
  HALYARD_ASSERT(FErrorHandler, "No errorhandler created in TebErrorBase");
  return FErrorHandler;
}

TServerError::TServerError(TComponent* owner)
    : TInterfacedComponent(owner), FSignalClient(std::make_unique<TSigClient>()) {
  FSignalClient->SetOnSignalFired(
      [this](TObject*, const std::string& key, ISignalServer&) { SignalFired(key); });
  FSignalClient->RegisterKey(kBeginTransactionSignal);
}

TServerError::~TServerError() {
  FSignalClient->SetOnSignalFired(nullptr);
  FSignalClient.reset();
}

void TServerError::Add(const std::string& msg, TErrorType errorType) {
  const std::string kind = ErrorTypeToString(errorType);
  FErrorList.AddObject(FHL7Section + ": " + msg + " (" + kind + ")", ErrorTypeAsObject(errorType));
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(2, "ErrorMsg: %s", {FHL7Section}, "%s (%s)", {msg, kind});
}

TValidationErrors TServerError::GetTypeOfErrors() {
  int errors = 0;
  int warnings = 0;
  for (int index = 0; index < FErrorList.Count(); ++index) {
    const TErrorType kind = ErrorTypeOfLine(FErrorList, index);
    if (kind == etWarning) ++warnings;
    if (IsErrorKind(kind)) ++errors;
  }
  return SummariseErrorKinds(errors, warnings);
}

TRef<ISignalServer> TServerError::SignalServer() const {
  return FSignalClient->Signalserver();
}

void TServerError::SetSignalServer(const TRef<ISignalServer>& value) {
  if (value.get() != FSignalClient->Signalserver().get()) FSignalClient->SetSignalserver(value);
}

void TServerError::SignalFired(const std::string& key) {
  if (SameText(key, kBeginTransactionSignal)) FErrorList.Clear();
}

TebServerError::TebServerError(TComponent* owner) : TebErrorBase(owner) {
  FComponent = new TServerError(nullptr);
  FErrorHandler = TRef<IdbErrorHandler>(FComponent);
  FComponent->HandOverOwnReference();
  const std::int32_t count = FComponent->_Release();
  HALYARD_ASSERT(count == 1, "Invalid Refcount in TServerError");
}

TRef<ISignalServer> TebServerError::SignalServer() const {
  return FComponent->SignalServer();
}

void TebServerError::SetSignalServer(const TRef<ISignalServer>& value) {
  FComponent->SetSignalServer(value);
}

TebServerError::~TebServerError() {
  FComponent = nullptr;
  FErrorHandler = nullptr;
}

}  // namespace halyard
