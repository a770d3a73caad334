#include "terminology/ebIntfSnomedLookup.h"

#include <mutex>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebRegistrar.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLString.h"
#include "terminology/ebSMObjects.h"
#include "terminology/ebSnomedGrammar.h"

namespace halyard {

namespace {

std::recursive_mutex& LookupLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

bool TebIntfSnomedLookup::IsConceptAChildOfConceptB(const std::string& conceptA,
                                                    const std::string& conceptB) {
  std::lock_guard<std::recursive_mutex> guard(LookupLock());
  TRef<IebSnomedUtterance> a = ParseSnomedExpression(conceptA, "");
  if (!a) return false;
  return a->implies(ParseSnomedExpression(conceptB, ""));
}

std::string TebIntfSnomedLookup::LookupDisplayName(const std::string& aConcept) {
  std::lock_guard<std::recursive_mutex> guard(LookupLock());
  TRef<ISMConcept> found = SMCache()->RetrieveConcept(aConcept);
  return found ? found->PreferredName() : std::string();
}

TRef<IOCLAny> LookupSnomedDisplayName(const std::string& code) {
  try {
    TRef<IebIntfSnomedLookup> lookup =
        Supports<IebIntfSnomedLookup>(Registrar().CreateObject(kSnomedLookupInterface, "ANy", true));
    if (!lookup) return TRef<IOCLAny>(TOCLAny::CreateNull("no snomed lookup available").get());
    return TRef<IOCLAny>(TOCLString::CreateValued(lookup->LookupDisplayName(code)).get());
  } catch (const Exception& e) {
    return TRef<IOCLAny>(TOCLAny::CreateNull(Format("%s: %s", {e.ClassName(), e.Message()})).get());
  } catch (const std::exception& e) {
    return TRef<IOCLAny>(TOCLAny::CreateNull(Format("%s: %s", {"Exception", e.what()})).get());
  }
}

void RegisterSnomedLookup() {
  RegisterCreatableObject<TebIntfSnomedLookup>(kSnomedLookupClass);
  Registrar().RegisterObject(kSnomedLookupInterface, kSnomedLookupClass, kSnomedLookupMode,
                             TBaseClass::bcebObject);
}

void UnregisterSnomedLookup() {
  Registrar().UnRegisterObject(kSnomedLookupInterface, kSnomedLookupClass, kSnomedLookupMode,
                               TBaseClass::bcebObject);
  UnregisterCreatableClass(kSnomedLookupClass);
}

}  // namespace halyard
