// The server's error handler: TServerError keeps the problems a message processor records as
// lines and never talks to a user; TebServerError is the component through which the processing
// module makes and owns one.
#pragma once

#include <memory>
#include <string>

#include "core/Component.h"
#include "core/ebdbErrorHandlerIntf.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class ISignalServer;
class TSigClient;

// The signal that starts a message's transaction; it empties a server error list.
inline constexpr const char* kBeginTransactionSignal = "BEGINTRANSACTION";

// A component that provides an error handler.
class TebErrorBase : public TComponent {
 public:
  explicit TebErrorBase(TComponent* owner = nullptr) : TComponent(owner) {}
  // Asserts "No errorhandler created in TebErrorBase" when there is none.
  TRef<IdbErrorHandler> ErrorHandler() const;

 protected:
  TRef<IdbErrorHandler> FErrorHandler;
};

// Lines of the form "<section>: <message> (<kind>)", each with its TErrorType as object. Clear
// does nothing: the callers empty ErrorList, and so does a "BEGINTRANSACTION" signal on the
// signal server once one is given.
class TServerError : public TInterfacedComponent, public virtual IdbErrorHandler {
 public:
  explicit TServerError(TComponent* owner = nullptr);
  ~TServerError() override;

  void Add(const std::string& msg, TErrorType errorType) override;
  void Clear() override {}
  TErrorResult DisplayErrorList() override { return erProceed; }
  TValidationErrors GetTypeOfErrors() override;
  TErrorResult GetUserResponse() override { return erProceed; }
  bool HandleErrors() override { return false; }
  void SetUserResponse(TErrorResult) override {}
  void SetCaption(const std::string&) override {}
  void SetHL7Section(const std::string& value) override { FHL7Section = value; }
  TStringList& ErrorList() override { return FErrorList; }
  std::string HL7Section() override { return FHL7Section; }

  bool HL7MessageOK() { return GetTypeOfErrors() == veWarningsOnly; }
  TRef<ISignalServer> SignalServer() const;
  void SetSignalServer(const TRef<ISignalServer>& value);

 private:
  void SignalFired(const std::string& key);

  TStringList FErrorList;
  std::unique_ptr<TSigClient> FSignalClient;
  std::string FHL7Section;
};

// Owns one TServerError through its ErrorHandler reference alone.
class TebServerError : public TebErrorBase {
 public:
  // Asserts "Invalid Refcount in TServerError" when anything but this object holds the handler.
  explicit TebServerError(TComponent* owner = nullptr);
  ~TebServerError() override;

  std::string HL7Section() const { return FComponent->HL7Section(); }
  void SetHL7Section(const std::string& value) { FComponent->SetHL7Section(value); }
  TStringList& ErrorList() const { return FComponent->ErrorList(); }
  TRef<ISignalServer> SignalServer() const;
  void SetSignalServer(const TRef<ISignalServer>& value);

 private:
  TServerError* FComponent = nullptr;
};

}  // namespace halyard
