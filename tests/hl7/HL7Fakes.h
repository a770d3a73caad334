// Test doubles for the HL7 interfaces that the free-standing values do not serve: objects with
// methods beyond components (ED, RP, MA, SMA, CM, simple types, QIP) and lists of repeats that,
// like the segment fields, grow when the item at their count is read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/HL7ProbesGen.h"

namespace halyard {

class TFakeCX : public TCXFieldsGen {};

// A CX of these components; the HDs are held as given.
inline TRef<IHL7CX> NewCX(const std::string& id, const std::string& type,
                          const TRef<IHL7HD>& authority, const TRef<IHL7HD>& facility) {
  TRef<IHL7CX> cx = MakeRef<TFakeCX>();
  cx->SetIDNumber(id);
  cx->SetIdentifierTypeCode(type);
  cx->SetAssigningAuthority(authority);
  cx->SetAssigningFacility(facility);
  return cx;
}

// A text dump of a string list, for comparisons.
inline std::string ListText(const TStringList& list) {
  std::string out;
  for (int index = 0; index < list.Count(); ++index) out += list[index] + ";";
  return out;
}

class TFakeED : public TebInterfacedObject, public virtual IHL7ED {
 public:
  TRef<IHL7HD> GetSourceApplication() override { return FSourceApplication; }
  void SetSourceApplication(const TRef<IHL7HD>& value) override { FSourceApplication = value; }
  std::string GetMainTypeData() override { return FMainTypeData; }
  void SetMainTypeData(const std::string& value) override { FMainTypeData = value; }
  std::string GetDataSubType() override { return FDataSubType; }
  void SetDataSubType(const std::string& value) override { FDataSubType = value; }
  std::string GetEncoding() override { return FEncoding; }
  void SetEncoding(const std::string& value) override { FEncoding = value; }
  std::string GetData() override { return FData; }
  void SetData(const std::string& value) override { FData = value; }
  void AddStream(TStream&, THL7ED_Type, THL7ED_SubType, THL7ED_Encoding) override { Unused(); }
  void AddStream(TStream&, const std::string&, const std::string&, THL7ED_Encoding) override {
    Unused();
  }
  void AddString(const std::string&, THL7ED_Type, THL7ED_SubType, THL7ED_Encoding) override {
    Unused();
  }
  void AddTBytes(const std::vector<std::uint8_t>&, THL7ED_Type, THL7ED_SubType,
                 THL7ED_Encoding) override {
    Unused();
  }
  void Clear() override { Unused(); }
  std::string LoadDataString(THL7ED_Type&, THL7ED_SubType&) override { Unused(); }
  std::string LoadDataString() override { Unused(); }
  void DataTypesPresent(THL7ED_Type&, THL7ED_SubType&) override { Unused(); }
  THL7ED_SubType GetData_SubType() override { Unused(); }
  void SetData_SubType(THL7ED_SubType) override { Unused(); }
  THL7ED_Type GetData_Type() override { Unused(); }
  void SetData_Type(THL7ED_Type) override { Unused(); }
  THL7ED_Encoding GetEncodingType() override { Unused(); }
  std::string GetTheHashCode() override { Unused(); }
  void LoadDataStream(TStream&) override { Unused(); }
  void LoadDataStream(TStream&, THL7ED_Type&, THL7ED_SubType&) override { Unused(); }
  std::vector<std::uint8_t> LoadDataTBytes() override { Unused(); }
  void ReEncode(THL7ED_Encoding) override { Unused(); }

  std::string Dump() {
    return FMainTypeData + "|" + FDataSubType + "|" + FEncoding + "|" + FData + "|" +
           (FSourceApplication ? DumpTexts(*FSourceApplication) : "nil");
  }

