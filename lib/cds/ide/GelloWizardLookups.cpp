// The generic look-up item and list, and the look-up registry.
#include "cds/ide/GelloWizardLookups.h"

#include <mutex>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "vmr/VmrCodeMaps.h"

namespace halyard {

int TGenericWizardLookupItem::AddField(const std::string& value) { return FFields.Add(value); }

std::string TGenericWizardLookupItem::GetFields(int index) { return FFields[index]; }

// Appends to `list` without clearing it, so text already there stays in front of the items.
void TGelloWizardLookupList::GetDisplayList(TStringList& list, int displayField) {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) list.Add(GetItems(i)->GetFields(displayField));
}

TRef<IGelloWizardLookupItem> TGelloWizardLookupList::GetItems(int index) {
  TRef<IInterface> element = Get(index);
  TRef<IGelloWizardLookupItem> item = Supports<IGelloWizardLookupItem>(element);
  // An empty slot comes back as a null item; only an element that is present but of another kind
  // raises.
  if (element && !item) throw EInvalidCast("Interface not supported");
  return item;
}

void TGelloWizardLookupList::SetItems(int index, const TRef<IGelloWizardLookupItem>& value) {
  Put(index, TRef<IInterface>(value.get()));
}

namespace {

struct TWizardLookupRegistry {
  std::mutex Lock;
  std::vector<TRef<IGelloWizardLookup>> Items;
};

// Built on the first call, so a registration made while another file's statics are being set up
// already finds the registry.
TWizardLookupRegistry& WizardLookupRegistry() {
  static TWizardLookupRegistry registry;
  return registry;
}

// The OID the code-system map gives a system name in upper case, empty for a name it does not
// know.
std::string WizardSystemOID(const std::string& system) {
  try {
    return CodingSystemNameToOID(UpperCase(system), true);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    return std::string();
  }
}

}  // namespace

void RegisterWizardLookup(const TRef<IGelloWizardLookup>& lookup) {
  TWizardLookupRegistry& registry = WizardLookupRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  registry.Items.push_back(lookup);
}

std::vector<TRef<IGelloWizardLookup>> WizardLookups() {
  TWizardLookupRegistry& registry = WizardLookupRegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  // The copy is made under the lock, so callers walk it and call the look-ups without holding the
  // lock.
  return registry.Items;
}

TRef<IGelloWizardLookup> FindLookup(const std::string& system) {
  const std::vector<TRef<IGelloWizardLookup>> lookups = WizardLookups();
  // Names are compared before OIDs, so a look-up registered under the very name asked for wins.
  // With only "LOINC" registered, "ln" fails here and is found below, as both names give one OID.
  for (const TRef<IGelloWizardLookup>& lookup : lookups)
    if (lookup && SameText(lookup->GetTerminologySystem(), system)) return lookup;
  const std::string oid = WizardSystemOID(system);
  // Without this exit an unknown name would match the first look-up whose own system is unknown
  // too, both OIDs being empty.
  if (oid.empty()) return nullptr;
  for (const TRef<IGelloWizardLookup>& lookup : lookups)
    if (lookup && WizardSystemOID(lookup->GetTerminologySystem()) == oid) return lookup;
  return nullptr;
}

}  // namespace halyard
