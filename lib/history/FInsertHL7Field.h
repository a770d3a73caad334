// Merge-field references of report templates and letters: the ZFD text ("ZFD|SIMPLE^^L|sPID|
// dtTextTable|Past_History") or the older short form of three ";"-separated parts
// ("sPID;dtDisplay;Display_DOB"), read into one ZFD segment whose parts the merge asks for.
#pragma once

#include <optional>
#include <string>

#include "core/ebInterface.h"
#include "core/ebInterfaceBase.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/IZFDGen.h"
#include "util/ConfigList.h"

namespace halyard {

// Reference kinds the short form names and the evaluator fills in.
inline constexpr const char* kZFDSimpleFieldType = "SIMPLE";
inline constexpr const char* kZFDSimpleCodingSystem = "L";
// ZFD-2 of an archetype reference (compared without regard to case).
inline constexpr const char* kZFDArchetypeSegment = "Archetype";

// The member whose name is `name`; nullopt for a name outside the enumeration.
std::optional<THL7DataType> HL7DataTypeFromName(const std::string& name);
std::optional<THL7SegmentType> HL7SegmentTypeFromName(const std::string& name);
const char* HL7DataTypeName(THL7DataType value);
const char* HL7SegmentTypeName(THL7SegmentType value);

class IHL7FieldEvaluator : public virtual IInterface {
 public:
  // ZFD-3 as a member: dtHL7Null when empty, nullopt for a name outside the enumeration.
  virtual std::optional<THL7DataType> GetDataType() = 0;
  virtual std::string GetArchetypeID() = 0;
  // ZFD-10 as a decimal number; raises EConvertError when it is empty or no number.
  virtual std::int32_t GetArchetypeInstanceID() = 0;
  virtual std::string GetArchetypePath() = 0;
  virtual std::string GetFieldName() = 0;
  virtual TRef<IHL7CE> GetFieldType() = 0;
  // The whole ZFD segment as ER7 text.
  virtual std::string GetRTFText() = 0;
  virtual std::string GetsDataType() = 0;
  // ZFD-2 as a member: sNone when empty, nullopt for a name outside the enumeration.
  virtual std::optional<THL7SegmentType> GetSegmentType() = 0;
  virtual std::string GetsSegment() = 0;
  virtual void SetArchetypeID(const std::string& value) = 0;
  virtual void SetArchetypeInstanceID(std::int32_t value) = 0;
  virtual void SetArchetypePath(const std::string& value) = 0;
  virtual void SetFieldName(const std::string& value) = 0;
  virtual void SetFieldType(const TRef<IHL7CE>& value) = 0;
  // Replaces the whole segment by `value` read as ER7 text.
  virtual void SetRTFText(const std::string& value) = 0;
  virtual void SetsDataType(const std::string& value) = 0;
  virtual void SetsSegment(const std::string& value) = 0;
};

class THL7FieldEvaluator : public TebInterfacedObject, public virtual IHL7FieldEvaluator {
 public:
  // Empty: every part empty. Beginning with "ZFD" (case-sensitive): the ZFD text. Otherwise
  // the short form, turned into a SIMPLE^^L reference.
  explicit THL7FieldEvaluator(const std::string& fieldString);

  std::optional<THL7DataType> GetDataType() override;
  std::string GetArchetypeID() override;
  std::int32_t GetArchetypeInstanceID() override;
  std::string GetArchetypePath() override;
  std::string GetFieldName() override;
  TRef<IHL7CE> GetFieldType() override;
  std::string GetRTFText() override;
  std::string GetsDataType() override;
  std::optional<THL7SegmentType> GetSegmentType() override;
  std::string GetsSegment() override;
  void SetArchetypeID(const std::string& value) override;
  void SetArchetypeInstanceID(std::int32_t value) override;
  void SetArchetypePath(const std::string& value) override;
  void SetFieldName(const std::string& value) override;
  void SetFieldType(const TRef<IHL7CE>& value) override;
  void SetRTFText(const std::string& value) override;
  void SetsDataType(const std::string& value) override;
  void SetsSegment(const std::string& value) override;

 private:
  TRef<IZFD> FZFD;
};

// The short form: parts split at ";" and trimmed.
class THL7FieldEvaluator_Old {
 public:
  explicit THL7FieldEvaluator_Old(const std::string& fieldString);
  // Part 1; sNone without parts, nullopt for a name outside the enumeration.
  std::optional<THL7SegmentType> SegmentType() const;
  // Part 2; dtHL7Null with fewer than two parts, nullopt for a name outside the enumeration.
  std::optional<THL7DataType> DataType() const;
  // Part 3 when there are exactly three parts, else empty.
  std::string FieldName() const;
  const TConfigList& Parts() const { return FConfigList; }

 private:
  TConfigList FConfigList;
};

// What the merge shows in place of a field's value when values are hidden: the last part of
// the reference (split at "|" when it holds one, else at ";") with "_" as blanks; the
// reference itself when it has no part.
std::string MergeFieldCaption(const std::string& fieldName);

}  // namespace halyard
