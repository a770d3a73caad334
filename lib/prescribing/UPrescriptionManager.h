// One prescription operation (new, edit, cancel, cease, reissue) on one patient: the prescriber
// found for the logged-in provider, the prescription made for the operation, its checks and the
// ORM^O01 that saves it.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7client/calls/RxPackIntf.h"
#include "hl7/model/MedicationsIntf.h"
#include "prescribing/PrescribingExceptions.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

inline constexpr const char* kNoPrescriberFormat = "Unable to find a prescriber for \"%s\".";
inline constexpr const char* kItemRequiredForStatus =
    "Medication item must be provider for pstEdit, pstCancel, pstCease, pstReissue";
inline constexpr const char* kNoProviderWithPrescriberNumber =
    "A provider with a prescriber number does not exist. Please check staff configuration.";
inline constexpr const char* kPackNotFoundFormat = "[%s] pack(%s) is not found in this MIMS version";
inline constexpr const char* kPrescriberIncomplete =
    "Please update mandatory information in prescriber's configuration: ";
inline constexpr const char* kPatientNeedsDOB = "Patient requires a date of birth for prescriptions.";
inline constexpr const char* kPatientNeedsName =
    "Patient requires a first name and a surname for prescriptions.";
inline constexpr const char* kPatientNeedsAddress =
    "Patient requires an address and state for prescriptions.";
inline constexpr const char* kPatientDeceased =
    "Unable to prescribe medication for a deceased patient.";
// SavePrescription before IsValid made a prescription.
inline constexpr const char* kNothingToSave = "There is no validated prescription to save.";
// The server's answer to a saved prescription was empty.
inline constexpr const char* kNoSaveReply = "The server sent no reply to the prescription.";

// One prescription operation. `IsValid` makes a new prescription each time and leaves the text of
// a failure in `GetError`; `SavePrescription` sends the last one made.
class IPrescriptionManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{5FFBB21E-201C-47B1-B03F-71E73DA38CE4}";
  virtual std::string GetError() = 0;
  // Null until IsValid ran.
  virtual TRef<IQDPrescriptionData> GetPrescriptionData() = 0;
  // The item the writer returned; null until then.
  virtual TRef<IQDMedicationItem> GetPrescriptionMedication() = 0;
  virtual void SetPrescriptionMedication(const TRef<IQDMedicationItem>& value) = 0;
  virtual TRef<IPID> GetPID() = 0;
  virtual void SetPID(const TRef<IPID>& value) = 0;
  // The patient's current medications.
  virtual TRef<IRxPackList> GetDrugList() = 0;
  virtual void SetDrugList(const TRef<IRxPackList>& value) = 0;
  virtual TRef<IQDAllergies> GetAllergyList() = 0;
  virtual void SetAllergyList(const TRef<IQDAllergies>& value) = 0;
  // Forgets error, prescription, item, patient and lists; the status becomes pstNew. The
  // provider number and the candidate providers stay.
  virtual void Clear() = 0;
  // `AMedicationItem` is the existing item the operation is about (required for every status
  // but pstNew, else EAssertionFailed). A new pstNew prescription without a prescriber raises
  // EPrescriptionManagerNoPrescriber; every other failure is false with its text in GetError.
  virtual bool IsValid(const TRef<IQDMedicationItem>& AMedicationItem) = 0;
  virtual bool IsValid() = 0;
  virtual TPrescriptionStatusType GetPrescriptionStatusType() = 0;
  virtual void SetPrescriptionStatusType(const TPrescriptionStatusType& value) = 0;
  // Sends the prescription as ORM^O01 on "DEFAULT" (control ID "SYNC_…") and waits for the reply;
  // a failed exchange or an error reply raises. Requires IsValid to have made a prescription.
  // A failure before the message left raises EPrescriptionNotSent; one after it was handed over
  // with no reply (or an empty one) EPrescriptionOutcomeUnknown; an error reply its own class.
  virtual void SavePrescription() = 0;
};

class TPrescriptionManager : public TebInterfacedObject, public virtual IPrescriptionManager {
 public:
  // `AXCNList` (may be null) is copied; the provider `AProviderNo` always ends the candidates.
  TPrescriptionManager(const std::string& AProviderNo, const TRef<IHL7XCNList>& AXCNList);

  std::string GetError() override { return FError; }
  TRef<IQDPrescriptionData> GetPrescriptionData() override { return FPrescriptionData; }
  TRef<IQDMedicationItem> GetPrescriptionMedication() override { return FPrescriptionMedication; }
  void SetPrescriptionMedication(const TRef<IQDMedicationItem>& value) override {
    FPrescriptionMedication = value;
  }
  TRef<IPID> GetPID() override { return FPID; }
  void SetPID(const TRef<IPID>& value) override { FPID = value; }
  TRef<IRxPackList> GetDrugList() override { return FDrugList; }
  void SetDrugList(const TRef<IRxPackList>& value) override { FDrugList = value; }
  TRef<IQDAllergies> GetAllergyList() override { return FAllergyList; }
  void SetAllergyList(const TRef<IQDAllergies>& value) override { FAllergyList = value; }
  void Clear() override;
  bool IsValid(const TRef<IQDMedicationItem>& AMedicationItem) override;
  bool IsValid() override { return IsValid(TRef<IQDMedicationItem>()); }
  TPrescriptionStatusType GetPrescriptionStatusType() override { return FPrescriptionStatusType; }
  void SetPrescriptionStatusType(const TPrescriptionStatusType& value) override {
    FPrescriptionStatusType = value;
  }
  void SavePrescription() override;

  const std::string& ProviderID() const { return FProviderID; }
  TRef<IHL7XCNList> OtherProvidersXCNList() const { return FOtherProvidersXCNList; }

 private:
  // The staff record with a prescriber number: the provider's own, else each candidate's, then
  // each candidate's again from the master file.
  TRef<ISTF> FindPrescriber();
  // The ID number of the first candidate whose staff record carries `prescriberNumber`
  // (exact), asked of the cache and then of the master file; empty when none does.
  std::string ProviderNumberForPrescriberNumber(const std::string& prescriberNumber);
  bool Fail(const std::string& error);

  std::string FError;
  TRef<IQDPrescriptionData> FPrescriptionData;
  TRef<IQDMedicationItem> FPrescriptionMedication;
  TRef<IPID> FPID;
  std::string FProviderID;
  TRef<IRxPackList> FDrugList;
  TRef<IQDAllergies> FAllergyList;
  TPrescriptionStatusType FPrescriptionStatusType = TPrescriptionStatusType::pstNew;
  TRef<IHL7XCNList> FOtherProvidersXCNList;
};

TRef<IPrescriptionManager> NewPrescriptionManager(const std::string& AProviderNo,
                                                  const TRef<IHL7XCNList>& AXCNList);

}  // namespace halyard
