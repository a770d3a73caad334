// The SNOMED CT and LOINC look-ups of the rule wizard.
#include "gello_ui/dialogs/GelloWizardTerminologyLookups.h"

#include <mutex>

#include "core/Exception.h"
#include "terminology_ui/FLOINCSearch.h"
#include "terminology_ui/FSnomedBrowser.h"

namespace halyard {

namespace {

// Bridges the rule wizard to the terminology dialogs and registers one look-up object per
// terminology. LookupDialog wraps what the dialog returned in an item, while LookupItems offers
// nothing to list. Both registration entry points share one mutex-guarded pair of references,
// which also serves as the record that the look-ups were made and holds them for the rest of the
// process.
struct TFrameworkLookups {
  std::mutex Lock;
  TRef<IGelloWizardLookup> Snomed;
  TRef<IGelloWizardLookup> LOINC;
};

TFrameworkLookups& FrameworkLookups() {
  static TFrameworkLookups lookups;
  return lookups;
}

// Gives the caller an empty list rather than null along with the false result.
bool NoWizardLookupItems(TRef<IGelloWizardLookupList>& items) {
  items = TRef<IGelloWizardLookupList>(MakeRef<TGelloWizardLookupList>().get());
  return false;
}

}  // namespace

bool TSnomedWizardLookup::LookupDialog(TRef<IGelloWizardLookupItem>& item) {
  // Cleared first, so a cancelled dialog leaves null and not an earlier pick.
  item = nullptr;
  std::string conceptID;
  if (!TfrmSnomed::LookupSnomedCode(conceptID)) return false;
  item = TRef<IGelloWizardLookupItem>(MakeRef<TGenericWizardLookupItem>(conceptID).get());
  return true;
}

bool TSnomedWizardLookup::LookupItems(const std::string&, TRef<IGelloWizardLookupList>& items) {
  return NoWizardLookupItems(items);
}

bool TLOINCWizardLookup::LookupDialog(TRef<IGelloWizardLookupItem>& item) {
  item = nullptr;
  std::string code, description, scalarType;
  if (!TfrmLOINCSearch::SearchForLOINC(code, description, scalarType, std::string())) return false;
  // Held under its concrete type while the fields go in; the order of the AddField calls fixes the
  // field numbers.
  auto pick = MakeRef<TGenericWizardLookupItem>(code);
  pick->AddField(description);
  pick->AddField(scalarType);
  item = TRef<IGelloWizardLookupItem>(pick.get());
  return true;
}

bool TLOINCWizardLookup::LookupItems(const std::string&, TRef<IGelloWizardLookupList>& items) {
  return NoWizardLookupItems(items);
}

namespace {

// Makes and registers the two look-ups unless they exist; a second run fails the assertion
// when `assertFirst`.
void RegisterFrameworkLookupsOnce(bool assertFirst) {
  TFrameworkLookups& lookups = FrameworkLookups();
  TRef<IGelloWizardLookup> snomed, loinc;
  {
    // Check and creation share one lock, so two threads cannot both make the pair.
    std::lock_guard<std::mutex> guard(lookups.Lock);
    if (lookups.Snomed || lookups.LOINC) {
      if (assertFirst) throw EAssertionFailed("Assertion failure");
      return;
    }
    snomed = lookups.Snomed = TRef<IGelloWizardLookup>(MakeRef<TSnomedWizardLookup>().get());
    loinc = lookups.LOINC = TRef<IGelloWizardLookup>(MakeRef<TLOINCWizardLookup>().get());
  }
  // Done from local references after the lock is released, so RegisterWizardLookup is not entered
  // with this mutex held.
  RegisterWizardLookup(snomed);
  RegisterWizardLookup(loinc);
}

}  // namespace

void RegisterFrameworkLookups() { RegisterFrameworkLookupsOnce(true); }

void EnsureFrameworkLookups() { RegisterFrameworkLookupsOnce(false); }

}  // namespace halyard
