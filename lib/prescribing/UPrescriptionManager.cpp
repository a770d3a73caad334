// The prescription manager: the prescriber of the operation, the prescription it makes, the
// checks of prescriber and patient, and the save as ORM^O01.
#include "prescribing/UPrescriptionManager.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/calls/HL7Combo.h"
#include "prescribing/PrescribingExceptions.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/UPrescriptionMessageBuilder.h"
#include "prescribing/ebPrescriptionData.h"

namespace halyard {

namespace {

// What a staff record carries as its prescriber number; empty without a record.
std::string PrescriberNumberOfSTF(const TRef<ISTF>& stf) {
  if (!stf) return {};
  const TRef<IHL7CXList> codes = stf->GetStaff_ID_Code_List();
  if (!codes) return {};
  const TRef<IHL7CX> prescriber = codes->GetSpecificItem(TCXType::cxPrescriber);
  return prescriber ? prescriber->GetIDNumber() : std::string();
}

bool IsNullPrescriptionDate(TDateTime value) { return value == kHL7NullDate || value == 0; }

}  // namespace

TPrescriptionManager::TPrescriptionManager(const std::string& AProviderNo,
                                           const TRef<IHL7XCNList>& AXCNList) {
  Clear();
  FProviderID = AProviderNo;
  FOtherProvidersXCNList = MakeRef<TXCNDecoder>();
  if (AXCNList) AssignXCNList(AXCNList, FOtherProvidersXCNList);
  FOtherProvidersXCNList->GetItem(FOtherProvidersXCNList->GetCount())->SetIDNumber(AProviderNo);
}

void TPrescriptionManager::Clear() {
  FError.clear();
  FPrescriptionData = nullptr;
  FPrescriptionMedication = nullptr;
  FPID = nullptr;
  FDrugList = nullptr;
  FAllergyList = nullptr;
  FPrescriptionStatusType = TPrescriptionStatusType::pstNew;
}

bool TPrescriptionManager::Fail(const std::string& error) {
  FError = error;
  return false;
}

TRef<ISTF> TPrescriptionManager::FindPrescriber() {
  // FindPrescriberSTF asks the master file each time, so one pass over the candidates already
  // sees what a refresh from the server would bring.
  TRef<ISTF> stf;
  if (FindPrescriberSTF(FProviderID, FOtherProvidersXCNList, stf)) return stf;
  for (std::int32_t index = 0; index < FOtherProvidersXCNList->GetCount(); ++index) {
    const std::string candidate = FOtherProvidersXCNList->GetItem(index)->GetIDNumber();
    if (candidate.empty()) continue;
    if (FindPrescriberSTF(candidate, FOtherProvidersXCNList, stf)) return stf;
  }
  return nullptr;
}

std::string TPrescriptionManager::ProviderNumberForPrescriberNumber(
    const std::string& prescriberNumber) {
  // A record without a prescriber number must not match an item without one.
  if (prescriberNumber.empty()) return {};
  const TRef<ISTFCache> cache = HL7STFCache();
  if (!cache) return {};
  for (std::int32_t index = 0; index < FOtherProvidersXCNList->GetCount(); ++index) {
    const std::string providerNumber = FOtherProvidersXCNList->GetItem(index)->GetIDNumber();
    if (providerNumber.empty()) continue;
    for (const bool useMaster : {false, true}) {
      const TRef<ISTF> stf =
          Supports<ISTF>(cache->STFFromProviderNo(providerNumber, "UPIN", useMaster, true));
      if (PrescriberNumberOfSTF(stf) == prescriberNumber) return providerNumber;
    }
  }
  return {};
}

bool TPrescriptionManager::IsValid(const TRef<IQDMedicationItem>& AMedicationItem) {
  FError.clear();
  FPrescriptionData = nullptr;

  // Step 1: the prescriber and a new prescription for the operation.
  IQDPrescriptionData* existing = nullptr;
  if (FPrescriptionStatusType == TPrescriptionStatusType::pstNew) {
    const TRef<ISTF> stf = FindPrescriber();
    if (!stf) {
      throw EPrescriptionManagerNoPrescriber(
          Format(kNoPrescriberFormat, TArgs{TVarRec(FProviderID)}));
    }
    FPrescriptionData = MakeRef<TQDPrescription>();
    FPrescriptionData->SetPrescriptionStatusType(FPrescriptionStatusType);
    FPrescriptionData->AssignPrescriber(stf);
  } else {
    if (!AMedicationItem) throw EAssertionFailed(kItemRequiredForStatus);
    existing = AMedicationItem->GetPrescriptionData();
    // An item cut off from its prescription names no prescriber.
    const std::string providerNumber =
        existing ? ProviderNumberForPrescriberNumber(
                       existing->GetPrescriber()->GetPrescriberNumber())
                 : std::string();
    if (providerNumber.empty()) return Fail(kNoProviderWithPrescriberNumber);
    FPrescriptionData = MakeRef<TQDPrescription>();
    FPrescriptionData->SetPrescriptionStatusType(FPrescriptionStatusType);
    FPrescriptionData->GetPrescriber()->CopyFrom(existing->GetPrescriber());
    FPrescriptionData->SetProviderNumber(providerNumber);
    if (const TRef<IHL7XCN> hospital = existing->GetHospitalProvider())
      FPrescriptionData->SetHospitalProvider(hospital);
  }
  const TRef<IQDPrescriptionData> prescription = FPrescriptionData;

  // Step 2: what the operation keeps of the existing item and its prescription.
  TRef<IQDMedicationItem> itemCopy;
  if (AMedicationItem) {
    itemCopy = AMedicationItem->ShallowCopy();
    if (existing) {
      prescription->GetPrescriptionToken()->Assign(existing->GetPrescriptionToken());
      prescription->SetPrescriptionPlacerGroupNumberID(existing->GetPrescriptionPlacerGroupNumberID());
      prescription->SetPrescriptionPlacerOrderNumberID(existing->GetPrescriptionPlacerOrderNumberID());
      prescription->SetScriptNumber(AMedicationItem->GetAuthorityFormNumber());
      prescription->SetDate(existing->GetDate());
      prescription->SetEmergencySupply(existing->GetEmergencySupply());
      prescription->SetExcludeASL(existing->GetExcludeASL());
      prescription->SetSendToPharmacyString(existing->GetSendToPharmacyString());
      prescription->SetNameOfPharmacy(existing->GetNameOfPharmacy());
      prescription->SetPrescriptionSelection(existing->GetPrescriptionSelection());
      prescription->SetAnnotation(existing->GetAnnotation());
      prescription->SetOriginGUID(existing->GetOriginGUID());
      prescription->SetUpdatedBy(existing->GetUpdatedBy());
      prescription->SetUpdatedDate(existing->GetUpdatedDate());
      prescription->SetActiveIngredientPrescribingType(
          existing->GetActiveIngredientPrescribingType());
    }
    if (!AMedicationItem->GetPack()) {
      return Fail(Format(kPackNotFoundFormat, TArgs{TVarRec(AMedicationItem->GetName()),
                                                    TVarRec(AMedicationItem->GetDrugID())}));
    }
  }

  // Step 3: the prescriber's mandatory data.
  const TRef<IPrescriber> prescriber = prescription->GetPrescriber();
  if (!prescriber->IsValid()) return Fail(kPrescriberIncomplete + prescriber->ValidationErrors());

  // Step 4: the patient's. The prescription reads its patient through the PID wrapper, which adds
  // empty repetitions of the kinds it asks for; it gets a copy, so the caller's patient stays as
  // it was.
  prescription->SetPID(FPID ? Supports<IPID>(THL7ComboBase::SegmentFromString(
                                  "PID", THL7ComboBase::SegmentString("PID", FPID)))
                            : nullptr);
  if (!FPID) {
    prescription->AssignMedication(itemCopy);
    return true;
  }
  if (IsNullPrescriptionDate(prescription->GetPatientDOB())) return Fail(kPatientNeedsDOB);
  if (prescription->GetPatientFirstName().empty() || prescription->GetPatientSurname().empty())
    return Fail(kPatientNeedsName);
  if (prescription->GetPatientAddress().empty() || prescription->GetPatientState().empty())
    return Fail(kPatientNeedsAddress);
  if (SameText(FPID->GetPatient_Death_Indicator(), "Y") || !FPID->GetPatient_Death_Date().empty())
    return Fail(kPatientDeceased);
  prescription->AssignMedication(itemCopy);
  return true;
}

void TPrescriptionManager::SavePrescription() {
  if (!FPrescriptionData) throw EPrescriptionManager(kNothingToSave);
  std::string message;
  try {
    message = MakeRef<TPrescriptionMessageBuilder>(FPrescriptionData)->Execute();
  } catch (const Exception& e) {
    throw EPrescriptionNotSent(e.Message());
  }
  THL7Combo combo;
  combo.SetForceSync(true);
  combo.SetException_on_Error(true);
  combo.LoadFromString(message);
  std::string reply;
  try {
    reply = combo.Execute(THL7MessageType::mtORU_W, kDefaultServerName);
  } catch (const Exception& e) {
    // Where the exchange stopped decides whether the script may have been stored: a second
    // save must then send the same script, never a new one.
    switch (combo.LastRequestStage()) {
      case THL7Combo::TRequestStage::NotSent:
        throw EPrescriptionNotSent(e.Message());
      case THL7Combo::TRequestStage::AwaitingReply:
        throw EPrescriptionOutcomeUnknown(e.Message());
      case THL7Combo::TRequestStage::Answered:
        throw;
    }
    throw;
  }
  // No acknowledgement is no confirmation that the server stored the script.
  if (Trim(reply).empty()) throw EPrescriptionOutcomeUnknown(kNoSaveReply);
}

TRef<IPrescriptionManager> NewPrescriptionManager(const std::string& AProviderNo,
                                                  const TRef<IHL7XCNList>& AXCNList) {
  return MakeRef<TPrescriptionManager>(AProviderNo, AXCNList);
}

}  // namespace halyard
