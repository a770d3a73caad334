// Query input parameters and the terminology attribute qualifier: the query and custom
// composites that add behaviour to their generated members (tables/query.tsv).
#pragma once

#include <cstdint>
#include <string>

#include "hl7/model/HL7MessageObjects.h"
#include "hl7/THL7SMAGen.h"

namespace halyard {

inline constexpr const char* kFailedToClearValues = "Failed to clear values";

// A field name (component 1) with its values (the sub-components of component 2). Every read
// switches the message's formatted-text word wrap off and leaves it so.
class THL7QIP : public THL7MessageBase, public virtual IHL7QIP {
 public:
  explicit THL7QIP(THL7MessageBase* segment) : THL7MessageBase(segment) {}

  std::string GetFieldName() override;
  void SetFieldName(const std::string& value) override;
  // The values up to the first empty sub-component.
  TStringList GetValueList() override;
  // Writes item i to sub-component i + 1; sub-components past the list's count stay.
  void SetValueList(const TStringList& value) override;
  std::string GetAValue(std::int32_t index) override;
  void SetAValue(std::int32_t index, const std::string& value) override;
};

// A terminology attribute: its coded attribute (component 2), values (the sub-components of
// component 3) and Mandatory flag (component 6: "T" in any case reads true; written "T"/"F").
class THL7SMA : public THL7SMAGen {
 public:
  using THL7SMAGen::THL7SMAGen;

  bool GetMandatory() override;
  void SetMandatory(bool value) override;
  std::string GetValues(std::int32_t index) override;
  void SetValues(std::int32_t index, const std::string& value) override;
  // The sub-components of component 3; 0 when it holds no text.
  std::int32_t GetValuesCount() override;
  // Appends every value to `list` (not cleared first).
  void GetValueList(TStringList& list) override;
  // Empties every value, switching the message to rewritable (and leaving it so); fails an
  // assertion "Failed to clear values" when values remain.
  void ClearValues() override;
};

}  // namespace halyard
