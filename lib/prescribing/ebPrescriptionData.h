// The prescription record (`TQDPrescriptionData`, and `TQDPrescription`, which makes the items of
// the prescriber's state and checks a prescription before it is printed), the list the script
// history hands prescriptions over in, the token of an electronic prescription and the Closing
// the Gap annotation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "collections/LockedInterfaceList.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "json/JSONValueIntf.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriberIntf.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

// A prescription or item that cannot be built, read or written.
HALYARD_EXCEPTION_CLASS(EQDPrescriptionSerialisationException, EQDException);

// The 19 check letters of the annotation, indexed 0 to 18.
inline constexpr char kCTGCheckLetters[] = "BCDEFGHJKLMNPQRTWXY";

// "CTG", the sequence number in two digits and the check letter picked by the remainder after
// division by 19 of those two digits followed by the date as "ddmmyy". A sequence number outside
// 1 to 99 raises EQDPrescriptionSerialisationException.
std::string CTGAnnotation(std::int32_t sequenceNumber, TDateTime prescriptionDate);

// The token of an electronic prescription and where it was sent.
class IPrescriptionToken : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{E8BB7152-3E23-46BB-B28F-5F7C5AB87872}";
  // Takes the three texts of another token; a null source leaves this one as it is.
  virtual void Assign(const TRef<IPrescriptionToken>& ASource) = 0;
  // Takes "Token", "MobileNumber" and "EmailAddress", a missing member as empty; a null
  // object leaves the token as it is.
  virtual void Assign(const TRef<IJSONObject>& ASource) = 0;
  virtual std::string GetEmailAddress() = 0;
  virtual std::string GetToken() = 0;
  virtual std::string GetMobileNumber() = 0;
  virtual void SetEmailAddress(const std::string& value) = 0;
  // Stores the token trimmed.
  virtual void SetToken(const std::string& value) = 0;
  virtual void SetMobileNumber(const std::string& value) = 0;
};

class TPrescriptionToken : public TebInterfacedObject, public virtual IPrescriptionToken {
 public:
  static TRef<IPrescriptionToken> FromJSON(const TRef<IJSONObject>& AJSONObject);

  void Assign(const TRef<IPrescriptionToken>& ASource) override;
  void Assign(const TRef<IJSONObject>& ASource) override;
  std::string GetEmailAddress() override { return FEmailAddress; }
  std::string GetToken() override { return FToken; }
  std::string GetMobileNumber() override { return FMobileNumber; }
  void SetEmailAddress(const std::string& value) override { FEmailAddress = value; }
  void SetToken(const std::string& value) override;
  void SetMobileNumber(const std::string& value) override { FMobileNumber = value; }

 private:
  std::string FEmailAddress;
  std::string FMobileNumber;
  std::string FToken;
};

// What a prescription takes from the units that know prescribers and patients: the prescriber a
// new record starts with and the readers that fill a record from a patient segment and from the
// prescriber's staff record; a record made without a prescriber maker raises EQDException, and
// the readers left out do nothing. NewStateItem, when set, stands in for the state's generated
// item class (tests use it); the state is still checked first.
struct TPrescriptionParts {
  std::function<TRef<IPrescriber>()> NewPrescriber;
  std::function<TRef<IQDMedicationItem>(const std::string& state)> NewStateItem;
  std::function<void(const TRef<IPID>& pid, IQDPrescriptionData& data)> LoadFromPID;
  std::function<void(const TRef<ISTF>& stf, IQDPrescriptionData& data)> LoadPrescriber;
};
void SetPrescriptionParts(TPrescriptionParts parts);
TPrescriptionParts PrescriptionParts();

// The time a record takes as "now" when it works out the patient's age.
using TPrescriptionClock = std::function<TDateTime()>;

#define HALYARD_QD_RX_FIELD(Type, Name, Default) \
 public:                                         \
  Type Get##Name() override {                    \
    return F##Name;                              \
  }                                              \
  void Set##Name(const Type& value) override {   \
    F##Name = value;                             \
  }                                              \
                                                 \
 private:                                        \
  Type F##Name = Default;

