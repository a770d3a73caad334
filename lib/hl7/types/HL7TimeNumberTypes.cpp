// Time stamps, quantities with units, prices and sample arrays.
#include "hl7/types/HL7TimeNumberTypes.h"

#include "hl7/HL7AssignGen.h"
#include "hl7/er7/HL7DecoderIntf.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// THL7TS

std::string THL7TS::GetFormattedTime() {
  return GetValueAt(FStartPosition, 1, 0);
}

void THL7TS::SetFormattedTime(const std::string& value) {
  SetValueAt(FStartPosition, value, 1, 0);
}

// The flag has no influence: the simple value of a time stamp is its first part either way.
std::string THL7TS::GetSimpleTypeValue(bool) {
  return GetFormattedTime();
}

void THL7TS::SetSimpleTypeValue(const std::string& value) {
  SetFormattedTime(value);
}

// ---------------------------------------------------------------------------------------------
// THL7CQ

TRef<IHL7CE> THL7CQ::GetUnits() {
  // The units are a view of this same object, so changes made through the returned reference
  // change the CQ itself.
  return TRef<IHL7CE>(static_cast<IHL7CE*>(this));
}

void THL7CQ::SetUnits(const TRef<IHL7CE>& value) {
  AssignCE(value, GetUnits(), THL7Version::hl7v_unknown);
}

// Unnested the units fill component 2; nested, they follow the quantity in the sub-components of
// the CQ's own component, so each of the nine parts keeps a place of its own.
std::string THL7CQ::ReadCEPart(std::int32_t part) {
  // Unnested, part 1 is component 2 sub-component 1. Nested at start position 4, part 1 is
  // component 4 sub-component 2 and part 9 is sub-component 10; the shift by one leaves
  // sub-component 1 to the quantity.
  return FStartposition != 0 ? GetHL7Value(FStartposition, part + 1) : GetHL7Value(2, part);
}

// Must choose the same place as ReadCEPart, or a written part would not read back.
void THL7CQ::WriteCEPart(std::int32_t part, const std::string& value) {
  if (FStartposition != 0) {
    SetHL7Value(value, FStartposition, part + 1);
  } else {
    SetHL7Value(value, 2, part);
  }
}

// ---------------------------------------------------------------------------------------------
// THL7CP

TRef<IHL7MO> THL7CP::GetPrice() {
  // The object is both its own price (MO) and its own range units (CE); the cast picks the
  // interface. The two views do not collide, as the price uses component 1 and the units use
  // component 5.
  return TRef<IHL7MO>(static_cast<IHL7MO*>(this));
}

void THL7CP::SetPrice(const TRef<IHL7MO>& value) {
  AssignMO(value, GetPrice());
}

TRef<IHL7CE> THL7CP::GetRangeUnits() {
  return TRef<IHL7CE>(static_cast<IHL7CE*>(this));
}

void THL7CP::SetRangeUnits(const TRef<IHL7CE>& value) {
  AssignCE(value, GetRangeUnits(), THL7Version::hl7v_unknown);
}

std::string THL7CP::GetQuantity() {
  return GetHL7Value(1, 1);
}

void THL7CP::SetQuantity(const std::string& value) {
  SetHL7Value(value, 1, 1);
}

std::string THL7CP::GetDenomination() {
  return GetHL7Value(1, 2);
}

void THL7CP::SetDenomination(const std::string& value) {
  SetHL7Value(value, 1, 2);
}

// Part n is sub-component n of component 5, without the shift that a nested CQ applies.
std::string THL7CP::ReadCEPart(std::int32_t part) {
  return GetHL7Value(5, part);
}

void THL7CP::WriteCEPart(std::int32_t part, const std::string& value) {
  SetHL7Value(value, 5, part);
}

// ---------------------------------------------------------------------------------------------
// THL7MA

std::int32_t THL7MA::SampleCount() {
  // Each sample is one repeat of the field, and its values are the components of that repeat.
  return HL7RepeatCount();
}

TStringList THL7MA::GetSampleValue(std::int32_t index) {
  TStringList values;
  // Checked before SetRepeatNo, so an index out of range gives an empty list and leaves the
  // selected repeat alone.
  if (index < 0 || index >= SampleCount()) return values;
  // Sample indexes start at 0, repeats at 1. The repeat has to be selected before components are
  // counted and read, and it stays selected after the return.
  SetRepeatNo(index + 1);
  const std::int32_t componentCount = HL7ComponentCount();
  for (std::int32_t component = 1; component <= componentCount; ++component) {
    values.Add(GetHL7Value(component, 0));
  }
  return values;
}

// Item 0 goes to component 1, and so on; components beyond the end of the list are not written, so
// a shorter list does not empty them.
void THL7MA::SetSampleValue(std::int32_t index, const TStringList& newValue) {
  SetRepeatNo(index + 1);
  for (int item = 0; item < newValue.Count(); ++item) {
    SetHL7Value(newValue[item], item + 1, 0);
  }
}

// Both indexes start at 0: sample 1, position 2 is repeat 2, component 3. Like the other
// accessors, it leaves that repeat selected.
void THL7MA::WriteSampleValue(std::int32_t sampleIndex, std::int32_t positionIndex,
                              const std::string& value) {
  SetRepeatNo(sampleIndex + 1);
  SetHL7Value(value, positionIndex + 1, 0);
}

void THL7MA::Clear() {
  IHL7Message* message = Message();
  const std::int32_t segmentIndex = GetSegmentIndex();
  // Deletes from the last repeat down, so the numbers of those still to go cannot shift: three
  // samples go as 3, 2, 1. The count is taken once, before the first deletion.
  for (std::int32_t repeat = SampleCount(); repeat >= 1; --repeat) {
    message->DeleteRepeat(segmentIndex, FieldNumber(), repeat);
  }
}

}  // namespace halyard
