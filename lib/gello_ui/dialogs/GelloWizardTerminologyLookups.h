// The rule wizard's two terminology look-ups over the terminology browsers: SNOMED CT through the
// SNOMED CT explorer as a picker, LOINC through the LOINC search. Registered once per process.
#pragma once

#include "cds/ide/GelloWizardLookups.h"

namespace halyard {

inline constexpr const char* kSnomedWizardSystem = "SCT";
inline constexpr const char* kLOINCWizardSystem = "LOINC";

// The pick's key is the concept id; no fields.
class TSnomedWizardLookup : public TebInterfacedObject, public virtual IGelloWizardLookup {
 public:
  std::string GetTerminologySystem() override { return kSnomedWizardSystem; }
  bool LookupDialog(TRef<IGelloWizardLookupItem>& item) override;
  bool LookupItems(const std::string& key, TRef<IGelloWizardLookupList>& items) override;
};

// The pick's key is the LOINC code; field 0 its description, field 1 its scalar type.
class TLOINCWizardLookup : public TebInterfacedObject, public virtual IGelloWizardLookup {
 public:
  std::string GetTerminologySystem() override { return kLOINCWizardSystem; }
  bool LookupDialog(TRef<IGelloWizardLookupItem>& item) override;
  bool LookupItems(const std::string& key, TRef<IGelloWizardLookupList>& items) override;
};

// Makes both look-ups and registers SNOMED CT first, LOINC second. A second call in one process
// fails the assertion "Assertion failure".
void RegisterFrameworkLookups();
// RegisterFrameworkLookups unless it already ran: the development environment's windows call it
// as they are made, and a process may make several.
void EnsureFrameworkLookups();

}  // namespace halyard
