// Settings stores kept in memory.
#include "store/ebMemoryStore.h"

#include <algorithm>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// The class library's ini rule for integers: decimal, or hexadecimal after "0x".
int IniToInt(const std::string& text, int defaultValue) {
  // Trimming comes first so that the prefix test below sees the digits: " 0x1F " is handled like
  // "0x1F".
  std::string trimmed = Trim(text);
  // "0x1F" becomes "$1F", the hexadecimal form StrToIntDef reads, and gives 31. A bare "0x" is too
  // short for this branch, and a signed "-0x10" does not start with '0', so both go on unchanged.
  if (trimmed.size() > 2 && trimmed[0] == '0' && (trimmed[1] == 'x' || trimmed[1] == 'X'))
    trimmed = "$" + trimmed.substr(2);
  return StrToIntDef(trimmed, defaultValue);
}

}  // namespace

TebMemoryStorage::TebMemoryStorage(std::string fileName) : FFileName(std::move(fileName)) {}

// Takes no lock itself, so the caller must hold FLock. The pointer points into FSections and is
// good only until a section is added or erased.
TebMemoryStorage::TSection* TebMemoryStorage::FindSection(const std::string& section) {
  for (TSection& candidate : FSections)
    if (SameText(candidate.Name, section)) return &candidate;
  return nullptr;
}

// Null means that either the section or the key is missing. The caller must hold FLock for as long
// as it uses the pointer, which points into the section's Keys.
std::string* TebMemoryStorage::FindValue(const std::string& section, const std::string& ident) {
  TSection* found = FindSection(section);
  if (!found) return nullptr;
  for (auto& key : found->Keys)
    if (SameText(key.first, ident)) return &key.second;
  return nullptr;
}

// The common path of the typed reads: it copies the text out under the lock, so that they parse it
// after the lock is released. On false, `value` is left untouched. A stored empty string counts as
// found.
bool TebMemoryStorage::TryRead(const std::string& section, const std::string& ident,
                               std::string& value) {
  std::lock_guard<std::mutex> guard(FLock);
  std::string* found = FindValue(section, ident);
  if (!found) return false;
  value = *found;
  return true;
}

// Here and in the next four methods nothing counts as protected: the checks return without raising
// and the queries answer false, whatever SetProtection was given.
void TebMemoryStorage::CheckSectionKey(const std::string&, const std::string&) {}
bool TebMemoryStorage::IsSectionKeyProtected(const std::string&, const std::string&) {
  return false;
}
void TebMemoryStorage::CheckSection(const std::string&) {}
bool TebMemoryStorage::IsSectionProtected(const std::string&) {
  return false;
}
void TebMemoryStorage::CheckSections(const TStringList&) {}

// DeleteKey can leave a section without keys in FSections. Such a section counts as missing here,
// as it does in ReadSections.
bool TebMemoryStorage::SectionExists(const std::string& section) {
  std::lock_guard<std::mutex> guard(FLock);
  TSection* found = FindSection(section);
  return found && !found->Keys.empty();
}

// The default stands in for a missing key only; a stored empty string is returned as it is.
std::string TebMemoryStorage::ReadString(const std::string& section, const std::string& ident,
                                         const std::string& defaultValue) {
  std::string value;
  return TryRead(section, ident, value) ? value : defaultValue;
}

void TebMemoryStorage::WriteString(const std::string& section, const std::string& ident,
                                   const std::string& value) {
  // The lock covers both the search and the append, so two threads writing the same new key cannot
  // add it twice. FLock is not recursive: use FindValue and FindSection here, not the public
  // methods, which would lock again.
  std::lock_guard<std::mutex> guard(FLock);
  if (std::string* existing = FindValue(section, ident)) {
    *existing = value;
    return;
  }
  TSection* target = FindSection(section);
  if (!target) {
    // push_back may move the sections in memory, so the target is taken from back() afterwards.
    FSections.push_back({section, {}});
    target = &FSections.back();
  }
  target->Keys.emplace_back(ident, value);
}

// The default answers in two cases, a missing key and text that is no integer: with default 5,
// "abc" gives 5 and "0x10" gives 16.
int TebMemoryStorage::ReadInteger(const std::string& section, const std::string& ident,
                                  int defaultValue) {
  std::string value;
  return TryRead(section, ident, value) ? IniToInt(value, defaultValue) : defaultValue;
}

void TebMemoryStorage::WriteInteger(const std::string& section, const std::string& ident,
                                    int value) {
  WriteString(section, ident, std::to_string(value));
}

