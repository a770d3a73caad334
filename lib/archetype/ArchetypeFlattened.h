// An archetype listed as a table: one row per coded group and per element of its definition
// tree, in the order of a depth-first walk (a node's row before its children's), each with the
// node's occurrences, types, term, code mappings and position path. The walk itself is the
// definition items' `AddToFlattenedList`; the rows hold copies of their texts, so a list stays
// usable after its archetype is gone.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

// The fixed texts of group rows.
inline constexpr const char* kFlattenedEntry = "ENTRY";
inline constexpr const char* kFlattenedSection = "SECTION";
inline constexpr const char* kFlattenedCollection = "COLLECTION";
inline constexpr const char* kFlattenedStructural = "STRUCTURAL";
inline constexpr const char* kFlattenedGroupHL7Type = "CWE";
inline constexpr const char* kFlattenedEntryHL7Type = "RP";
inline constexpr const char* kFlattenedStructuralHL7Type = "-";
inline constexpr const char* kFlattenedEntryLOINC = "60572-5";
inline constexpr const char* kFlattenedSectionLOINC = "70949-3";
inline constexpr const char* kFlattenedEntryOccurrences = "1";
// The coding systems whose bindings fill a column.
inline constexpr const char* kFlattenedLOINCSystem = "LN";
inline constexpr const char* kFlattenedSnomedSystem = "SNOMED-CT";
inline constexpr const char* kFlattenedSCTSystem = "SCT";
inline constexpr const char* kFlattenedLIMSystem = "ZIDU LIM ID";
inline constexpr const char* kFlattenedHL7V2System = "HL7V2";

// One row. Every column is empty (false) until set; no accessor checks or converts its value.
// {97CDD91C-D213-4DCC-BD5A-9DAD6819CA56}
class IFlattenedView : public virtual IInterface {
 public:
  virtual std::string GetDatatype() = 0;
  virtual std::string GetDisplayName() = 0;
  virtual std::string GetHL7V2Mapping() = 0;
  virtual std::string GetHL7V2Type() = 0;
  virtual std::string GetLIMMapping() = 0;
  virtual std::string GetLocalCode() = 0;
  virtual std::string GetLOINCCode() = 0;
  virtual std::string GetOccurrences() = 0;
  virtual std::string GetSnomedCode() = 0;
  virtual bool GetStructural() = 0;
  virtual std::string GetSubID() = 0;
  virtual void SetDatatype(const std::string& value) = 0;
  virtual void SetDisplayName(const std::string& value) = 0;
  virtual void SetHL7V2Mapping(const std::string& value) = 0;
  virtual void SetHL7V2Type(const std::string& value) = 0;
  virtual void SetLIMMapping(const std::string& value) = 0;
  virtual void SetLocalCode(const std::string& value) = 0;
  virtual void SetLOINCCode(const std::string& value) = 0;
  virtual void SetOccurrences(const std::string& value) = 0;
  virtual void SetSnomedCode(const std::string& value) = 0;
  virtual void SetStructural(bool value) = 0;
  virtual void SetSubID(const std::string& value) = 0;
};

// The rows, in the order they were added; the list keeps each row alive.
// {204E7688-3E4A-44FD-A2D7-2C00591F1ADF}
class IFlattenedList : public virtual IInterface {
 public:
  // A new empty row appended at the end.
  virtual TRef<IFlattenedView> AddItem() = 0;
  virtual int count() = 0;
  // EListError "List index out of bounds (<index>)" outside 0..count-1.
  virtual TRef<IFlattenedView> GetItem(int index) = 0;
};

class TFlattenedView : public TebInterfacedObject, public virtual IFlattenedView {
 public:
  std::string GetDatatype() override { return FDatatype; }
  std::string GetDisplayName() override { return FDisplayName; }
  std::string GetHL7V2Mapping() override { return FHL7V2Mapping; }
  std::string GetHL7V2Type() override { return FHL7V2Type; }
  std::string GetLIMMapping() override { return FLIMMapping; }
  std::string GetLocalCode() override { return FLocalCode; }
  std::string GetLOINCCode() override { return FLOINCCode; }
  std::string GetOccurrences() override { return FOccurrences; }
  std::string GetSnomedCode() override { return FSnomedCode; }
  bool GetStructural() override { return FStructural; }
  std::string GetSubID() override { return FSubID; }
  void SetDatatype(const std::string& value) override { FDatatype = value; }
  void SetDisplayName(const std::string& value) override { FDisplayName = value; }
  void SetHL7V2Mapping(const std::string& value) override { FHL7V2Mapping = value; }
  void SetHL7V2Type(const std::string& value) override { FHL7V2Type = value; }
  void SetLIMMapping(const std::string& value) override { FLIMMapping = value; }
  void SetLocalCode(const std::string& value) override { FLocalCode = value; }
  void SetLOINCCode(const std::string& value) override { FLOINCCode = value; }
  void SetOccurrences(const std::string& value) override { FOccurrences = value; }
  void SetSnomedCode(const std::string& value) override { FSnomedCode = value; }
  void SetStructural(bool value) override { FStructural = value; }
  void SetSubID(const std::string& value) override { FSubID = value; }

 private:
  std::string FDatatype;
  std::string FDisplayName;
  std::string FHL7V2Mapping;
  std::string FLIMMapping;
  std::string FHL7V2Type;
  std::string FLocalCode;
  std::string FLOINCCode;
  std::string FOccurrences;
  std::string FSnomedCode;
  bool FStructural = false;
  std::string FSubID;
};

class TFlattenedList : public TebInterfacedObject, public virtual IFlattenedList {
 public:
  TRef<IFlattenedView> AddItem() override;
  int count() override { return static_cast<int>(FList.size()); }
  TRef<IFlattenedView> GetItem(int index) override;

 private:
  std::vector<TRef<IFlattenedView>> FList;
};

// The occurrence text of a row: "low..high" while the high bound is below 20 (2147483647 as a
// low bound gives "*"), else "low..*".
std::string FlattenedOccurrenceText(int occurrencesLow, int occurrencesHigh);

}  // namespace halyard
