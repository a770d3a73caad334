// A prescription record as one JSON object: every field, the prescriber, the hospital provider
// as an XCN object, the token, the items and the actions still open to it. The reader goes
// through the record's setters, so their trimming applies, and always leaves the record a
// hospital provider, possibly empty.
#include "prescribing/ebPrescriptionJSON.h"

#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "json/JSONExceptions.h"
#include "json/JSONValues.h"
#include "prescribing/UHL7ToJSON.h"
#include "prescribing/UJSONToHL7.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/ebMedicationItemJSON.h"
#include "prescribing/ebPrescriptionData.h"

namespace halyard {

namespace prescription_json_keys {

// The writer and `FromJSON` share these names, so a key changed here stays consistent between them
// but makes JSON written earlier read as if the member were missing: text comes back empty and a
// flag keeps the new record's default, without an error.
constexpr const char* ProviderNumber = "ProviderNumber";
constexpr const char* PrescriberType = "PrescriberType";
constexpr const char* PatientMedicareNumber = "PatientMedicareNumber";
constexpr const char* PBENumber = "PBENumber";
constexpr const char* SafetyNet = "SafetyNet";
constexpr const char* Concessional = "Concessional";
constexpr const char* PatientFirstName = "PatientFirstName";
constexpr const char* PatientSurname = "PatientSurname";
constexpr const char* PatientAddress = "PatientAddress";
constexpr const char* PatientSuburb = "PatientSuburb";
constexpr const char* PatientState = "PatientState";
constexpr const char* PatientPostcode = "PatientPostcode";
constexpr const char* PatientDOB = "PatientDOB";
constexpr const char* Date = "Date";
constexpr const char* PBS = "PBS";
constexpr const char* RPBS = "RPBS";
constexpr const char* ScriptNumber = "ScriptNumber";
constexpr const char* MedicationList = "MedicationList";
constexpr const char* PatientDVANumber = "PatientDVANumber";
constexpr const char* PrescriberCountry = "PrescriberCountry";
constexpr const char* Notes = "Notes";
constexpr const char* InternalID = "InternalID";
constexpr const char* Prescriber = "Prescriber";
constexpr const char* UploadToMyHealthRecord = "UploadToMyHealthRecord";
constexpr const char* ActiveIngredientPrescribingType = "ActiveIngredientPrescribingType";
constexpr const char* EmergencySupply = "EmergencySupply";
// A boolean that stands for the prescription selection: just `psltElectronic` is written as true.
// Any other selection is written as false and comes back as the new record's default, `psltPaper`.
constexpr const char* ElectronicPrescription = "ElectronicPrescription";
constexpr const char* HospitalProvider = "HospitalProvider";
constexpr const char* Annotation = "Annotation";
constexpr const char* UpdatedBy = "UpdatedBy";
constexpr const char* SendToPharmacyString = "SendToPharmacyString";
constexpr const char* ExcludeASL = "ExcludeASL";
constexpr const char* PrescriptionPlacerGroupNumberID = "PrescriptionPlacerGroupNumberID";
constexpr const char* PrescriptionPlacerOrderNumberID = "PrescriptionPlacerOrderNumberID";
constexpr const char* PrescriptionToken = "PrescriptionToken";
constexpr const char* PrescriptionStatusType = "PrescriptionStatusType";
// Written but not read back. The list is derived from other fields, so a changed array in incoming
// JSON has no effect on the record. Unlike the other keys it starts with a lower-case letter, and
// consumers must match that.
constexpr const char* PossiblePrescriptionActions = "possiblePrescriptionActions";
constexpr const char* NameOfPharmacy = "NameOfPharmacy";
constexpr const char* UpdatedDate = "UpdatedDate";
constexpr const char* OriginGUID = "OriginGUID";

}  // namespace prescription_json_keys

// Works in two steps: the status, selection and pharmacy fields propose a list, then the state of
// the first item may empty it. Nothing is cached, so the result follows the record's fields at the
// moment of the call.
std::vector<TPrescriptionStatusType> PossiblePrescriptionActions(IQDPrescriptionData& record) {
  using S = TPrescriptionStatusType;
  std::vector<S> actions;
  switch (record.GetPrescriptionStatusType()) {
    case S::pstNew:
    case S::pstEdit:
      // Reissue and cease are offered here just for electronic prescriptions, and emergency supply
      // or a non-empty send-to-pharmacy text takes reissue away again. For example, a new
      // electronic record with emergency supply set gives edit, cancel and cease, while a paper
      // one gives edit and cancel.
      if (record.GetPrescriptionSelection() != TPrescriptionSelectionType::psltElectronic)
        actions = {S::pstEdit, S::pstCancel};
      else if (record.GetEmergencySupply() || !record.GetSendToPharmacyString().empty())
        actions = {S::pstEdit, S::pstCancel, S::pstCease};
      else
        actions = {S::pstEdit, S::pstCancel, S::pstCease, S::pstReissue};
      break;
    // A reissued prescription gets the full set whatever its selection, emergency flag or pharmacy
    // text, so those fields matter for `pstNew` and `pstEdit` alone.
    case S::pstReissue:
      actions = {S::pstEdit, S::pstCancel, S::pstCease, S::pstReissue};
      break;
    // Cancelled and ceased are final: the list stays empty, and the item check below can only
    // clear a list, not add to it.
    case S::pstCancel:
    case S::pstCease:
      break;
  }
  // Just the first item is consulted; the states of later items do not influence the result. A
  // prescription without items keeps what its status allowed.
  const TRef<IQDMedicationItemList> items = record.GetMedicationList();
  if (items && items->GetCount() > 0) {
    const TRef<IQDMedicationItem> first = items->GetMedication(0);
    // A first entry that is no item counts as `psUnknown`, which leaves the proposed list alone
    // instead of clearing it.
    switch (first ? first->GetePrescriptionState() : TPrescribingItemState::psUnknown) {
      case TPrescribingItemState::psUnknown:
      case TPrescribingItemState::psActive:
      case TPrescribingItemState::psPending:
      case TPrescribingItemState::psReissued:
        break;
      // Any state not named above withdraws every action, whatever the status. A new paper
      // prescription whose first item is in such a state ends with an empty list instead of edit
      // and cancel. A state added to the enumeration lands here too unless it is listed above.
      default:
        actions.clear();
    }
  }
  return actions;
}

// Adds to whatever the array already holds and does not clear it first, so the caller passes an
// assigned array, normally a fresh one.
void TQDPrescriptionData::AddPossiblePrescriptionActions(const TRef<IJSONArray>& AJSONArray) {
  for (TPrescriptionStatusType action : PossiblePrescriptionActions(*this))
    AJSONArray->Add(PrescriptionStatusTypeToStr(static_cast<std::int32_t>(action)));
}

// Builds a new object on each call from the record's getters. Nested members are first attached to
// the object and then filled through the returned reference. The prescriber, provider, token and
// both arrays are present even when there is nothing to put in them.
TRef<IJSONObject> TQDPrescriptionData::GetAsJSONObject() {
  namespace key = prescription_json_keys;
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
  object->Add(key::ProviderNumber, GetProviderNumber());
  object->Add(key::PrescriberType, PrescriberTypeToStr(GetPrescriberType()));
  object->Add(key::PatientMedicareNumber, GetPatientMedicareNumber());
  object->Add(key::PBENumber, GetPBENumber());
  object->Add(key::SafetyNet, GetSafetyNet());
  object->Add(key::Concessional, GetConcessional());
  object->Add(key::PatientFirstName, GetPatientFirstName());
  object->Add(key::PatientSurname, GetPatientSurname());
  object->Add(key::PatientAddress, GetPatientAddress());
  object->Add(key::PatientSuburb, GetPatientSuburb());
  object->Add(key::PatientState, GetPatientState());
  object->Add(key::PatientPostcode, GetPatientPostcode());
  object->AddDate(key::PatientDOB, GetPatientDOB());
  object->AddDate(key::Date, GetDate());
  object->Add(key::PBS, GetPBS());
  object->Add(key::RPBS, GetRPBS());
  object->Add(key::ScriptNumber, GetScriptNumber());
  const TRef<IJSONArray> medications = object->AddArray(key::MedicationList);
  // `Medications()` leaves out entries that are no item, so the array can be shorter than the
  // list: three entries with one non-item among them write two elements.
  for (const TRef<IQDMedicationItem>& item : Medications())
    medications->Add(TRef<IJSONValue>(item->GetAsJSONObject()));
  object->Add(key::PatientDVANumber, GetPatientDVANumber());
  object->Add(key::PrescriberCountry, GetPrescriberCountry());
  object->Add(key::Notes, GetNotes());
  object->Add(key::InternalID, GetInternalID());
  // A prescriber that yields no object is written as an empty one, so readers find the member in
  // either case.
  if (const TRef<IJSONObject> prescriber = GetPrescriber()->GetAsJSONObject())
    object->Add(key::Prescriber, TRef<IJSONValue>(prescriber));
  else
    object->AddObject(key::Prescriber);
  object->Add(key::UploadToMyHealthRecord, GetUploadToMyHealthRecord());
  object->Add(key::ActiveIngredientPrescribingType,
              ActiveIngredientPrescribingTypeToStr(GetActiveIngredientPrescribingType()));
  object->Add(key::EmergencySupply, GetEmergencySupply());
  object->Add(key::ElectronicPrescription,
              GetPrescriptionSelection() == TPrescriptionSelectionType::psltElectronic);
  // The object is added before the provider is looked at, so a record without one writes an empty
  // object. `FromJSON` accepts that, whereas a present member of another type makes it raise.
  const TRef<IJSONObject> provider = object->AddObject(key::HospitalProvider);
  if (const TRef<IHL7XCN> hospitalProvider = GetHospitalProvider())
    XCNToJSON(hospitalProvider, provider);
  object->Add(key::Annotation, GetAnnotation());
  object->Add(key::UpdatedBy, GetUpdatedBy());
  object->Add(key::SendToPharmacyString, GetSendToPharmacyString());
  object->Add(key::ExcludeASL, GetExcludeASL());
  object->Add(key::PrescriptionPlacerGroupNumberID, GetPrescriptionPlacerGroupNumberID());
  object->Add(key::PrescriptionPlacerOrderNumberID, GetPrescriptionPlacerOrderNumberID());
  AddPrescriptionTokenMembers(*object->AddObject(key::PrescriptionToken),
                              *GetPrescriptionToken());
  object->Add(key::PrescriptionStatusType,
              PrescriptionStatusTypeToStr(static_cast<std::int32_t>(GetPrescriptionStatusType())));
  // Must see the same status, selection and items as written above; it recomputes them from the
  // record, not from the JSON object.
  AddPossiblePrescriptionActions(object->AddArray(key::PossiblePrescriptionActions));
  object->Add(key::NameOfPharmacy, GetNameOfPharmacy());
  object->Add(key::UpdatedDate, GetUpdatedDate());
  object->Add(key::OriginGUID, GetOriginGUID());
  return object;
}

// Fills a fresh `TQDPrescriptionData`, so the result makes no items of its own through
// `CreateMedication`, even when called by way of `TQDPrescription`. Any exception leaves before
// the return, so a caller does not receive a half-read record.
TRef<IQDPrescriptionData> TQDPrescriptionData::FromJSON(const TRef<IJSONObject>& AJSONObject) {
  namespace key = prescription_json_keys;
  HALYARD_ASSERT(AJSONObject, "Precondition: \"AJSONObject\" must be assigned.");
  IJSONObject& source = *AJSONObject;
  TRef<TQDPrescriptionData> record = MakeRef<TQDPrescriptionData>();
  const auto text = [&source](const char* name) { return source.GetMemberStringDef(name, {}); };
  // The fallback is the value the new record already has, which keeps the defaults in one place,
  // the field declarations of the class.
  const auto flag = [&source](const char* name, bool current) {
    return source.GetMemberBooleanDef(name, current);
  };
  record->SetProviderNumber(text(key::ProviderNumber));
  // The current type is turned into text to serve as the fallback and then parsed back, so a
  // missing member ends as `prescriberOther` by the same path as a present one.
  record->SetPrescriberType(StrToPrescriberType(source.GetMemberStringDef(
      key::PrescriberType, PrescriberTypeToStr(record->GetPrescriberType()))));
  record->SetPatientMedicareNumber(text(key::PatientMedicareNumber));
  record->SetPBENumber(text(key::PBENumber));
  record->SetSafetyNet(flag(key::SafetyNet, record->GetSafetyNet()));
  record->SetConcessional(flag(key::Concessional, record->GetConcessional()));
  record->SetPatientFirstName(text(key::PatientFirstName));
  record->SetPatientSurname(text(key::PatientSurname));
  record->SetPatientAddress(text(key::PatientAddress));
  record->SetPatientSuburb(text(key::PatientSuburb));
  record->SetPatientState(text(key::PatientState));
  record->SetPatientPostcode(text(key::PatientPostcode));
  // A missing birth date or prescription date keeps the new record's 0.
  record->SetPatientDOB(source.GetMemberDateTimeDef(key::PatientDOB, record->GetPatientDOB()));
  record->SetDate(source.GetMemberDateTimeDef(key::Date, record->GetDate()));
  record->SetPBS(flag(key::PBS, record->GetPBS()));
  record->SetRPBS(flag(key::RPBS, record->GetRPBS()));
  record->SetScriptNumber(text(key::ScriptNumber));
  if (const TRef<IJSONArray> medications = source.ArraybyName(key::MedicationList)) {
    const int count = medications->GetCount();
    for (int index = 0; index < count; ++index) {
      const TRef<IJSONValue> element = medications->GetElements(index);
      // The element is dereferenced on the next line, so a null one must stop the read here. One
      // bad element fails the whole prescription; it is not skipped.
      if (!element) throw EJSONError("type mismatch - read object");
      const TRef<IQDMedicationItem> item = TQDMedicationItem::FromJSON(element->GetasObject());
      // `AddMedication` does not set the item's prescription, so the link is made here, before the
      // item joins the list. It is an uncounted pointer, which avoids a reference cycle between
      // record and item; the record clears it when it goes.
      item->SetPrescriptionData(record.get());
      record->AddMedication(item);
    }
  }
  record->SetPatientDVANumber(text(key::PatientDVANumber));
  record->SetPrescriberCountry(text(key::PrescriberCountry));
  record->SetNotes(text(key::Notes));
  record->SetInternalID(text(key::InternalID));
  // The record has no setter for its prescriber, so the one it was constructed with is filled in
  // place. Without the member that prescriber stays as it was made.
  if (const TRef<IJSONObject> prescriber = source.ObjectByName(key::Prescriber))
    record->GetPrescriber()->Assign(prescriber);
  record->SetUploadToMyHealthRecord(
      flag(key::UploadToMyHealthRecord, record->GetUploadToMyHealthRecord()));
  record->SetActiveIngredientPrescribingType(StrToActiveIngredientPrescribingType(
      source.GetMemberStringDef(key::ActiveIngredientPrescribingType,
                                ActiveIngredientPrescribingTypeToStr(
                                    record->GetActiveIngredientPrescribingType()))));
  record->SetEmergencySupply(flag(key::EmergencySupply, record->GetEmergencySupply()));
  // No else branch is needed: the record is new, so its selection is still `psltPaper`.
  if (flag(key::ElectronicPrescription, false))
    record->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
  // The record and this local share one object, so what `JSONToXCN` fills in below reaches the
  // record without a second set.
  const TRef<IHL7XCN> hospitalProvider = MakeRef<TDefaultXCN>();
  record->SetHospitalProvider(hospitalProvider);
  // Fetched as a plain value so that an absent member, which is accepted, can be told from one of
  // the wrong type, which raises.
  if (const TRef<IJSONValue> provider = source.GetMember(key::HospitalProvider)) {
    const TRef<IJSONObject> providerObject = Supports<IJSONObject>(provider);
    if (!providerObject) throw EQDPrescriptionSerialisationException(kHospitalProviderNotObject);
    JSONToXCN(providerObject, hospitalProvider);
  }
  record->SetAnnotation(text(key::Annotation));
  record->SetUpdatedBy(text(key::UpdatedBy));
  record->SetSendToPharmacyString(text(key::SendToPharmacyString));
  record->SetExcludeASL(flag(key::ExcludeASL, record->GetExcludeASL()));
  record->SetPrescriptionPlacerGroupNumberID(text(key::PrescriptionPlacerGroupNumberID));
  record->SetPrescriptionPlacerOrderNumberID(text(key::PrescriptionPlacerOrderNumberID));
  if (const TRef<IJSONObject> token = source.ObjectByName(key::PrescriptionToken))
    record->GetPrescriptionToken()->Assign(token);
  // Unlike the other two enumerations, no fallback to the record's current value is given: a
  // missing status reaches the converter as empty text.
  record->SetPrescriptionStatusType(StrToPrescriptionStatusType(text(key::PrescriptionStatusType)));
  record->SetNameOfPharmacy(text(key::NameOfPharmacy));
  // Kept as trimmed text and not parsed, unlike `Date` and `PatientDOB`, so its format passes
  // through unchecked.
  record->SetUpdatedDate(text(key::UpdatedDate));
  record->SetOriginGUID(text(key::OriginGUID));
  return record;
}

}  // namespace halyard