#define HALYARD_QD_RX_TRIMMED(Name)                   \
 public:                                              \
  std::string Get##Name() override {                  \
    return F##Name;                                   \
  }                                                   \
  void Set##Name(const std::string& value) override { \
    F##Name = Trim(value);                            \
  }                                                   \
                                                      \
 private:                                             \
  std::string F##Name;

// One prescription. It owns its item list, prescriber and token and holds the PID and the
// hospital provider shared; its items point back to it without counting, and it clears those
// pointers when it goes.
class TQDPrescriptionData : public TebInterfacedObject, public virtual IQDPrescriptionData {
 public:
  TQDPrescriptionData();
  ~TQDPrescriptionData() override;

  // Sequence number 1 to 99 and the prescription's date; see the free function.
  static std::string CTGAnnotation(std::int32_t sequenceNumber, TDateTime prescriptionDate);

  // A new record of this class read from its JSON form (ebPrescriptionJSON); raises
  // EQDPrescriptionSerialisationException when "HospitalProvider" is there but no object, and
  // what the enumeration, item, prescriber and provider readers raise.
  static TRef<IQDPrescriptionData> FromJSON(const TRef<IJSONObject>& AJSONObject);
  // Appends the texts of the status changes still open to the prescription, in ordinal order.
  void AddPossiblePrescriptionActions(const TRef<IJSONArray>& AJSONArray);

  // The clock PatientAge reads; Now() unless set.
  void SetClock(TPrescriptionClock clock) { FClock = std::move(clock); }

  HALYARD_QD_RX_TRIMMED(ProviderNumber)
  HALYARD_QD_RX_FIELD(TPrescriberType, PrescriberType, TPrescriberType::prescriberOther)
  HALYARD_QD_RX_TRIMMED(PatientMedicareNumber)
  HALYARD_QD_RX_TRIMMED(PBENumber)
  HALYARD_QD_RX_FIELD(bool, SafetyNet, false)
  HALYARD_QD_RX_FIELD(bool, Concessional, false)
  HALYARD_QD_RX_TRIMMED(PatientFirstName)
  HALYARD_QD_RX_TRIMMED(PatientSurname)
  HALYARD_QD_RX_TRIMMED(PatientAddress)
  HALYARD_QD_RX_TRIMMED(PatientSuburb)
  HALYARD_QD_RX_TRIMMED(PatientState)
  HALYARD_QD_RX_FIELD(std::string, PatientPostcode, {})
  HALYARD_QD_RX_FIELD(TDateTime, PatientDOB, 0)
  HALYARD_QD_RX_FIELD(TDateTime, Date, 0)
  HALYARD_QD_RX_FIELD(bool, PBS, false)
  HALYARD_QD_RX_FIELD(bool, RPBS, false)
  HALYARD_QD_RX_TRIMMED(ScriptNumber)
  HALYARD_QD_RX_FIELD(std::string, PatientDVANumber, {})
  HALYARD_QD_RX_FIELD(std::string, PrescriberCountry, {})
  HALYARD_QD_RX_FIELD(std::string, Notes, {})
  HALYARD_QD_RX_FIELD(std::string, InternalID, {})
  HALYARD_QD_RX_FIELD(bool, UploadToMyHealthRecord, false)
  HALYARD_QD_RX_FIELD(TActiveIngredientPrescribingType, ActiveIngredientPrescribingType,
                      TActiveIngredientPrescribingType::aiptBrandOnly)
  HALYARD_QD_RX_FIELD(bool, EmergencySupply, false)
  HALYARD_QD_RX_FIELD(TPrescriptionSelectionType, PrescriptionSelection,
                      TPrescriptionSelectionType::psltPaper)
  HALYARD_QD_RX_FIELD(TRef<IHL7XCN>, HospitalProvider, {})
  HALYARD_QD_RX_FIELD(std::string, Annotation, {})
  HALYARD_QD_RX_TRIMMED(UpdatedBy)
  HALYARD_QD_RX_FIELD(std::string, SendToPharmacyString, {})
  HALYARD_QD_RX_FIELD(bool, ExcludeASL, false)
  HALYARD_QD_RX_TRIMMED(PrescriptionPlacerGroupNumberID)
  HALYARD_QD_RX_TRIMMED(PrescriptionPlacerOrderNumberID)
  HALYARD_QD_RX_FIELD(TPrescriptionStatusType, PrescriptionStatusType,
                      TPrescriptionStatusType::pstNew)
  HALYARD_QD_RX_FIELD(std::string, NameOfPharmacy, {})
  HALYARD_QD_RX_TRIMMED(UpdatedDate)
  HALYARD_QD_RX_TRIMMED(OriginGUID)

