// A settings store in memory.
#include "support/FakeStorage.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebObserverPattern.h"

namespace halyard {

namespace {

template <class Entries>
auto FindNamed(Entries& entries, const std::string& name) {
  return std::find_if(entries.begin(), entries.end(),
                      [&](const auto& entry) { return SameText(entry.first, name); });
}

}  // namespace

void TFakeStorage::CheckNotFailing(const std::string& section) const {
  if (!FailSection.empty() && SameText(section, FailSection))
    throw Exception("settings store failed");
}

TFakeStorage::TSection* TFakeStorage::FindSection(const std::string& section) {
  for (TSection& entry : FSections)
    if (SameText(entry.Name, section)) return &entry;
  return nullptr;
}

std::optional<std::string> TFakeStorage::Find(const std::string& section,
                                              const std::string& ident) {
  CheckNotFailing(section);
  std::lock_guard<std::mutex> guard(FLock);
  TSection* found = FindSection(section);
  if (!found) return std::nullopt;
  auto key = FindNamed(found->Keys, ident);
  if (key == found->Keys.end()) return std::nullopt;
  return key->second;
}

double TFakeStorage::ReadNumber(const std::string& section, const std::string& ident,
                                double defaultValue) {
  std::optional<std::string> text = Find(section, ident);
  return text ? StrToFloatDef(*text, defaultValue) : defaultValue;
}

std::map<std::string, std::string> TFakeStorage::Values() const {
  std::lock_guard<std::mutex> guard(FLock);
  std::map<std::string, std::string> values;
  for (const TSection& section : FSections)
    for (const auto& [key, value] : section.Keys) values[section.Name + "/" + key] = value;
  return values;
}

void TFakeStorage::Set(const std::string& section, const std::string& key,
                       const std::string& value) {
  std::lock_guard<std::mutex> guard(FLock);
  TSection* found = FindSection(section);
  if (!found) found = &FSections.emplace_back(TSection{section, {}});
  auto entry = FindNamed(found->Keys, key);
  if (entry == found->Keys.end())
    found->Keys.emplace_back(key, value);
  else
    entry->second = value;
}

void TFakeStorage::AddSection(const std::string& section) {
  std::lock_guard<std::mutex> guard(FLock);
  if (!FindSection(section)) FSections.push_back(TSection{section, {}});
}

void TFakeStorage::ProtectSection(const std::string& section) {
  std::lock_guard<std::mutex> guard(FLock);
  FProtectedSections.push_back(section);
}

void TFakeStorage::ProtectKey(const std::string& section, const std::string& key) {
  std::lock_guard<std::mutex> guard(FLock);
  FProtectedKeys.emplace_back(section, key);
}

void TFakeStorage::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  FSections.clear();
}

void TFakeStorage::CheckSectionKey(const std::string& section, const std::string& key) {
  if (IsSectionKeyProtected(section, key)) throw Exception("Access Denied");
}

bool TFakeStorage::IsSectionKeyProtected(const std::string& section, const std::string& key) {
  std::lock_guard<std::mutex> guard(FLock);
  return std::any_of(FProtectedKeys.begin(), FProtectedKeys.end(), [&](const auto& entry) {
    return SameText(entry.first, section) && SameText(entry.second, key);
  });
}

void TFakeStorage::CheckSection(const std::string& section) {
  if (IsSectionProtected(section)) throw Exception("Access Denied");
}

bool TFakeStorage::IsSectionProtected(const std::string& section) {
  std::lock_guard<std::mutex> guard(FLock);
  return std::any_of(FProtectedSections.begin(), FProtectedSections.end(),
                     [&](const std::string& entry) { return SameText(entry, section); });
}

void TFakeStorage::CheckSections(const TStringList& sections) {
  for (int index = 0; index < sections.Count(); ++index) CheckSection(sections[index]);
}

bool TFakeStorage::SectionExists(const std::string& section) {
  std::lock_guard<std::mutex> guard(FLock);
  TSection* found = FindSection(section);
  return found && !found->Keys.empty();
}

std::string TFakeStorage::ReadString(const std::string& section, const std::string& ident,
                                     const std::string& defaultValue) {
  return Find(section, ident).value_or(defaultValue);
}

