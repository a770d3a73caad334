// Pharmacy order groups held in private containers.
#include "hl7/model/Medications.h"

#include "core/Exception.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

namespace {

constexpr THL7Version kMedicationCopyVersion = THL7Version::hl7v2_3_1;

void CheckMedicationCursor(std::int32_t value, const char* what) {
  HALYARD_ASSERT(value >= 0, what);
}

// Appends empty segments to `combo` until it holds one at `index`.
template <class Append>
void GrowMedicationCombo(THL7ComboBase& combo, std::int32_t index, Append&& append) {
  while (index >= combo.HL7Decoder().GetCount()) append(combo);
}

void AppendRXRSegment(THL7ComboBase& combo) { combo.AddSegment("RXR"); }
void AppendRXCSegment(THL7ComboBase& combo) { combo.AddSegment("RXC"); }
void AppendOBXSegment(THL7ComboBase& combo) { combo.AddOBX(false); }

void DeleteMedicationSegment(THL7ComboBase& combo, std::int32_t index) {
  HALYARD_ASSERT(index >= 0 && index < combo.HL7Decoder().GetCount(),
                 "Medication segment index out of range");
  combo.HL7Message().DeleteSegment(index);
  combo.HL7Decoder().ReadData(THL7ChangeType::hl7DeleteSegment);
}

}  // namespace

TebMedication::TebMedication()
    : FCombo(std::make_unique<THL7ComboBase>()),
      FRXCCombo(std::make_unique<THL7ComboBase>()),
      FRXRCombo(std::make_unique<THL7ComboBase>()),
      FOBXCombo(std::make_unique<THL7ComboBase>()) {
  MakeOrder();
}

TebMedication::~TebMedication() = default;

void TebMedication::MakeOrder() {
  FORC = FCombo->AddORC();
  FRXO = FCombo->AddRXO();
}

void TebMedication::Clear() {
  FCombo->Clear();
  MakeOrder();
  FRXRCombo->Clear();
  FRXCCombo->Clear();
  FOBXCombo->Clear();
  FRXRIndex = 0;
  FRXCIndex = 0;
  FOBXIndex = 0;
}

TRef<IRXR> TebMedication::GetRXR() {
  GrowMedicationCombo(*FRXRCombo, FRXRIndex, AppendRXRSegment);
  return Supports<IRXR>(FRXRCombo->HL7Decoder().GetSegment(FRXRIndex));
}

TRef<IRXC> TebMedication::GetRXC() {
  GrowMedicationCombo(*FRXCCombo, FRXCIndex, AppendRXCSegment);
  return Supports<IRXC>(FRXCCombo->HL7Decoder().GetSegment(FRXCIndex));
}

TRef<IOBX> TebMedication::GetRXO_OBX() {
  GrowMedicationCombo(*FOBXCombo, FOBXIndex, AppendOBXSegment);
  return Supports<IOBX>(FOBXCombo->HL7Decoder().GetSegment(FOBXIndex));
}

void TebMedication::SetRXRIndex(std::int32_t index) {
  CheckMedicationCursor(index, "RXR index out of range");
  GrowMedicationCombo(*FRXRCombo, index, AppendRXRSegment);
  FRXRIndex = index;
}

void TebMedication::SetRXCIndex(std::int32_t value) {
  CheckMedicationCursor(value, "RXC index out of range");
  GrowMedicationCombo(*FRXCCombo, value, AppendRXCSegment);
  FRXCIndex = value;
}

void TebMedication::SetRXO_OBXIndex(std::int32_t value) {
  CheckMedicationCursor(value, "OBX index out of range");
  GrowMedicationCombo(*FOBXCombo, value, AppendOBXSegment);
  FOBXIndex = value;
}

std::int32_t TebMedication::GetRXRCount() { return FRXRCombo->HL7Decoder().GetCount(); }
std::int32_t TebMedication::GetRXCCount() { return FRXCCombo->HL7Decoder().GetCount(); }
std::int32_t TebMedication::GetRXO_OBXCount() { return FOBXCombo->HL7Decoder().GetCount(); }