 public:
  TRef<IPrescriber> GetPrescriber() override { return FPrescriber; }
  TRef<IQDMedicationItemList> GetMedicationList() override { return FMedicationList; }
  TRef<IPrescriptionToken> GetPrescriptionToken() override { return FPrescriptionToken; }
  TRef<IJSONObject> GetAsJSONObject() override;
  TRef<IPID> GetPID() override { return FPID; }
  void SetPID(const TRef<IPID>& value) override;

  std::string GetPatientName() override;
  std::int32_t GetMaxNumberOfMedications() override;
  bool GetAuthorityRequired() override;
  bool GetControlled() override;
  bool GetDisplayNumbered() override;
  bool GetHaveDVANumber() override;
  bool GetIsValid() override;
  int PatientAge() override;
  bool ShowPatientAge() override;
  bool ShowPatientDOB() override;

  // Makes no item; TQDPrescription makes the item of the prescriber's state.
  TRef<IQDMedicationItem> CreateMedication() override { return nullptr; }
  void AddMedication(const TRef<IQDMedicationItem>& medication) override;
  void AssignMedication(const TRef<IQDMedicationItem>& medicationItem) override;
  void AssignPrescriber(const TRef<ISTF>& APrescriberSTF) override;
  void CopyPatientAndPrescriberData(const TRef<IQDPrescriptionData>& Source) override;
  std::string ApplyActiveIngredientPrescribingTypeToMedName(
      const TRef<IQDMedicationItem>& AMedicationItem) override;

 protected:
  // The items in list order, entries that are no item left out.
  std::vector<TRef<IQDMedicationItem>> Medications();
  // The item's pack is a controlled substance in the prescriber's state.
  bool ControlledInPrescribersState(const TRef<IQDMedicationItem>& item);

 private:
  TRef<IQDMedicationItemList> FMedicationList;
  TRef<IPID> FPID;
  TRef<IPrescriber> FPrescriber;
  TRef<IPrescriptionToken> FPrescriptionToken;
  TPrescriptionClock FClock;
};

#undef HALYARD_QD_RX_FIELD
#undef HALYARD_QD_RX_TRIMMED

// A prescription as the prescription writer, its manager and the script history make it: its
// items are of the prescriber's state class, and it checks itself before it is printed.
class TQDPrescription : public TQDPrescriptionData {
 public:
  // A new empty item of the class of the prescriber's state (exact case: "QLD", "NSW", "VIC",
  // "TAS", "WA", "NT", "SA", "ACT"), appended to the list; its prescription is not set. Any other
  // state raises EQDPrescriptionSerialisationException "Prescriber with unknown Australian
  // state" and leaves the list as it is.
  TRef<IQDMedicationItem> CreateMedication() override;
  std::int32_t GetMedicationCount();
  // The reminder to sign, the prescriber's and the patient's missing details, too many items,
  // then the checks of the items that fit on the prescription. Raises nothing of its own.
  void Validate(const TRef<IPrescriptionNotice>& APrescriptionNotice);
};

// The prescriptions of a script history, under the list's lock.
class TQDPrescriptionDataList : public TLockedInterfaceList,
                                public virtual IQDPrescriptionDataList {
 public:
  TRef<IQDMedicationItemList> GetMedications() override;
  TRef<IQDPrescriptionData> GetPrescription(int index) override;
};

}  // namespace halyard
