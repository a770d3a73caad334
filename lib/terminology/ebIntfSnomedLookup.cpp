/*
 * Answers SNOMED CT subsumption and display-name questions by handing them to the expression
 * parser and the concept cache, and enters the service in the registrar.
 */
#include "terminology/ebIntfSnomedLookup.h"

#include <mutex>

#include "core/ebRegistrar.h"
#include "terminology/ebSMObjects.h"
#include "terminology/ebSnomedGrammar.h"

namespace halyard {

namespace {

// Created on first use; being recursive, it lets a thread that already holds it call the service
// again.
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
  // An unknown concept gives an empty name.
  return found ? found->PreferredName() : std::string();
}

void RegisterSnomedLookup() {
  // The class is registered before the registrar entry that names it; UnregisterSnomedLookup goes
  // in reverse, so the entry goes first.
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
