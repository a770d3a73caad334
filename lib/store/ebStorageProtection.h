// The protection object of a settings store: which sections and section/key pairs hold secrets,
// as listed entries and as predicate functions, and the checks that refuse access to them.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/StrCase.h"
#include "core/ebCriticalSection.h"
#include "core/ebObserverPattern.h"
#include "core/ebStorageIntf.h"

namespace halyard {

class TCustomIniFile;

// The message of a refused access.
inline constexpr const char* kAccessDeniedMessage = "Access Denied";

// Protected sections and pairs of one store (or of a chain of stores that share it). Starts
// empty; entries are only ever added. Entries are trimmed and compare without regard to case; a
// pair protects only that key, a section only the section itself. All operations, the calls of
// the predicates included, run under one re-entrant lock, so a predicate may call back into the
// object on its own thread but must not wait for another thread that needs it.
class TebStorageProtection : public TebInterfacedObject, public virtual IebStorageProtection {
 public:
  TebStorageProtection();
  ~TebStorageProtection() override;

  void CheckSectionKey(const std::string& section, const std::string& key,
                       IebStorage* storage) override;
  void CheckSection(const std::string& section, IebStorage* storage) override;
  void CheckSections(const TStringList& sections, IebStorage* storage) override;
  // The listed pair is looked up first; then each key predicate, in registration order, is asked
  // with the trimmed section and key.
  bool IsSectionKeyProtected(const std::string& section, const std::string& key,
                             IebStorage* storage) override;
  // The listed section is looked up first (trimmed); then each section predicate is asked with
  // the section as the caller gave it.
  bool IsSectionProtected(const std::string& section, IebStorage* storage) override;
  void AddProtectedSectionKey(const std::string& section, const std::string& key) override;
  // A null function fails the assertion "Assertion failure" and adds nothing.
  void AddSectionKeyProtectionFunc(TIsSectionKeyProtected func) override;
  void AddProtectedSection(const std::string& section) override;
  void AddSectionProtectionFunc(TIsSectionProtected func) override;

  // Told, outside the object's lock, after every addition; lets holders of protected copies of
  // settings re-apply the protection.
  TRef<IebObservers> ChangeObservers() { return FChangeObservers; }

 private:
  TCriticalSection FCS;
  std::set<std::string, TextLess> FProtectedKeys;  // "section<TAB>key"
  std::set<std::string, TextLess> FProtectedSections;
  std::vector<TIsSectionProtected> FProtectedSectionFuncs;
  std::vector<TIsSectionKeyProtected> FProtectedSectionKeyFuncs;
  TRef<IebObservers> FChangeObservers;
};

// Removes from `ini` the sections `protection` protects and the protected keys of the others;
// true when anything was removed. `storage` is what the protection's predicates are told.
bool RemoveProtectedEntries(TCustomIniFile& ini, IebStorageProtection& protection,
                            IebStorage* storage);

}  // namespace halyard
