// The client queries subsystem's services as the framework's HL7 registrar serves them.
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "hl7/ISTFGen.h"
#include "util/ebCommon.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"

namespace halyard {

namespace {

template <class I>
TRef<I> RegistrarService(const char* missing) {
  TRef<I> service = Supports<I>(HL7Registrar());
  if (!service) throw Exception(missing);
  return service;
}

}  // namespace

// Each accessor stands alone: a registrar may serve this interface and still lack the provider
// cache or the table look-up, and then only those calls raise.
TRef<IHL7RegistrarServices> HL7RegistrarServices() {
  return RegistrarService<IHL7RegistrarServices>("Nothing to implement HL7Registrar with");
}

TRef<ISTFCache> HL7STFCache() {
  return RegistrarService<ISTFCache>("Nothing to implement STFCache with");
}

TRef<IHL7TableLookup> HL7TableLookup() {
  return RegistrarService<IHL7TableLookup>("Nothing to implement HL7TableLookup with");
}

// ---------------------------------------------------------------------------------------------
// The provider cache's operations that only the cache itself serves

namespace {

// The cache is handed on as the object the exception concerns. Since this does not return, the
// defaults below need no return value.
[[noreturn]] void NotServed(ISTFCache* cache, const char* operation) {
  ExceptionFactory().RaiseException(cache, ExceptionClass<EHL7UnknownMethod>(), operation);
}

}  // namespace

// STFFromProviderNo and CompleteXCN have no default here, as they are pure virtual and each cache
// must implement them.
TRef<ISTF> ISTFCache::GetSTF(std::int32_t) { NotServed(this, "GetSTF"); }
void ISTFCache::AddSTF(const TRef<ISTF>&) { NotServed(this, "AddSTF"); }
void ISTFCache::Clear() { NotServed(this, "Clear"); }
void ISTFCache::CompletePRD(const TRef<IPRD>&) { NotServed(this, "CompletePRD"); }
bool ISTFCache::RetrieveXCN(const std::string&, TRef<IHL7XCN>&) { NotServed(this, "RetrieveXCN"); }
std::int32_t ISTFCache::Count() { NotServed(this, "Count"); }
bool ISTFCache::HaveProviderinCache(const std::string&) {
  NotServed(this, "HaveProviderinCache");
}
// Both overloads report the same name, so the message does not show whether the list or the
// segment form was called; the two UserOnline forms behave alike.
std::int32_t ISTFCache::RetrieveSTF(const TStringList&) { NotServed(this, "RetrieveSTF"); }
std::int32_t ISTFCache::RetrieveSTF(const TRef<IZDL>&) { NotServed(this, "RetrieveSTF"); }
bool ISTFCache::Initialise() { NotServed(this, "Initialise"); }
void ISTFCache::RefreshAllRecords() { NotServed(this, "RefreshAllRecords"); }
void ISTFCache::RefreshIfNeeded(std::int32_t) { NotServed(this, "RefreshIfNeeded"); }
std::int32_t ISTFCache::RetrieveSTFifAbsent(const TStringList&) {
  NotServed(this, "RetrieveSTFifAbsent");
}
void ISTFCache::STFList(TStringList&) { NotServed(this, "STFList"); }
bool ISTFCache::UserOnline(const std::string&) { NotServed(this, "UserOnline"); }
bool ISTFCache::UserOnline(const TRef<ISTF>&) { NotServed(this, "UserOnline"); }
TisOnline ISTFCache::UserOnlineEx(const std::string&) { NotServed(this, "UserOnlineEx"); }
// Raises even for an empty number: the null answer for that case has to come from an overriding
// cache.
TRef<ISTF> ISTFCache::RetrieveRefreshedSTF(const std::string&, THL7MessageType) {
  NotServed(this, "RetrieveRefreshedSTF");
}

}  // namespace halyard
