// Shared settings in the machine key store.
#include "store/ebRegistryStores.h"

#include <cstring>

#include "core/StringList.h"
#include "core/ebObserverPattern.h"
#include "store/IniFiles.h"
#include "store/ebStorageProtection.h"

namespace halyard {

namespace {

using TGuard = std::lock_guard<std::recursive_mutex>;

// Being noreturn, it lets the default branch of ReadInteger end without a return value.
[[noreturn]] void RaiseInvalidType(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}

}  // namespace

TRegistryStoreBase::TRegistryStoreBase(const std::string& keyName)
    : FKeyName(keyName),
      FObservers(MakeRef<TebObservers>()),
      FProtection(MakeRef<TebStorageProtection>()) {
  // Remembers whether the root key exists at this moment. While FOpen is false the reads answer
  // their defaults or add nothing; the write methods do not change it, and UpdateFile looks again.
  FOpen = FRegistryFile.KeyExists(FKeyName);
}

// With FKeyName "Base\App", section "Print" gives "Base\App\Print". A section name that itself
// contains a backslash reaches a deeper key.
std::string TRegistryStoreBase::KeyOf(const std::string& section) const {
  return FKeyName + "\\" + section;
}

bool TRegistryStoreBase::SectionExists(const std::string& section) {
  TGuard guard(FCS);
  return FOpen && FRegistryFile.KeyExists(KeyOf(section));
}

bool TRegistryStoreBase::ValueExists(const std::string& section, const std::string& ident) {
  TGuard guard(FCS);
  return FOpen && FRegistryFile.ValueExists(KeyOf(section), ident);
}

std::string TRegistryStoreBase::ReadString(const std::string& section, const std::string& ident,
                                           const std::string& defaultValue) {
  TGuard guard(FCS);
  if (!FOpen) return defaultValue;
  return FRegistryFile.ReadString(KeyOf(section), ident, defaultValue);
}

// Text values (the Booleans among them) are read as the class library reads integer text;
// integer values as they are.
int TRegistryStoreBase::ReadInteger(const std::string& section, const std::string& ident,
                                    int defaultValue) {
  // The guard is held from the type query to the read, so another thread using this object cannot
  // change the value's type in between.
  TGuard guard(FCS);
  if (!FOpen) return defaultValue;
  const std::string key = KeyOf(section);
  switch (FRegistryFile.GetDataType(key, ident)) {
    case kdUnknown:
      return defaultValue;
    case kdString:
      // Text that is no integer gives the default instead of raising.
      return IniStrToIntDef(FRegistryFile.ReadString(key, ident), defaultValue);
    case kdInteger:
      return FRegistryFile.ReadInteger(key, ident, defaultValue);
    default:
      // A value of another type, such as the bytes WriteDouble stores, raises instead of giving
      // the default, so reading a float as an integer is reported and not hidden.
      RaiseInvalidType(ident);
  }
}

// Reads both the "1" or "0" text that WriteBool stores and true integer values, where anything but
// zero is true. It raises for the types ReadInteger refuses.
bool TRegistryStoreBase::ReadBool(const std::string& section, const std::string& ident,
                                  bool defaultValue) {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

// Floats and all date and time values are kept as the raw bytes of a double, not as text, so
// nothing is lost to formatting.
double TRegistryStoreBase::ReadDouble(const std::string& section, const std::string& name,
                                      double defaultValue) {
  TGuard guard(FCS);
  if (!FOpen) return defaultValue;
  std::optional<TKeyBytes> data = FRegistryFile.FindBinary(KeyOf(section), name);
  if (!data) return defaultValue;
  // A missing value gives the default, but one of the wrong size raises: copying fewer bytes than
  // a double has would read past the end of the data.
  if (data->size() != sizeof(double)) RaiseInvalidType(name);
  double value = 0;
  std::memcpy(&value, data->data(), sizeof value);
  return value;
}

// The bytes are stored in the machine's own order, so whatever reads them must use the same layout
// of double. FOpen is not tested: writes go through even when the root key did not exist at
// construction.
void TRegistryStoreBase::WriteDouble(const std::string& section, const std::string& name,
                                     double value) {
  TKeyBytes data(sizeof value);
  std::memcpy(data.data(), &value, sizeof value);
  TGuard guard(FCS);
  FRegistryFile.WriteBinary(KeyOf(section), name, data);
}

// A TDateTime counts days, with the time of day as the fraction: 1.75 is one day and 18 hours. The
// stored number is returned whole, so ReadDate does not cut off a time of day that was written.
TDateTime TRegistryStoreBase::ReadDate(const std::string& section, const std::string& name,
                                       TDateTime defaultValue) {
  return ReadDouble(section, name, defaultValue);
}
TDateTime TRegistryStoreBase::ReadDateTime(const std::string& section, const std::string& name,
                                           TDateTime defaultValue) {
  return ReadDouble(section, name, defaultValue);
}
double TRegistryStoreBase::ReadFloat(const std::string& section, const std::string& name,
                                     double defaultValue) {
  return ReadDouble(section, name, defaultValue);
}
TDateTime TRegistryStoreBase::ReadTime(const std::string& section, const std::string& name,
                                       TDateTime defaultValue) {
  return ReadDouble(section, name, defaultValue);
}
// The four typed writes differ in name only; a value written by one can be read by any of the four
// typed reads.
void TRegistryStoreBase::WriteDate(const std::string& section, const std::string& name,
                                   TDateTime value) {
  WriteDouble(section, name, value);
}
void TRegistryStoreBase::WriteDateTime(const std::string& section, const std::string& name,
                                       TDateTime value) {
  WriteDouble(section, name, value);
}
void TRegistryStoreBase::WriteFloat(const std::string& section, const std::string& name,
                                    double value) {
  WriteDouble(section, name, value);
}
void TRegistryStoreBase::WriteTime(const std::string& section, const std::string& name,
                                   TDateTime value) {
  WriteDouble(section, name, value);
}

void TRegistryStoreBase::WriteString(const std::string& section, const std::string& ident,
                                     const std::string& value) {
  TGuard guard(FCS);
  FRegistryFile.WriteString(KeyOf(section), ident, value);
}
void TRegistryStoreBase::WriteInteger(const std::string& section, const std::string& ident,
                                      int value) {
  TGuard guard(FCS);
  FRegistryFile.WriteInteger(KeyOf(section), ident, value);
}
void TRegistryStoreBase::WriteBool(const std::string& section, const std::string& ident,
                                   bool value) {
  // Stored as text, so ReadBool gets it back through the kdString branch of ReadInteger.
  WriteString(section, ident, value ? "1" : "0");
}

// Appends to `strings` and keeps what is there, unlike ReadSubSections, which clears the list
// first.
void TRegistryStoreBase::ReadSection(const std::string& section, TStringList& strings) {
  TGuard guard(FCS);
  if (!FOpen) return;
  for (const std::string& name : FRegistryFile.GetValueNames(KeyOf(section))) strings.Add(name);
}

// Sections are the keys directly below FKeyName; values stored on FKeyName itself are not listed.
void TRegistryStoreBase::ReadSections(TStringList& strings) {
  TGuard guard(FCS);
  if (!FOpen) return;
  for (const std::string& name : FRegistryFile.GetKeyNames(FKeyName)) strings.Add(name);
}

// Integer values are listed in decimal; other values as ReadString reads them.
void TRegistryStoreBase::ReadSectionValues(const std::string& section, TStringList& strings) {
  TGuard guard(FCS);
  if (!FOpen) return;
  const std::string key = KeyOf(section);
  for (const std::string& name : FRegistryFile.GetValueNames(key)) {
    // An integer value 10 named "Port" is listed as "Port=10".
    if (FRegistryFile.GetDataType(key, name) == kdInteger)
      strings.Add(name + "=" + std::to_string(FRegistryFile.ReadInteger(key, name)));
    else
      strings.Add(name + "=" + FRegistryFile.ReadString(key, name));
  }
}

void TRegistryStoreBase::EraseSection(const std::string& section) {
  TGuard guard(FCS);
  // DeleteKey of the key store removes a whole key, here the section. The method DeleteKey below
  // removes a single value.
  FRegistryFile.DeleteKey(KeyOf(section));
}

void TRegistryStoreBase::DeleteKey(const std::string& section, const std::string& ident) {
  TGuard guard(FCS);
  FRegistryFile.DeleteValue(KeyOf(section), ident);
}

void TRegistryStoreBase::ReadSubSections(const std::string& subSection, TStringList& strings) {
  TGuard guard(FCS);
  // Uses a reader of its own and tests the key itself instead of FOpen, so it also finds keys made
  // after this object was constructed, without a call to UpdateFile.
  TKeyStore reader(krLocalMachine);
  const std::string key = KeyOf(subSection);
  // Cleared before the existence test, so that a missing key leaves an empty list and not the
  // caller's old content.
  strings.Clear();
  if (!reader.KeyExists(key)) return;
  for (const std::string& name : reader.GetKeyNames(key)) strings.Add(name);
}

void TRegistryStoreBase::UpdateFile() {
  {
    // The inner block ends the lock before Notify runs. An observer may wait for another thread
    // that uses this store, and holding the lock until then would block both.
    TGuard guard(FCS);
    // FOpen only goes from false to true here; it is not taken back when the root key is deleted
    // later.
    if (!FOpen) FOpen = FRegistryFile.KeyExists(FKeyName);
  }
  FObservers->Notify();
}

// The reference is copied under the lock, and the checks below then run without it, so
// SetProtection can swap the object while a check still uses the old one.
TRef<IebStorageProtection> TRegistryStoreBase::GetProtection() {
  TGuard guard(FCS);
  return FProtection;
}
// The value must not be null: the checks below call through it without a test.
void TRegistryStoreBase::SetProtection(const TRef<IebStorageProtection>& value) {
  TGuard guard(FCS);
  FProtection = value;
}
void TRegistryStoreBase::CheckSectionKey(const std::string& section, const std::string& key) {
  GetProtection()->CheckSectionKey(section, key, this);
}
bool TRegistryStoreBase::IsSectionKeyProtected(const std::string& section,
                                               const std::string& key) {
  return GetProtection()->IsSectionKeyProtected(section, key, this);
}
void TRegistryStoreBase::CheckSection(const std::string& section) {
  GetProtection()->CheckSection(section, this);
}
bool TRegistryStoreBase::IsSectionProtected(const std::string& section) {
  return GetProtection()->IsSectionProtected(section, this);
}
void TRegistryStoreBase::CheckSections(const TStringList& sections) {
  GetProtection()->CheckSections(sections, this);
}

// The same constant for every key name, so it cannot be used to tell two of these stores apart.
std::string TRegistryStoreBase::GetFileName() { return kRegistryStoreFileName; }
TRef<IebObservers> TRegistryStoreBase::GetObservers() { return FObservers; }

}  // namespace halyard
