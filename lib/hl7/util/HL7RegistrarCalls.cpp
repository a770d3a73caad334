// The registrar's calls as the framework's HL7 registrar serves them.
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The attribute lets the value-returning defaults below end without a return statement, so this
// must raise on every path.
[[noreturn]] void Unknown(const char* operation) {
  ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7UnknownMethod>(), operation);
}

}  // namespace

// These defaults run only where a registrar does not override the operation. The text passed is
// what the exception reports, so it must follow a renamed operation by hand.
std::string IHL7RegistrarCalls::TimeZone() { Unknown("TimeZone"); }
std::string IHL7RegistrarCalls::ORUFilePrefix() { Unknown("ORUFilePrefix"); }
std::int32_t IHL7RegistrarCalls::MessageBatchSize() { Unknown("MessageBatchSize"); }
std::string IHL7RegistrarCalls::NewOrderID() { Unknown("NewOrderID"); }
void IHL7RegistrarCalls::ReReadIdentity() { Unknown("ReReadIdentity"); }
void IHL7RegistrarCalls::RefreshSendingApplication() { Unknown("RefreshSendingApplication"); }
TRef<IHL7HD> IHL7RegistrarCalls::MyServerSendingApplication() {
  Unknown("MyServerSendingApplication");
}
// Reports the name without "Set", as the getter does, so the message does not tell reading from
// writing.
void IHL7RegistrarCalls::SetMyServerSendingApplication(const TRef<IHL7HD>&) {
  Unknown("MyServerSendingApplication");
}
// This interface has no getter for the assigning authority or the assigning facility;
// IHL7RegistrarServices declares those.
void IHL7RegistrarCalls::SetMyAssigningAuthority(const TRef<IHL7HD>&) {
  Unknown("MyAssigningAuthority");
}
void IHL7RegistrarCalls::SetMyAssigningFacility(const TRef<IHL7HD>&) {
  Unknown("MyAssigningFacility");
}
TRef<IHL7HDList> IHL7RegistrarCalls::MyOtherAssigningFacilities() {
  Unknown("MyOtherAssigningFacilities");
}
bool IHL7RegistrarCalls::ReloadAFandAAonConfigChanges() {
  Unknown("ReloadAFandAAonConfigChanges");
}
void IHL7RegistrarCalls::SetReloadAFandAAonConfigChanges(bool) {
  Unknown("ReloadAFandAAonConfigChanges");
}
TRef<IebObservers> IHL7RegistrarCalls::Observers() { Unknown("Observers"); }
void IHL7RegistrarCalls::Lock() { Unknown("Lock"); }
void IHL7RegistrarCalls::UnLock() { Unknown("UnLock"); }
bool IHL7RegistrarCalls::OnLan() { Unknown("OnLan"); }
bool IHL7RegistrarCalls::ServerContacted() { Unknown("ServerContacted"); }

TRef<IHL7RegistrarCalls> HL7RegistrarCalls() {
  // Asked afresh on each call and not kept here. A registrar lacking the interface raises instead
  // of giving null, so callers can use the result without a check.
  TRef<IHL7RegistrarCalls> calls = Supports<IHL7RegistrarCalls>(HL7Registrar());
  if (!calls) throw Exception("Nothing to implement HL7RegistrarCalls with");
  return calls;
}

}  // namespace halyard