bool TebMemoryStorage::ReadBool(const std::string& section, const std::string& ident,
                                bool defaultValue) {
  // Any nonzero integer is true, so "2" reads as true. Text such as "yes" is no integer and gives
  // the default, carried through as 1 or 0.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TebMemoryStorage::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

// Dates, times and floats are stored as text and parsed at each read; text that does not parse
// gives the default, just like a missing key.
TDateTime TebMemoryStorage::ReadDate(const std::string& section, const std::string& name,
                                     TDateTime defaultValue) {
  std::string value;
  return TryRead(section, name, value) ? StrToDateDef(value, defaultValue) : defaultValue;
}

TDateTime TebMemoryStorage::ReadDateTime(const std::string& section, const std::string& name,
                                         TDateTime defaultValue) {
  std::string value;
  return TryRead(section, name, value) ? StrToDateTimeDef(value, defaultValue) : defaultValue;
}

double TebMemoryStorage::ReadFloat(const std::string& section, const std::string& name,
                                   double defaultValue) {
  std::string value;
  return TryRead(section, name, value) ? StrToFloatDef(value, defaultValue) : defaultValue;
}

TDateTime TebMemoryStorage::ReadTime(const std::string& section, const std::string& name,
                                     TDateTime defaultValue) {
  std::string value;
  return TryRead(section, name, value) ? StrToTimeDef(value, defaultValue) : defaultValue;
}

void TebMemoryStorage::WriteDate(const std::string& section, const std::string& name,
                                 TDateTime value) {
  // The text must be in a form that StrToDateDef reads back, or ReadDate answers its default. The
  // other write and read pairs below depend on each other in the same way.
  WriteString(section, name, DateToStr(value));
}

void TebMemoryStorage::WriteDateTime(const std::string& section, const std::string& name,
                                     TDateTime value) {
  WriteString(section, name, DateTimeToStr(value));
}

void TebMemoryStorage::WriteFloat(const std::string& section, const std::string& name,
                                  double value) {
  WriteString(section, name, FloatToStr(value));
}

void TebMemoryStorage::WriteTime(const std::string& section, const std::string& name,
                                 TDateTime value) {
  WriteString(section, name, TimeToStr(value));
}

// Names are appended to `strings` without clearing it, in order of first write; an unknown section
// adds nothing.
void TebMemoryStorage::ReadSection(const std::string& section, TStringList& strings) {
  std::lock_guard<std::mutex> guard(FLock);
  if (TSection* found = FindSection(section))
    for (const auto& key : found->Keys) strings.Add(key.first);
}

void TebMemoryStorage::ReadSections(TStringList& strings) {
  std::lock_guard<std::mutex> guard(FLock);
  for (const TSection& section : FSections)
    if (!section.Keys.empty()) strings.Add(section.Name);
}

void TebMemoryStorage::ReadSectionValues(const std::string& section, TStringList& strings) {
  std::lock_guard<std::mutex> guard(FLock);
  if (TSection* found = FindSection(section))
    for (const auto& key : found->Keys) strings.Add(key.first + "=" + key.second);
}

// Removes the section's entry itself, so a later write adds it anew at the end, with the spelling
// of that write.
void TebMemoryStorage::EraseSection(const std::string& section) {
  std::lock_guard<std::mutex> guard(FLock);
  FSections.erase(std::remove_if(FSections.begin(), FSections.end(),
                                 [&](const TSection& s) { return SameText(s.Name, section); }),
                  FSections.end());
}

// Only the key goes. The section's entry stays even when it is now empty, so a later write finds
// it again with its old place and spelling.
void TebMemoryStorage::DeleteKey(const std::string& section, const std::string& ident) {
  std::lock_guard<std::mutex> guard(FLock);
  if (TSection* found = FindSection(section))
    found->Keys.erase(std::remove_if(found->Keys.begin(), found->Keys.end(),
                                     [&](const auto& key) { return SameText(key.first, ident); }),
                      found->Keys.end());
}

// Raises instead of answering a null reference, so callers must not ask a memory store for
// observers.
TRef<IebObservers> TebMemoryStorage::GetObservers() {
  throw EQDException("The memory store keeps no observers");
}

TRef<IebStorageProtection> TebMemoryStorage::GetProtection() {
  std::lock_guard<std::mutex> guard(FLock);
  return FProtection;
}

void TebMemoryStorage::SetProtection(const TRef<IebStorageProtection>& value) {
  std::lock_guard<std::mutex> guard(FLock);
  FProtection = value;
}

// True for a key with an empty value too, which ReadString with an empty default cannot tell from
// a missing one.
bool TebMemoryStorage::ValueExists(const std::string& section, const std::string& ident) {
  std::lock_guard<std::mutex> guard(FLock);
  return FindValue(section, ident) != nullptr;
}

// ---------------------------------------------------------------------------------------------

TebIniStore::TebIniStore()
    : FGlobal(new TebMemoryGlobalStorage("Global Storage")),
      FUser(new TebMemoryUserStorage("User Storage")),
      FCounter(new TebMemoryCounterStorage("Counter Storage")),
      FState(new TebMemoryStateStorage("State Storage")) {}

// This is the label given in the constructor, "Global Storage", and not a path that can be opened.
std::string TebIniStore::Globalfilename() {
  return FGlobal->GetFileName();
}
std::string TebIniStore::UserFilename() {
  return FUser->GetFileName();
}
// Each call hands out the same storage object, so a write through one reference is seen through
// the others. The four scopes are separate objects and share no keys.
TRef<iebUserStorage> TebIniStore::UserStore() {
  return FUser;
}
TRef<IebGlobalStorage> TebIniStore::GlobalStore() {
  return FGlobal;
}
TRef<IebCounterStorage> TebIniStore::CounterStore() {
  return FCounter;
}
TRef<IebStateStorage> TebIniStore::StateStore() {
  return FState;
}

void RegisterStoreClasses() {
  RegisterCreatableObject<TebIniStore>("TebIniStore");
  // The class name given here must match the one registered on the line above, since the interface
  // is tied to the class by that name.
  Registrar().RegisterObject("IebStore", "TebIniStore", "ANY", TBaseClass::bcebObject);
}

void UnregisterStoreClasses() {
  // Undone in reverse order: the interface entry goes first, so that it does not name a class that
  // is no longer registered.
  Registrar().UnRegisterObject("IebStore", "TebIniStore", "ANY", TBaseClass::bcebObject);
  UnregisterCreatableClass("TebIniStore");
}

}  // namespace halyard
