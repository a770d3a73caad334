// A settings store in memory for tests of code that reads and writes settings through IebStorage.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ebStorageIntf.h"

namespace halyard {

// Sections of keys with text values, held in memory. Sections and keys match without regard to
// case and keep the spelling and order of their first write; typed values are stored as text as
// an ini file stores them. Tests can make reads and writes of one section fail, count UpdateFile
// calls and mark sections and keys protected. Safe to use from several threads.
class TFakeStorage : public TebInterfacedObject, public virtual IebStorage {
 public:
  // Reads and writes of this section (compared without regard to case) raise Exception
  // "settings store failed"; empty: none fails.
  std::string FailSection;
  int UpdateCount = 0;
  std::string FileName;

  // "Section/Key" -> value for every key held.
  std::map<std::string, std::string> Values() const;
  // Stores a value directly, passing by FailSection.
  void Set(const std::string& section, const std::string& key, const std::string& value);
  // Adds a section without keys; ReadSections lists it.
  void AddSection(const std::string& section);
  // Marks a section, or one key of a section, protected: the Is...Protected operations answer
  // true and the Check... operations raise Exception "Access Denied".
  void ProtectSection(const std::string& section);
  void ProtectKey(const std::string& section, const std::string& key);
  // Removes every section.
  void Clear();

  void CheckSectionKey(const std::string& section, const std::string& key) override;
  bool IsSectionKeyProtected(const std::string& section, const std::string& key) override;
  void CheckSection(const std::string& section) override;
  bool IsSectionProtected(const std::string& section) override;
  void CheckSections(const TStringList& sections) override;
  // True when the section holds at least one key.
  bool SectionExists(const std::string& section) override;
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override;
  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) override;
  void WriteInteger(const std::string& section, const std::string& ident, int value) override;
  // A stored integer other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) override;
  void WriteBool(const std::string& section, const std::string& ident, bool value) override;
  TDateTime ReadDate(const std::string& section, const std::string& name,
                     TDateTime defaultValue) override;
  TDateTime ReadDateTime(const std::string& section, const std::string& name,
                         TDateTime defaultValue) override;
  double ReadFloat(const std::string& section, const std::string& name,
                   double defaultValue) override;
  TDateTime ReadTime(const std::string& section, const std::string& name,
                     TDateTime defaultValue) override;
  void WriteDate(const std::string& section, const std::string& name, TDateTime value) override;
  void WriteDateTime(const std::string& section, const std::string& name, TDateTime value) override;
  void WriteFloat(const std::string& section, const std::string& name, double value) override;
  void WriteTime(const std::string& section, const std::string& name, TDateTime value) override;
  void ReadSection(const std::string& section, TStringList& strings) override;
  void ReadSections(TStringList& strings) override;
  void ReadSectionValues(const std::string& section, TStringList& strings) override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& ident) override;
  std::string GetFileName() override { return FileName; }
  // No observers: changes are not announced.
  TRef<IebObservers> GetObservers() override;
  TRef<IebStorageProtection> GetProtection() override;
  void SetProtection(const TRef<IebStorageProtection>& value) override;
  void UpdateFile() override;
  bool ValueExists(const std::string& section, const std::string& ident) override;

 private:
  struct TSection {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Keys;
  };

  // Raises when `section` is the failing one.
  void CheckNotFailing(const std::string& section) const;
  // The section, or null; the caller holds FLock.
  TSection* FindSection(const std::string& section);
  // The stored text of a key, or nothing; raises for the failing section.
  std::optional<std::string> Find(const std::string& section, const std::string& ident);
  double ReadNumber(const std::string& section, const std::string& ident, double defaultValue);

  mutable std::mutex FLock;
  std::vector<TSection> FSections;
  std::vector<std::string> FProtectedSections;
  std::vector<std::pair<std::string, std::string>> FProtectedKeys;
  TRef<IebStorageProtection> FProtection;
};

}  // namespace halyard
