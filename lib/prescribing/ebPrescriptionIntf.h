// What the prescription model's users see of one prescription, of a list of prescriptions and of
// the sink of a check's notices.
#pragma once

#include <cstdint>
#include <string>

#include "collections/LockedInterfaceList.h"
#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "json/JSONValueIntf.h"
#include "prescribing/PrescribingEnumsGen.h"
#include "prescribing/ebPrescriberIntf.h"

namespace halyard {

class IHL7XCN;
class IPID;
class IPrescriptionToken;
class IQDMedicationItem;
class IQDMedicationItemList;
class ISTF;

// Collects the notices, warnings and errors of one check, in the order they are added.
class IPrescriptionNotice : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{607CAEAC-3ECB-4362-A7B6-CADCF796E142}";
  virtual std::int32_t GetNoticeCount() = 0;
  virtual void AddNotice(TNoticeType noticeType, const std::string& notice,
                         const std::string& title) = 0;
};

// A stored property: Get and Set of the same name.
#define HALYARD_QD_RX_PROPERTY(Type, Name) \
  virtual Type Get##Name() = 0;            \
  virtual void Set##Name(const Type& value) = 0;

// One prescription: patient, prescriber, scheme, how it travels and its items. The derived
// flags are computed on every read. Setters of names, numbers and identifiers store their value
// trimmed where noted.
class IQDPrescriptionData : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{2D79EF95-12FA-4274-8EF3-DF4CFFE2369A}";

  // Owned by the record, never null.
  virtual TRef<IPrescriber> GetPrescriber() = 0;
  HALYARD_QD_RX_PROPERTY(TPrescriberType, PrescriberType)
  // Trimmed.
  HALYARD_QD_RX_PROPERTY(std::string, ProviderNumber)
  HALYARD_QD_RX_PROPERTY(std::string, PatientMedicareNumber)
  HALYARD_QD_RX_PROPERTY(std::string, PBENumber)
  HALYARD_QD_RX_PROPERTY(bool, SafetyNet)
  HALYARD_QD_RX_PROPERTY(bool, Concessional)
  // The first name, a blank and the surname, trimmed.
  virtual std::string GetPatientName() = 0;
  // Trimmed.
  HALYARD_QD_RX_PROPERTY(std::string, PatientFirstName)
  HALYARD_QD_RX_PROPERTY(std::string, PatientSurname)
  HALYARD_QD_RX_PROPERTY(std::string, PatientAddress)
  HALYARD_QD_RX_PROPERTY(std::string, PatientSuburb)
  HALYARD_QD_RX_PROPERTY(std::string, PatientState)
  // Stored as given.
  HALYARD_QD_RX_PROPERTY(std::string, PatientPostcode)
  HALYARD_QD_RX_PROPERTY(TDateTime, PatientDOB)
  HALYARD_QD_RX_PROPERTY(TDateTime, Date)
  HALYARD_QD_RX_PROPERTY(bool, PBS)
  HALYARD_QD_RX_PROPERTY(bool, RPBS)
  // Trimmed.
  HALYARD_QD_RX_PROPERTY(std::string, ScriptNumber)
  // Owned by the record.
  virtual TRef<IQDMedicationItemList> GetMedicationList() = 0;
  // 0 without a list; 1 when an item is controlled in the prescriber's state; else the item
  // count capped at 3.
  virtual std::int32_t GetMaxNumberOfMedications() = 0;
  // An item needs an authority, a streamlined authority or is a section 100 drug.
  virtual bool GetAuthorityRequired() = 0;
  // An item's pack is a controlled substance in the prescriber's state.
  virtual bool GetControlled() = 0;
  // Such an item's own rules number the prescription.
  virtual bool GetDisplayNumbered() = 0;
  HALYARD_QD_RX_PROPERTY(std::string, PrescriberCountry)
  // Keeps the segment and copies the patient's details from it.
  virtual void SetPID(const TRef<IPID>& value) = 0;
  // The patient's calendar age (TryAgeInYears) from `PatientDOB` to now, as printed; a birth
  // date after now counts by its distance.
  virtual int PatientAge() = 0;
  // The prescriber practises in "NSW" (exact) and the patient is at most 11 years old.
  virtual bool ShowPatientAge() = 0;
  // Controlled, and the prescriber practises in "QLD" or "SA" (exact).
  virtual bool ShowPatientDOB() = 0;
  HALYARD_QD_RX_PROPERTY(std::string, Notes)
  HALYARD_QD_RX_PROPERTY(std::string, InternalID)
  // A new item of the class of the prescriber's state, or null where the record makes none.
  virtual TRef<IQDMedicationItem> CreateMedication() = 0;
  // The DVA number is not blank.
  virtual bool GetHaveDVANumber() = 0;
  HALYARD_QD_RX_PROPERTY(std::string, PatientDVANumber)
  // Appends the item; its prescription is not set.
  virtual void AddMedication(const TRef<IQDMedicationItem>& medication) = 0;
  // The name to print for the item under the record's active-ingredient prescribing type.
  virtual std::string ApplyActiveIngredientPrescribingTypeToMedName(
      const TRef<IQDMedicationItem>& AMedicationItem) = 0;
  virtual TRef<IPID> GetPID() = 0;
  // Fills the prescriber and the prescriber-related fields from a staff record.
  virtual void AssignPrescriber(const TRef<ISTF>& APrescriberSTF) = 0;
  // Appends an item; with none, an empty list gets the record's new item and a filled one
  // stays as it is.
  virtual void AssignMedication(const TRef<IQDMedicationItem>& medicationItem) = 0;
  // The prescriber is valid and the patient has a name, a state and an address.
  virtual bool GetIsValid() = 0;
  // Takes the patient and prescriber details, dates, schemes, token and order numbers of
  // `Source`; its items and bookkeeping fields stay behind. Null does nothing.
  virtual void CopyPatientAndPrescriberData(const TRef<IQDPrescriptionData>& Source) = 0;
  HALYARD_QD_RX_PROPERTY(bool, UploadToMyHealthRecord)
  HALYARD_QD_RX_PROPERTY(TActiveIngredientPrescribingType, ActiveIngredientPrescribingType)
  HALYARD_QD_RX_PROPERTY(bool, EmergencySupply)
  HALYARD_QD_RX_PROPERTY(TPrescriptionSelectionType, PrescriptionSelection)
  // May be null.
  HALYARD_QD_RX_PROPERTY(TRef<IHL7XCN>, HospitalProvider)
  HALYARD_QD_RX_PROPERTY(std::string, Annotation)
  // Trimmed.
  HALYARD_QD_RX_PROPERTY(std::string, UpdatedBy)
  HALYARD_QD_RX_PROPERTY(std::string, SendToPharmacyString)
  HALYARD_QD_RX_PROPERTY(bool, ExcludeASL)
  // Trimmed.
  HALYARD_QD_RX_PROPERTY(std::string, PrescriptionPlacerGroupNumberID)
  HALYARD_QD_RX_PROPERTY(std::string, PrescriptionPlacerOrderNumberID)
  // Owned by the record, never null.
  virtual TRef<IPrescriptionToken> GetPrescriptionToken() = 0;
  // The whole record as a new object (ebPrescriptionJSON), with its items, prescriber, hospital
  // provider, token and the actions still possible on it.
  virtual TRef<IJSONObject> GetAsJSONObject() = 0;
  HALYARD_QD_RX_PROPERTY(TPrescriptionStatusType, PrescriptionStatusType)
  HALYARD_QD_RX_PROPERTY(std::string, NameOfPharmacy)
  // Trimmed.
  HALYARD_QD_RX_PROPERTY(std::string, OriginGUID)
  HALYARD_QD_RX_PROPERTY(std::string, UpdatedDate)
};

#undef HALYARD_QD_RX_PROPERTY

// Prescriptions under the list's lock, as the script history hands them over.
class IQDPrescriptionDataList : public virtual IInterfaceList {
 public:
  static constexpr const char* kGuid = "{79167A6D-406C-48CC-BBD7-46FF0044B5C5}";
  // A new list sharing every item of every prescription, in list order.
  virtual TRef<IQDMedicationItemList> GetMedications() = 0;
  // Null at or past the end and for an entry that is no prescription; a negative index raises
  // EListError.
  virtual TRef<IQDPrescriptionData> GetPrescription(int index) = 0;
};

}  // namespace halyard