void TFakeStorage::WriteString(const std::string& section, const std::string& ident,
                               const std::string& value) {
  CheckNotFailing(section);
  Set(section, ident, value);
}

int TFakeStorage::ReadInteger(const std::string& section, const std::string& ident,
                              int defaultValue) {
  std::optional<std::string> text = Find(section, ident);
  return text ? StrToIntDef(*text, defaultValue) : defaultValue;
}

void TFakeStorage::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, std::to_string(value));
}

bool TFakeStorage::ReadBool(const std::string& section, const std::string& ident,
                            bool defaultValue) {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TFakeStorage::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

TDateTime TFakeStorage::ReadDate(const std::string& section, const std::string& name,
                                 TDateTime defaultValue) {
  return ReadNumber(section, name, defaultValue);
}

TDateTime TFakeStorage::ReadDateTime(const std::string& section, const std::string& name,
                                     TDateTime defaultValue) {
  return ReadNumber(section, name, defaultValue);
}

double TFakeStorage::ReadFloat(const std::string& section, const std::string& name,
                               double defaultValue) {
  return ReadNumber(section, name, defaultValue);
}

TDateTime TFakeStorage::ReadTime(const std::string& section, const std::string& name,
                                 TDateTime defaultValue) {
  return ReadNumber(section, name, defaultValue);
}

void TFakeStorage::WriteDate(const std::string& section, const std::string& name, TDateTime value) {
  WriteString(section, name, FloatToStr(value));
}

void TFakeStorage::WriteDateTime(const std::string& section, const std::string& name,
                                 TDateTime value) {
  WriteString(section, name, FloatToStr(value));
}

void TFakeStorage::WriteFloat(const std::string& section, const std::string& name, double value) {
  WriteString(section, name, FloatToStr(value));
}

void TFakeStorage::WriteTime(const std::string& section, const std::string& name, TDateTime value) {
  WriteString(section, name, FloatToStr(value));
}

void TFakeStorage::ReadSection(const std::string& section, TStringList& strings) {
  CheckNotFailing(section);
  std::lock_guard<std::mutex> guard(FLock);
  if (TSection* found = FindSection(section))
    for (const auto& entry : found->Keys) strings.Add(entry.first);
}

void TFakeStorage::ReadSections(TStringList& strings) {
  std::lock_guard<std::mutex> guard(FLock);
  for (const TSection& section : FSections) strings.Add(section.Name);
}

void TFakeStorage::ReadSectionValues(const std::string& section, TStringList& strings) {
  CheckNotFailing(section);
  std::lock_guard<std::mutex> guard(FLock);
  if (TSection* found = FindSection(section))
    for (const auto& [key, value] : found->Keys) strings.Add(key + "=" + value);
}

void TFakeStorage::EraseSection(const std::string& section) {
  CheckNotFailing(section);
  std::lock_guard<std::mutex> guard(FLock);
  FSections.erase(
      std::remove_if(FSections.begin(), FSections.end(),
                     [&](const TSection& entry) { return SameText(entry.Name, section); }),
      FSections.end());
}

void TFakeStorage::DeleteKey(const std::string& section, const std::string& ident) {
  CheckNotFailing(section);
  std::lock_guard<std::mutex> guard(FLock);
  if (TSection* found = FindSection(section)) {
    auto key = FindNamed(found->Keys, ident);
    if (key != found->Keys.end()) found->Keys.erase(key);
  }
}

TRef<IebObservers> TFakeStorage::GetObservers() {
  return nullptr;
}

TRef<IebStorageProtection> TFakeStorage::GetProtection() {
  std::lock_guard<std::mutex> guard(FLock);
  return FProtection;
}

void TFakeStorage::SetProtection(const TRef<IebStorageProtection>& value) {
  std::lock_guard<std::mutex> guard(FLock);
  FProtection = value;
}

void TFakeStorage::UpdateFile() {
  std::lock_guard<std::mutex> guard(FLock);
  ++UpdateCount;
}

bool TFakeStorage::ValueExists(const std::string& section, const std::string& ident) {
  return Find(section, ident).has_value();
}

}  // namespace halyard