 private:
  [[noreturn]] static void Unused() { throw ENotSupportedException("not used by the copies"); }
  TRef<IHL7HD> FSourceApplication;
  std::string FMainTypeData, FDataSubType, FEncoding, FData;
};

class TFakeRP : public TebInterfacedObject, public virtual IHL7RP {
 public:
  std::string GetPointer() override { return FPointer; }
  void SetPointer(const std::string& value) override { FPointer = value; }
  void DataTypesPresent(THL7ED_Type&, THL7ED_SubType&) override {}
  TRef<IHL7HD> GetApplicationID() override { return FApplicationID; }
  void SetApplicationID(const TRef<IHL7HD>& value) override { FApplicationID = value; }
  THL7ED_SubType GetData_SubType() override { return THL7ED_SubType::stNone; }
  void SetData_SubType(THL7ED_SubType) override {}
  THL7ED_Type GetData_Type() override { return THL7ED_Type::edNone; }
  void SetData_Type(THL7ED_Type) override {}
  std::string GetTypeOfData() override { return FTypeOfData; }
  void SetTypeOfData(const std::string& value) override { FTypeOfData = value; }
  std::string GetSubType() override { return FSubType; }
  void SetSubType(const std::string& value) override { FSubType = value; }

  std::string Dump() {
    return FPointer + "|" + FTypeOfData + "|" + FSubType + "|" +
           (FApplicationID ? DumpTexts(*FApplicationID) : "nil");
  }

 private:
  TRef<IHL7HD> FApplicationID;
  std::string FPointer, FTypeOfData, FSubType;
};

class TFakeNA : public TebInterfacedObject, public virtual IHL7NA {
 public:
  TStringList GetSampleValue(std::int32_t index) override { return FSamples.at(index); }
  void Clear() override { FSamples.clear(); }
  std::int32_t SampleCount() override { return static_cast<std::int32_t>(FSamples.size()); }
  void SetSampleValue(std::int32_t index, const TStringList& value) override {
    if (index >= SampleCount()) FSamples.resize(index + 1);
    FSamples[index] = value;
  }
  void WriteSampleValue(std::int32_t sampleIndex, std::int32_t, const std::string& value) override {
    if (sampleIndex >= SampleCount()) FSamples.resize(sampleIndex + 1);
    FSamples[sampleIndex].Add(value);
  }

  std::string Dump() {
    std::string out;
    for (const TStringList& sample : FSamples) out += ListText(sample) + "/";
    return out;
  }

 private:
  std::vector<TStringList> FSamples;
};

class TFakeSMA : public TebInterfacedObject, public virtual IHL7SMA {
 public:
  TRef<IHL7CE> GetAttribute() override { return FAttribute; }
  void SetAttribute(const TRef<IHL7CE>& value) override { FAttribute = value; }
  void ClearValues() override { FValues.clear(); }
  std::string GetDataType() override { return FDataType; }
  void SetDataType(const std::string& value) override { FDataType = value; }
  std::string GetDisplayName() override { return FDisplayName; }
  void SetDisplayName(const std::string& value) override { FDisplayName = value; }
  std::string GetHelpText() override { return FHelpText; }
  void SetHelpText(const std::string& value) override { FHelpText = value; }
  std::string GetInvariant() override { return FInvariant; }
  void SetInvariant(const std::string& value) override { FInvariant = value; }
  bool GetMandatory() override { return FMandatory; }
  void SetMandatory(bool value) override { FMandatory = value; }
  std::string GetSnomedQuery() override { return FSnomedQuery; }
  void SetSnomedQuery(const std::string& value) override { FSnomedQuery = value; }
  void GetValueList(TStringList& list) override {
    for (const std::string& value : FValues) list.Add(value);
  }
  std::string GetValues(std::int32_t index) override { return FValues.at(index); }
  std::int32_t GetValuesCount() override { return static_cast<std::int32_t>(FValues.size()); }
  std::string GetValueSource() override { return FValueSource; }
  void SetValueSource(const std::string& value) override { FValueSource = value; }
  std::string GetValueType() override { return FValueType; }
  void SetValueType(const std::string& value) override { FValueType = value; }
  void SetValues(std::int32_t index, const std::string& value) override {
    if (index >= GetValuesCount()) FValues.resize(index + 1);
    FValues[index] = value;
  }

