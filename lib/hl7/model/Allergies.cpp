// AL1 segments held in a private container.
#include "hl7/model/Allergies.h"

#include "core/Exception.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/IAL1Gen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

namespace {
constexpr THL7Version kAllergyCopyVersion = THL7Version::hl7v2_3_1;
constexpr const char* kAL1Name = "AL1";
}  // namespace

TebAllergies::TebAllergies() : FCombo(std::make_unique<THL7ComboBase>()) {}

TebAllergies::~TebAllergies() = default;

TRef<IAL1> TebAllergies::GetAL1() {
  if (FAL1Index < 0) return nullptr;
  return Supports<IAL1>(FCombo->HL7Decoder().GetSegment(FAL1Index));
}

void TebAllergies::AddAL1(const TRef<IAL1>& al1) {
  // The new segment is appended empty and then filled from the given one, so the container holds
  // its own segment. The cursor does not move.
  TRef<IAL1> added = Supports<IAL1>(FCombo->AddSegment(kAL1Name));
  AssignAL1(al1, added, false, kAllergyCopyVersion);
}

std::int32_t TebAllergies::AL1Count() { return FCombo->HL7Decoder().GetCount(); }

void TebAllergies::Clear() {
  FCombo->Clear();
  // With the cursor at -1, GetAL1 gives null until SetAL1Index chooses a segment.
  FAL1Index = -1;
}

void TebAllergies::DeleteAllergy(std::int32_t index) {
  HALYARD_ASSERT(index >= 0 && index < AL1Count(), "Allergy index out of range");
  FCombo->HL7Message().DeleteSegment(index);
  // Counting and reading go through the decoder, so it has to read the message again after the
  // deletion.
  FCombo->HL7Decoder().ReadData(THL7ChangeType::hl7DeleteSegment);
}

void TebAllergies::SetAL1Index(std::int32_t value) {
  // An index past the end is allowed and fills the gap with empty segments: with one segment
  // present, 3 adds three, making four.
  HALYARD_ASSERT(value >= -1, "Allergy index out of range");
  while (value >= AL1Count()) FCombo->AddSegment(kAL1Name);
  FAL1Index = value;
}

void TebAllergies::WriteToMessage(THL7Translator& translator) {
  for (std::int32_t i = 0; i < AL1Count(); ++i) {
    // GetAL1 reads at the cursor, so the loop moves it; afterwards it stands on the last segment
    // written.
    SetAL1Index(i);
    translator.WriteSegment(kAL1Name, GetAL1(), false, kAllergyCopyVersion);
  }
}

}  // namespace halyard
