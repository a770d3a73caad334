// One settings store made of several: override stores, a main store and default stores.
#pragma once

#include <string>
#include <vector>

#include "core/ebStorageIntf.h"

namespace halyard {

using TSharedStorageArray = std::vector<TRef<IebSharedStorage>>;

// A typed read answers with the first override store that holds the key, else with the main
// store, the caller's default being replaced first by the value of the first default store that
// holds the key. Everything else (writes, lists, ValueExists past the overrides, file name,
// observers) is the main store's. The chain takes no lock and adds no error handling: a member's
// exception reaches the caller and nothing falls through to the next member.
class TChainedStorageAggregate : public TebInterfacedObject, public virtual IebSharedStorage {
 public:
  // Gives one new protection object to every member: the main store, the overrides in order,
  // then the defaults in order. Null members are not allowed.
  TChainedStorageAggregate(const TRef<IebSharedStorage>& main, const TSharedStorageArray& overrides,
                           const TSharedStorageArray& defaults);

  void CheckSectionKey(const std::string& section, const std::string& key) override;
  bool IsSectionKeyProtected(const std::string& section, const std::string& key) override;
  void CheckSection(const std::string& section) override;
  bool IsSectionProtected(const std::string& section) override;
  void CheckSections(const TStringList& sections) override;
  bool SectionExists(const std::string& section) override;
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override;
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override;
  int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) override;
  void WriteInteger(const std::string& section, const std::string& ident, int value) override;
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
  std::string GetFileName() override;
  TRef<IebObservers> GetObservers() override;
  // Replacing the chain's protection leaves the members with the one the constructor gave them.
  TRef<IebStorageProtection> GetProtection() override { return FProtection; }
  void SetProtection(const TRef<IebStorageProtection>& value) override { FProtection = value; }
  void UpdateFile() override;
  // An override store that holds the key, else the main store; default stores are not asked.
  bool ValueExists(const std::string& section, const std::string& ident) override;
  void ReadSubSections(const std::string& subSection, TStringList& strings) override;

 private:
  template <class T, class Read>
  T ChainRead(const std::string& section, const std::string& key, T defaultValue, Read read);

  TSharedStorageArray FDefault;
  TRef<IebSharedStorage> FMain;
  TSharedStorageArray FOverride;
  TRef<IebStorageProtection> FProtection;
};

}  // namespace halyard