  std::string Dump() {
    std::string out = FDataType + "|" + FDisplayName + "|" + FHelpText + "|" + FInvariant + "|" +
                      (FMandatory ? "true" : "false") + "|" + FSnomedQuery + "|" + FValueSource +
                      "|" + FValueType + "|" + (FAttribute ? DumpTexts(*FAttribute) : "nil") + "|";
    for (const std::string& value : FValues) out += value + ";";
    return out;
  }

 private:
  TRef<IHL7CE> FAttribute;
  std::vector<std::string> FValues;
  std::string FDataType, FDisplayName, FHelpText, FInvariant, FSnomedQuery, FValueSource,
      FValueType;
  bool FMandatory = false;
};

// A composite addressed by component number, with a fixed number of components.
class TFakeCM : public TebInterfacedObject, public virtual IHL7CM {
 public:
  explicit TFakeCM(std::vector<std::string> components) : FComponents(std::move(components)) {}
  std::string getcomponent(std::int32_t index) override { return FComponents.at(index); }
  void setcomponent(std::int32_t index, const std::string& value) override {
    FComponents.at(index) = value;
  }
  std::int32_t getcomponentcount() override {
    return static_cast<std::int32_t>(FComponents.size());
  }
  const std::vector<std::string>& Components() const { return FComponents; }

 private:
  std::vector<std::string> FComponents;
};

class TFakeSimpleTypes : public TebInterfacedObject, public virtual IHL7SimpleTypes {
 public:
  std::string GetSimpleTypeValue(bool wordwrapped) override {
    return wordwrapped ? "wrapped:" + FValue : FValue;
  }
  void SetSimpleTypeValue(const std::string& value) override { FValue = value; }

 private:
  std::string FValue;
};

class TFakeQIP : public TebInterfacedObject, public virtual IHL7QIP {
 public:
  std::string GetFieldName() override { return FFieldName; }
  void SetFieldName(const std::string& value) override { FFieldName = value; }
  TStringList GetValueList() override { return FValueList; }
  void SetValueList(const TStringList& value) override { FValueList = value; }
  std::string GetAValue(std::int32_t index) override { return FValueList[index]; }
  void SetAValue(std::int32_t index, const std::string& value) override {
    FValueList.Put(index, value);
  }
  std::string Dump() { return FFieldName + "|" + ListText(FValueList); }

 private:
  std::string FFieldName;
  TStringList FValueList;
};

// ---------------------------------------------------------------------------------------------
// Lists of repeats. Reading the item at the count appends a new, empty item, as a repeating
// field of a segment does; indexes beyond it raise EListError.

template <class IItem, class TItem>
class TGrowingItems {
 public:
  std::int32_t Size() const { return static_cast<std::int32_t>(FItems.size()); }
  TRef<IItem> At(std::int32_t index) {
    if (index == Size()) FItems.push_back(MakeRef<TItem>());
    Check(index);
    return FItems[index];
  }
  void Erase(std::int32_t index) {
    Check(index);
    FItems.erase(FItems.begin() + index);
  }
  void Exchange(std::int32_t index1, std::int32_t index2) {
    Check(index1);
    Check(index2);
    std::swap(FItems[index1], FItems[index2]);
  }
  std::int32_t Append(const TRef<IItem>& item) {
    FItems.push_back(item);
    return Size() - 1;
  }
  void Clear() { FItems.clear(); }
  std::string Dump() {
    std::string out;
    for (auto& item : FItems) out += DumpItem(*item) + "\n";
    return out;
  }

