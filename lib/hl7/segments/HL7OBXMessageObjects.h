// The observation result segment (OBX): the generated fields with the value of OBX-5, whose data
// type follows the value type in OBX-2, served by one value object per type (hl7/model/HL7OBXValues.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "hl7/model/HL7OBXValues.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/THL7OBXGen.h"

namespace halyard {

inline constexpr const char* kUnknownOBXDatatype = "Unknown OBX datatype: %s";

// An OBX. Value reads and writes select the value object of the current OBX-2 code (looked up
// without regard to case); a code outside the table raises "Unknown OBX datatype: %s". One value
// object per table position is made on first need and kept; the current one is a cache of the
// selection, so like every segment object this one serves one thread at a time.
class THL7OBX : public THL7OBXGen, public virtual IOBXHack {
 public:
  explicit THL7OBX(const TRef<IHL7Message>& message);
  ~THL7OBX() override;

  // The raw OBX-2 code.
  std::string GetImmutable_Value_Type() override;
  // The raw OBX-2 code, except that "TX" reads "FT".
  std::string GetValue_Type() override;
  // A code different (with case) from the raw one is written and then empties every value the
  // current value object has read or written, switching the message to rewritable mode; the
  // same code changes nothing.
  void SetValue_Type(const std::string& value) override;
  // The value object of the current type moved to repeat index + 1; query it for the type's
  // interface.
  TRef<IInterface> GetObservation_Value(std::int32_t index) override;
  // Copies `value` into repeat index + 1 with the current type's copy routine.
  void SetObservation_Value(std::int32_t index, const TRef<IInterface>& value) override;
  // The first value as text for the types "ST", "FT" (and so "TX"), "DT", "TS" and "NM"
  // (compared with case); empty for any other type.
  std::string ValueAsString() override;
  // The first value of an "FT" (or "TX") or "ST" OBX with its escape sequences left in.
  std::string HackedSimpleText() override;

  // Forgets the current value object; nothing in the message changes.
  void FlyweightMoved() override;

 private:
  THL7OBXBase* SelectValueObject();
  // Forgets the current value object after emptying, in rewritable mode, every value it serves.
  void DropValueObject();
  bool CurrentFits(const std::string& code) const;

  std::array<std::unique_ptr<THL7OBXBase>, kOBXValueTypeCount> FValueObjects;
  THL7OBXBase* FCurrent = nullptr;
  std::int32_t FCurrentIndex = -1;
};

}  // namespace halyard