void TebMedication::DeleteRXR(std::int32_t index) { DeleteMedicationSegment(*FRXRCombo, index); }
void TebMedication::DeleteRXC(std::int32_t index) { DeleteMedicationSegment(*FRXCCombo, index); }
void TebMedication::DeleteOBX(std::int32_t index) { DeleteMedicationSegment(*FOBXCombo, index); }

void TebMedication::ReadFromMessage(const TRef<IMESSAGE_RXO>& message) {
  HALYARD_ASSERT(message, "No pharmacy order to read");
  Clear();
  AssignORC(message->RXO_ORC(), FORC, false, kMedicationCopyVersion);
  AssignRXO(message->RXO(), FRXO, false, kMedicationCopyVersion);
  const std::int32_t rxrCount = message->RXRCount();
  for (std::int32_t i = 0; i < rxrCount; ++i) {
    SetRXRIndex(i);
    message->SetRXRIndex(i);
    AssignRXR(message->RXR(), GetRXR(), false, kMedicationCopyVersion);
  }
  const std::int32_t rxcCount = message->RXCCount();
  for (std::int32_t i = 0; i < rxcCount; ++i) {
    SetRXCIndex(i);
    message->SetRXCIndex(i);
    AssignRXC(message->RXC(), GetRXC(), false, kMedicationCopyVersion);
  }
  const std::int32_t obxCount = message->RXO_OBXCount();
  for (std::int32_t i = 0; i < obxCount; ++i) {
    SetRXO_OBXIndex(i);
    message->SetRXO_OBXIndex(i);
    AssignOBX(message->RXO_OBX(), GetRXO_OBX(), false, kMedicationCopyVersion);
  }
}

void TebMedication::WriteToMessage(THL7Translator& translator) {
  translator.WriteSegment("ORC", FORC, false, kMedicationCopyVersion);
  translator.WriteSegment("RXO", FRXO, false, kMedicationCopyVersion);
  for (std::int32_t i = 0; i < GetRXRCount(); ++i) {
    SetRXRIndex(i);
    translator.WriteSegment("RXR", GetRXR(), false, kMedicationCopyVersion);
  }
  for (std::int32_t i = 0; i < GetRXCCount(); ++i) {
    SetRXCIndex(i);
    translator.WriteSegment("RXC", GetRXC(), false, kMedicationCopyVersion);
  }
  for (std::int32_t i = 0; i < GetRXO_OBXCount(); ++i) {
    SetRXO_OBXIndex(i);
    translator.WriteSegment("OBX", GetRXO_OBX(), false, kMedicationCopyVersion);
  }
}

void TebMedications::CheckIndex(std::int32_t index) {
  HALYARD_ASSERT(index >= 0 && index < Count(), "Medication index out of range");
}

TRef<IMOMedication> TebMedications::Add() {
  TRef<IQDMedication> medication = MakeRef<TebMedication>();
  FMedications.push_back(medication);
  return medication;
}

void TebMedications::AddMedication(const TRef<IMESSAGE_RXO>& medication) {
  TRef<IQDMedication> group = MakeRef<TebMedication>();
  group->ReadFromMessage(medication);
  FMedications.push_back(group);
}

TRef<IMOMedication> TebMedications::GetItem(std::int32_t index) { return GetMedication(index); }

TRef<IQDMedication> TebMedications::GetMedication(std::int32_t index) {
  CheckIndex(index);
  return FMedications[static_cast<std::size_t>(index)];
}

void TebMedications::Delete(std::int32_t index) {
  CheckIndex(index);
  FMedications.erase(FMedications.begin() + index);
}

void TebMedications::WriteToMessage(THL7Translator& translator) {
  for (const TRef<IQDMedication>& medication : FMedications) medication->WriteToMessage(translator);
}

}  // namespace halyard