 private:
  template <class I>
  static std::string DumpItem(I& item) {
    if constexpr (std::is_same_v<I, IHL7ED>)
      return dynamic_cast<TFakeED&>(item).Dump();
    else if constexpr (std::is_same_v<I, IHL7CWE>)
      return DumpTexts(static_cast<IHL7CE&>(item));
    else
      return DumpTexts(item);
  }
  void Check(std::int32_t index) const {
    if (index < 0 || index >= Size())
      throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  std::vector<TRef<IItem>> FItems;
};

[[noreturn]] inline void UnusedByCopies() {
  throw ENotSupportedException("not used by the copies");
}

#define HALYARD_FAKE_LIST_COMMON(IItem)                          \
  TRef<IItem> GetItem(std::int32_t index) override {             \
    return FItems.At(index);                                     \
  }                                                              \
  void Delete(std::int32_t index) override {                     \
    FItems.Erase(index);                                         \
  }                                                              \
  void Swap(std::int32_t index1, std::int32_t index2) override { \
    FItems.Exchange(index1, index2);                             \
  }                                                              \
  std::string Dump() {                                           \
    return FItems.Dump();                                        \
  }

class TFakeXTNList : public TebInterfacedObject, public virtual IHL7XTNList {
 public:
  HALYARD_FAKE_LIST_COMMON(IHL7XTN)
  std::int32_t GetCount() override { return FItems.Size(); }
  void Delete(TXTNType) override { UnusedByCopies(); }
  void SetItem(std::int32_t, const TRef<IHL7XTN>&) override { UnusedByCopies(); }
  TRef<IHL7XTN> GetSpecificItem(TXTNType) override { UnusedByCopies(); }
  void SetSpecificItem(TXTNType, const TRef<IHL7XTN>&) override { UnusedByCopies(); }
  void Delete_Invalid_Items() override { UnusedByCopies(); }
  bool ItemExists(TXTNType) override { UnusedByCopies(); }

 private:
  TGrowingItems<IHL7XTN, TDefaultXTN> FItems;
};

class TFakeXCNList : public TebInterfacedObject, public virtual IHL7XCNList {
 public:
  HALYARD_FAKE_LIST_COMMON(IHL7XCN)
  std::int32_t GetCount() override { return FItems.Size(); }
  void Delete_Invalid_Items() override { UnusedByCopies(); }

 private:
  TGrowingItems<IHL7XCN, TDefaultXCN> FItems;
};

class TFakeXPNList : public TebInterfacedObject, public virtual IHL7XPNList {
 public:
  HALYARD_FAKE_LIST_COMMON(IHL7XPN)
  std::int32_t GetCount() override { return FItems.Size(); }
  TRef<IHL7XPN> GetSpecificItem(TXPNType) override { UnusedByCopies(); }
  void SetSpecificItem(TXPNType, const TRef<IHL7XPN>&) override { UnusedByCopies(); }
  void Delete_Invalid_Items() override { UnusedByCopies(); }

 private:
  TGrowingItems<IHL7XPN, TDefaultXPN> FItems;
};

class TFakeCXList : public TebInterfacedObject, public virtual IHL7CXList {
 public:
  HALYARD_FAKE_LIST_COMMON(IHL7CX)
  std::int32_t GetCount() override { return FItems.Size(); }
  std::int32_t Add(const TRef<IHL7CX>&) override { UnusedByCopies(); }
  TRef<IHL7CX> FindCompatibleItem(TCXType) override { UnusedByCopies(); }
  bool FindCompatibleItem(TCXType, TRef<IHL7CX>&) override { UnusedByCopies(); }
  void DeleteSpecificItem(TCXType) override { UnusedByCopies(); }
  TRef<IHL7CX> GetSpecificItem(TCXType) override { UnusedByCopies(); }
  void SetSpecificItem(TCXType, const TRef<IHL7CX>&) override { UnusedByCopies(); }
  void Delete_Invalid_Items() override { UnusedByCopies(); }
  bool GetProviderID(std::string&, TCXType&) override { UnusedByCopies(); }
  bool ItemExists(TCXType) override { UnusedByCopies(); }

 private:
  TGrowingItems<IHL7CX, TFakeCX> FItems;
};

class TFakeEDList : public TebInterfacedObject, public virtual IHL7EDList {
 public:
  HALYARD_FAKE_LIST_COMMON(IHL7ED)
  std::int32_t GetCount() override { return FItems.Size(); }
  std::int32_t Add(const TRef<IHL7ED>&) override { UnusedByCopies(); }

