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

[[noreturn]] void NotServed(ISTFCache* cache, const char* operation) {
  ExceptionFactory().RaiseException(cache, ExceptionClass<EHL7UnknownMethod>(), operation);
}

}  // namespace

void ISTFCache::AddSTF(const TRef<ISTF>&) { NotServed(this, "AddSTF"); }
bool ISTFCache::HaveProviderinCache(const std::string&) {
  NotServed(this, "HaveProviderinCache");
}

}  // namespace halyard
