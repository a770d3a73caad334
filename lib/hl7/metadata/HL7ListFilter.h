// The list filter a segment metadata object holds for a repeating field: which field, which
// data-type tag its items travel under and the name shown for it, joined into the marker text
// that names the filter as a field path ("Internal_ID_List|dtHL7CX:[*]|UserDefinedID"); the
// pattern a user fills in for "[*]", and the pick of the repeat that matches it when a report
// template is merged. The catalogues see only the interface.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IHL7CX;

// The merge-field texts of a list filter hold this item before the filter's own part.
inline constexpr const char* kListFilterMarkerItem = "dtHL7ListFilter";
// The pattern of a marker that is not filled in yet.
inline constexpr const char* kListFilterPatternPlaceholder = "[*]";

class IHL7ListFilter : public virtual IInterface {
 public:
  // The name of the segment the filter belongs to ("PID").
  virtual std::string GetSegmentType() = 0;
  // Asks the user for the pattern and writes it over the first "[*]"; false (the marker
  // unchanged) when the user gives none.
  virtual bool CheckMarker(std::string& markerText) = 0;
  // Writes `cx` as ER7 component text over the first "[*]" of `markerText`.
  virtual bool CheckMarker(std::string& markerText, const TRef<IHL7CX>& cx) = 0;
  // Reads the merge-field text `markerText` and picks from `fieldObject` (the repeating field as
  // a CX list) the first repeat whose assigning authority and facility are the pattern's: its ID
  // number; empty when none matches or the text names no CX filter. A field object that is no
  // CX list raises EInvalidCast.
  virtual std::string Decode(const TRef<IInterface>& fieldObject,
                             const std::string& markerText) = 0;
  // The field name, "|", the tag's member name, ":[*]", "|" and the display name.
  virtual std::string AsMarker() = 0;
  virtual THL7DataType GetDataType() = 0;
  virtual std::string GetDisplayName() = 0;
  virtual std::string GetFieldName() = 0;
  // The data type in which the whole repeating field is fetched: dtCXList for dtHL7CX, else
  // dtHL7Null.
  virtual THL7DataType GetListDataType() = 0;
  // Keeps the three and gives AsMarker.
  virtual std::string InitMarker(const std::string& fieldName, THL7DataType dataType,
                                 const std::string& displayName) = 0;
  virtual void SetDataType(THL7DataType value) = 0;
  virtual void SetDisplayName(const std::string& value) = 0;
  virtual void SetFieldName(const std::string& value) = 0;
  virtual void SetSegmentType(const std::string& value) = 0;
};

// Asks the user for a pattern of the data type (a CX as ER7 component text); empty when the
// user cancels. The identifier dialog installs it; without one nothing is asked.
using TListFilterDataSetup = std::function<std::string(THL7DataType dataType)>;
void SetListFilterDataSetup(TListFilterDataSetup setup);

class THL7ListFilter : public TebInterfacedObject, public virtual IHL7ListFilter {
 public:
  std::string GetSegmentType() override { return FSegmentType; }
  bool CheckMarker(std::string& markerText) override;
  bool CheckMarker(std::string& markerText, const TRef<IHL7CX>& cx) override;
  std::string Decode(const TRef<IInterface>& fieldObject, const std::string& markerText) override;
  std::string AsMarker() override;
  THL7DataType GetDataType() override { return FDataType; }
  std::string GetDisplayName() override { return FDisplayName; }
  std::string GetFieldName() override { return FFieldName; }
  THL7DataType GetListDataType() override;
  std::string InitMarker(const std::string& fieldName, THL7DataType dataType,
                         const std::string& displayName) override;
  void SetDataType(THL7DataType value) override;
  void SetDisplayName(const std::string& value) override;
  void SetFieldName(const std::string& value) override;
  void SetSegmentType(const std::string& value) override { FSegmentType = value; }

  // The pattern read from the last marker (CX text), "[*]" while none is filled in.
  const std::string& Needle() const { return FNeedle; }
  // The user's pattern for the data type, empty when none is given.
  std::string getDataSetupFromUser();

 private:
  // Takes the data type and pattern from a merge-field text that holds "|dtHL7ListFilter|".
  void ReadMarker(const std::string& markerText);

  THL7DataType FDataType = THL7DataType::dtHL7Null;
  std::string FDisplayName;
  std::string FFieldName;
  std::string FNeedle = kListFilterPatternPlaceholder;
  std::string FSegmentType;
};

}  // namespace halyard