 private:
  TGrowingItems<IHL7ED, TFakeED> FItems;
};

class TFakeXADList : public TebInterfacedObject, public virtual IHL7XADList {
 public:
  HALYARD_FAKE_LIST_COMMON(IHL7XAD)
  std::int32_t GetCount() override { return FItems.Size(); }
  TRef<IHL7XAD> GetSpecificItem(TXADType) override { UnusedByCopies(); }
  void SetSpecificItem(TXADType, const TRef<IHL7XAD>&) override { UnusedByCopies(); }
  void Delete_Invalid_Items() override { UnusedByCopies(); }

 private:
  TGrowingItems<IHL7XAD, TDefaultXAD> FItems;
};

class TFakeHDList : public TebInterfacedObject, public virtual IHL7HDList {
 public:
  std::int32_t GetCount() override { return FItems.Size(); }
  TRef<IHL7HD> GetItem(std::int32_t index) override { return FItems.At(index); }
  std::int32_t Add(const TRef<IHL7HD>&) override { UnusedByCopies(); }
  void Delete(std::int32_t index) override { FItems.Erase(index); }
  void Swap(std::int32_t, std::int32_t) override { UnusedByCopies(); }
  void Delete_Invalid_Items() override { UnusedByCopies(); }
  std::string Dump() { return FItems.Dump(); }

 private:
  TGrowingItems<IHL7HD, TDefaultHD> FItems;
};

class TFakeEIList : public TebInterfacedObject, public virtual IHL7EIList {
 public:
  HALYARD_FAKE_LIST_COMMON(IHL7EI)
  std::int32_t Getcount() override { return FItems.Size(); }
  void Clear() override { FItems.Clear(); }
  void Delete_Invalid_Items() override { UnusedByCopies(); }
  std::int32_t Add(const TRef<IHL7EI>&) override { UnusedByCopies(); }
  std::int32_t Add(const std::string&, const TRef<IHL7HD>&) override { UnusedByCopies(); }

 private:
  TGrowingItems<IHL7EI, TDefaultEI> FItems;
};

class TFakeCEList : public TebInterfacedObject, public virtual IHL7CEList {
 public:
  HALYARD_FAKE_LIST_COMMON(IHL7CE)
  std::int32_t GetCount() override { return FItems.Size(); }
  std::int32_t Add(const TRef<IHL7CE>&) override { UnusedByCopies(); }
  void Clear() override { FItems.Clear(); }

 private:
  TGrowingItems<IHL7CE, TDefaultCE> FItems;
};

class TFakeCWEList : public TebInterfacedObject, public virtual IHL7CWEList {
 public:
  HALYARD_FAKE_LIST_COMMON(IHL7CWE)
  std::int32_t GetCount() override { return FItems.Size(); }
  std::int32_t Add(const TRef<IHL7CWE>&) override { UnusedByCopies(); }

 private:
  TGrowingItems<IHL7CWE, TDefaultCWE> FItems;
};

class TFakeStringList : public TebInterfacedObject, public virtual IHL7StringList {
 public:
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FItems.size()); }
  std::string GetItem(std::int32_t index) override {
    return index < GetCount() ? FItems[index] : "";
  }
  void SetItem(std::int32_t index, const std::string& value) override {
    if (index >= GetCount()) FItems.resize(index + 1);
    FItems[index] = value;
  }
  void Delete(std::int32_t index) override { FItems.erase(FItems.begin() + index); }
  void Swap(std::int32_t index1, std::int32_t index2) override {
    std::swap(FItems.at(index1), FItems.at(index2));
  }
  std::string Dump() {
    std::string out;
    for (const std::string& item : FItems) out += item + ";";
    return out;
  }

 private:
  std::vector<std::string> FItems;
};

#undef HALYARD_FAKE_LIST_COMMON

}  // namespace halyard
