// The list filter a segment metadata object holds for a repeating field: which field, which
// data-type tag its items travel under and the name shown for it, joined into the marker text
// that names the filter as a field path ("Internal_ID_List|dtHL7CX:[*]|UserDefinedID"). The
// results inbox extends the filter with the filtering itself; the catalogues see only this
// interface.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IHL7ListFilter : public virtual IInterface {
 public:
  // The name of the segment the filter belongs to ("PID").
  virtual std::string GetSegmentType() = 0;
  virtual void SetSegmentType(const std::string& value) = 0;
  // Keeps the three and gives AsMarker.
  virtual std::string InitMarker(const std::string& fieldName, THL7DataType dataType,
                                 const std::string& displayName) = 0;
  // The field name, "|", the tag's member name, ":[*]", "|" and the display name.
  virtual std::string AsMarker() = 0;
};

// A filter that holds its marker and nothing more.
class THL7ListFilterMarker : public TebInterfacedObject, public virtual IHL7ListFilter {
 public:
  std::string GetSegmentType() override { return FSegmentType; }
  void SetSegmentType(const std::string& value) override { FSegmentType = value; }
  std::string InitMarker(const std::string& fieldName, THL7DataType dataType,
                         const std::string& displayName) override;
  std::string AsMarker() override;

 private:
  std::string FSegmentType;
  std::string FFieldName;
  THL7DataType FDataType = THL7DataType::dtHL7Null;
  std::string FDisplayName;
};

}  // namespace halyard
