// Value sets: one value of a named pick list kept on the server, as a live view over its row
// (RDT segment). The same object serves the value as CE, PL, HD and XCN over the columns of its
// type, so a chosen value can go to anything that takes that data type.
#pragma once

#include <cstdint>
#include <string>

#include "hl7/HL7DataTypesGen.h"
#include "hl7client/masterfiles/ebValueSetIntf.h"

namespace halyard {

// Columns of a value's own properties.
enum TValueSetColumn : std::int32_t {
  vcValueSetName = 0,
  vcPrimaryKey = 1,
  vcUpdateNumber = 2,
  vcDescription = 3,
  vcDataType = 4,
  vcID = 5,
  vcFamilyName = 29,
  vcFamilyNameAgain = 43,
  vcOwnSurnamePrefix = 44,
  vcNameValidityStart = 49,
  vcNameContext = 51,
};

class TebValueSet : public TebInterfacedObject,
                    public virtual IebValueSet,
                    public virtual IHL7CE,
                    public virtual IHL7PL,
                    public virtual IHL7HD,
                    public virtual IHL7XCN {
 public:
  // Over `row` itself (it stays part of its message); without a row, over a new free-standing
  // rewritable row.
  static TRef<TebValueSet> CreateForRDT(const TRef<IRDT>& row);
  // A new free-standing row filled from the value: XCN given name, ID number and family name;
  // CE identifier, text, coding system, alternate identifier and text; PL point of care and
  // facility. DataType stays empty.
  static TRef<TebValueSet> CreateForXCN(const TRef<IHL7XCN>& xcn);
  static TRef<TebValueSet> CreateForCE(const TRef<IHL7CE>& ce);
  static TRef<TebValueSet> CreateForPL(const TRef<IHL7PL>& pl);
  explicit TebValueSet(TRef<IRDT> row);

  // Copies this row over `dest`'s unless their contents agree (columns 3 and 6 on, by digest),
  // keeping dest's name, key, update number, owner and data type; an unchanged dest becomes
  // edited. Whether it copied.
  bool CopyTo(const TRef<IebValueSet>& dest);

  TRef<IHL7CE> asCE() override;
  TRef<IHL7HD> asHD() override;
  TRef<IHL7PL> asPL() override;
  TRef<IRDT> asRDT() override { return FRDT; }
  TRef<IHL7XCN> asXCN() override;
  std::string GetFieldValue(std::int32_t index) override;
  void SetFieldValue(std::int32_t index, const std::string& value) override;
  std::int32_t GetPrimaryKey() override;
  void SetPrimaryKey(std::int32_t value) override;
  std::int32_t GetUpdateNumber() override;
  void SetUpdateNumber(std::int32_t value) override;
  std::string GetValueSetName() override;
  void SetValueSetName(const std::string& value) override;
  TebValueSetStatus GetStatus() override { return fStatus; }
  void SetStatus(TebValueSetStatus value) override { fStatus = value; }
  std::string GetSavedDesc() override { return fSavedDesc; }
  void SetSavedDesc(const std::string& value) override { fSavedDesc = value; }
  bool GetDeleted() override { return fDeleted; }
  void SetDeleted(bool value) override { fDeleted = value; }
  TRef<IebValueSet> Clone() override;

  TRef<IHL7FN> GetFamilyNameEx() override;
  // The surname goes into column 29 and again into 43; the other parts into 44 to 47.
  void SetFamilyNameEx(const TRef<IHL7FN>& value) override;
  TRef<IHL7CE> GetNameContext() override;
  void SetNameContext(const TRef<IHL7CE>& value) override;
  TRef<IHL7DR> GetNameValidityRange() override;
  void SetNameValidityRange(const TRef<IHL7DR>& value) override;

#define VALUE_TEXT(Name, Column)            \
  std::string Get##Name() override;         \
  void Set##Name(const std::string& value) override;
#define VALUE_HD(Name, Column)      \
  TRef<IHL7HD> Get##Name() override; \
  void Set##Name(const TRef<IHL7HD>& value) override;
#define VALUE_NONE(Name)                                        \
  std::string Get##Name() override { return {}; }               \
  void Set##Name(const std::string&) override {}
#include "hl7client/masterfiles/ebValueSetColumns.def"
#undef VALUE_TEXT
#undef VALUE_HD
#undef VALUE_NONE

 private:
  TRef<IRDT> FRDT;
  TebValueSetStatus fStatus = vsUnchanged;
  bool fDeleted = false;
  std::string fSavedDesc;
};

// Copies `source`'s whole row over `dest`'s, then writes back dest's name, key, update number,
// owner and data type; an unchanged dest becomes edited, whatever the rows held.
void CopyValueRow(const TRef<IebValueSet>& source, const TRef<IebValueSet>& dest);

// The lower-case hexadecimal MD5 of column 3 and of every column from 6 to the row's last,
// joined without separators; rows that differ only in name, key, update number, data type or
// owner have the same digest.
std::string ValueSetContentDigest(const TRef<IRDT>& row);

}  // namespace halyard
