// The protection object of a settings store.
#include "store/ebStorageProtection.h"

#include <mutex>

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "store/IniFiles.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// The tab keeps apart pairs that would otherwise join to the same text: "Mail" with "boxUser" and
// "Mailbox" with "User" give different entries. Both names must arrive trimmed, or an entry and
// its lookup would not meet.
std::string PairEntry(const std::string& trimmedSection, const std::string& trimmedKey) {
  return trimmedSection + '\t' + trimmedKey;
}

}  // namespace

// The observers exist from the start, so the adding methods can notify without a null test.
TebStorageProtection::TebStorageProtection() : FChangeObservers(MakeRef<TebObservers>()) {}

TebStorageProtection::~TebStorageProtection() = default;

void TebStorageProtection::CheckSectionKey(const std::string& section, const std::string& key,
                                           IebStorage* storage) {
  if (IsSectionKeyProtected(section, key, storage)) throw EHL7AccessException(kAccessDeniedMessage);
}

void TebStorageProtection::CheckSection(const std::string& section, IebStorage* storage) {
  if (IsSectionProtected(section, storage)) throw EHL7AccessException(kAccessDeniedMessage);
}

void TebStorageProtection::CheckSections(const TStringList& sections, IebStorage* storage) {
  // Holding the lock over the whole list keeps additions from other threads out between two
  // sections. CheckSection takes it again, which works because the lock is re-entrant. The first
  // protected section ends the check with the exception.
  std::lock_guard<TCriticalSection> guard(FCS);
  for (const std::string& section : sections) CheckSection(section, storage);
}

// Looks at pairs and key predicates only: a key of a listed section answers false here unless a
// pair or predicate covers it, so callers who need both must also ask IsSectionProtected.
bool TebStorageProtection::IsSectionKeyProtected(const std::string& section, const std::string& key,
                                                 IebStorage* storage) {
  const std::string trimmedSection = Trim(section);
  const std::string trimmedKey = Trim(key);
  std::lock_guard<TCriticalSection> guard(FCS);
  if (FProtectedKeys.count(PairEntry(trimmedSection, trimmedKey)) > 0) return true;
  for (TIsSectionKeyProtected func : FProtectedSectionKeyFuncs)
    if (func(trimmedSection, trimmedKey, storage)) return true;
  return false;
}

bool TebStorageProtection::IsSectionProtected(const std::string& section, IebStorage* storage) {
  std::lock_guard<TCriticalSection> guard(FCS);
  if (FProtectedSections.count(Trim(section)) > 0) return true;
  for (TIsSectionProtected func : FProtectedSectionFuncs)
    if (func(section, storage)) return true;
  return false;
}

void TebStorageProtection::AddProtectedSectionKey(const std::string& section,
                                                  const std::string& key) {
  {
    std::lock_guard<TCriticalSection> guard(FCS);
    // A pair already listed leaves the set as it was, yet the observers are still told.
    FProtectedKeys.insert(PairEntry(Trim(section), Trim(key)));
  }
  // Notified after the block has released the lock, so that an observer may wait for another
  // thread that needs this object.
  FChangeObservers->Notify();
}

void TebStorageProtection::AddSectionKeyProtectionFunc(TIsSectionKeyProtected func) {
  // Refusing null here lets the lookup loops call each stored function untested.
  HALYARD_ASSERT(func != nullptr, "Assertion failure");
  {
    std::lock_guard<TCriticalSection> guard(FCS);
    FProtectedSectionKeyFuncs.push_back(func);
  }
  FChangeObservers->Notify();
}

void TebStorageProtection::AddProtectedSection(const std::string& section) {
  {
    std::lock_guard<TCriticalSection> guard(FCS);
    FProtectedSections.insert(Trim(section));
  }
  FChangeObservers->Notify();
}

void TebStorageProtection::AddSectionProtectionFunc(TIsSectionProtected func) {
  HALYARD_ASSERT(func != nullptr, "Assertion failure");
  {
    std::lock_guard<TCriticalSection> guard(FCS);
    FProtectedSectionFuncs.push_back(func);
  }
  FChangeObservers->Notify();
}

bool RemoveProtectedEntries(TCustomIniFile& ini, IebStorageProtection& protection,
                            IebStorage* storage) {
  // The names are copied into lists first, so erasing sections and keys does not disturb the loops
  // over them.
  TStringList sections;
  ini.ReadSections(sections);
  bool changed = false;
  for (const std::string& section : sections) {
    if (protection.IsSectionProtected(section, storage)) {
      ini.EraseSection(section);
      changed = true;
      // The section is gone with its keys, so no key is asked about.
      continue;
    }
    TStringList keys;
    ini.ReadSection(section, keys);
    for (const std::string& key : keys)
      if (protection.IsSectionKeyProtected(section, key, storage)) {
        ini.DeleteKey(section, key);
        changed = true;
      }
  }
  return changed;
}

}  // namespace halyard
