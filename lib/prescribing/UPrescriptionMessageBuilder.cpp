// The prescription's ORM^O01, assembled field by field.
#include "prescribing/UPrescriptionMessageBuilder.h"

#include "hl7client/calls/HL7Combo.h"

namespace halyard {

TPrescriptionMessageBuilder::TPrescriptionMessageBuilder()
    : FCombo(std::make_unique<THL7Combo>()) {}

TPrescriptionMessageBuilder::TPrescriptionMessageBuilder(
    const TRef<IQDPrescriptionData>& APrescriptionData)
    : TPrescriptionMessageBuilder() {
  FPrescriptionData = APrescriptionData;
}

TPrescriptionMessageBuilder::~TPrescriptionMessageBuilder() = default;

TRef<IPrescriptionMessageBuilder> TPrescriptionMessageBuilder::New() {
  return MakeRef<TPrescriptionMessageBuilder>();
}

std::string TPrescriptionMessageBuilder::Execute() {
  FCombo->Clear();
  BuildMessage();
  return FCombo->AsString();
}

TRef<IQDMedicationItem> TPrescriptionMessageBuilder::GetCurrentMedication() {
  return FPrescriptionData->GetMedicationList()->GetMedication(FMedicationIndex);
}

void TPrescriptionMessageBuilder::BuildMessage() { FCombo->AddMSH("ORM", "O01"); }

}  // namespace halyard
