// A medication item as one JSON object. The writer copies into every item object what a
// receiver needs of its prescription (prescriber number, token, order numbers, status and
// hospital provider); the reader takes only the item's own members and leaves the link to the
// prescription to the prescription's reader.
#include "prescribing/ebMedicationItemJSON.h"

#include "core/Exception.h"
#include "core/StrCase.h"
#include "json/JSONValues.h"
#include "prescribing/UHL7ToJSON.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebPrescriptionData.h"

namespace halyard {

namespace item_json_keys {

// The writer and the reader share these constants, so a spelling changed here changes both at
// once. Objects stored under the old spelling still load, but the reader no longer finds that
// member and gives the item its fallback value without raising anything.
constexpr const char* Name = "Name";
constexpr const char* Strength = "Strength";
constexpr const char* Form = "Form";
constexpr const char* Instructions = "Instructions";
constexpr const char* Quantity = "Quantity";
constexpr const char* Frequency = "Frequency";
constexpr const char* Repeats = "Repeats";
constexpr const char* Regulation24 = "Regulation24";
constexpr const char* Route = "Route";
constexpr const char* PrescriptionType = "PrescriptionType";
constexpr const char* RestrictionType = "RestrictionType";
constexpr const char* AuthorityType = "AuthorityType";
constexpr const char* LongTermMedication = "LongTermMedication";
constexpr const char* Indication = "Indication";
constexpr const char* PrescriberNumber = "PrescriberNumber";
constexpr const char* AuthorisationReferenceNumber = "AuthorisationReferenceNumber";
constexpr const char* AuthorityFormNumber = "AuthorityFormNumber";
constexpr const char* AuthorityApprovalNumber = "AuthorityApprovalNumber";
constexpr const char* AuthorityIndication = "AuthorityIndication";
constexpr const char* StreamlinedAuthorityCode = "StreamlinedAuthorityCode";
constexpr const char* AllowBrandSubstitution = "AllowBrandSubstitution";
constexpr const char* StartDate = "StartDate";
constexpr const char* EndDate = "EndDate";
// FromJSON does not read this member, nor AuthorityStreamlinedRequired, IsCustomDrug and
// IsSection100Drug. They go out for the receiver, and editing them in a stored object changes
// nothing in the item read from it.
constexpr const char* AuthorityRequired = "AuthorityRequired";
constexpr const char* AuthorityStreamlinedRequired = "AuthorityStreamlinedRequired";
constexpr const char* ClosingTheGap = "ClosingTheGap";
constexpr const char* DrugID = "DrugID";
constexpr const char* DrugSourceID = "DrugSourceID";
constexpr const char* IsCustomDrug = "IsCustomDrug";
constexpr const char* IsSection100Drug = "IsSection100Drug";
// The keys spell "Official" where the item's properties spell "Offical".
constexpr const char* UnusualOfficialDose = "UnusualOfficialDose";
constexpr const char* LessThanOfficialQuantity = "LessThanOfficialQuantity";
constexpr const char* MoreThanOfficialQuantity = "MoreThanOfficialQuantity";
constexpr const char* RepeatsInterval = "RepeatsInterval";
constexpr const char* Restricted = "Restricted";
constexpr const char* Interval = "Interval";
// Names the nested object that holds the token's members. The text inside it has a key with the
// same spelling, TokenToken, so the token itself is found at Token, then Token again.
constexpr const char* Token = "Token";
constexpr const char* PrescriptionPlacerGroupNumberID = "PrescriptionPlacerGroupNumberID";
constexpr const char* PrescriptionPlacerOrderNumberID = "PrescriptionPlacerOrderNumberID";
constexpr const char* PrescriptionStatusType = "PrescriptionStatusType";
constexpr const char* HospitalProvider = "HospitalProvider";
constexpr const char* CTGAnnotation = "CTGAnnotation";
constexpr const char* IsPastMedication = "IsPastMedication";
constexpr const char* ReceivedAuthorityPreviously = "ReceivedAuthorityPreviously";
constexpr const char* ePrescriptionState = "ePrescriptionState";
constexpr const char* Pack = "Pack";

// These three name members of the nested token object, not of the item. TPrescriptionToken::Assign
// reads the same spellings as literals of its own, so a change here has to be made there too.
constexpr const char* TokenToken = "Token";
constexpr const char* TokenMobileNumber = "MobileNumber";
constexpr const char* TokenEmailAddress = "EmailAddress";

}  // namespace item_json_keys

// The one special value is caught before the general conversion, which has no text for it.
// ItemStrToAuthorityType mirrors this, and the two must change together or a written item cannot
// be read back.
std::string ItemAuthorityTypeToStr(TAuthorityType value) {
  if (value == TAuthorityType::authRPBSUnlistedforRepat) return kRPBSUnlistedforRepatText;
  return AuthorityTypeToStr(value);
}

// The special text is compared first because StrToAuthorityType would raise on it. Case is
// ignored, so "rpbsunlistedforrepat" also gives authRPBSUnlistedforRepat.
TAuthorityType ItemStrToAuthorityType(std::string_view text) {
  if (SameText(text, kRPBSUnlistedforRepatText)) return TAuthorityType::authRPBSUnlistedforRepat;
  return StrToAuthorityType(text);
}

// Fills an object the caller has already made, so the same three members can go wherever a token
// is needed. The token comes by reference, so the caller must have one to pass. Empty texts are
// still added as members.
void AddPrescriptionTokenMembers(IJSONObject& object, IPrescriptionToken& token) {
  namespace key = item_json_keys;
  object.Add(key::TokenToken, token.GetToken());
  object.Add(key::TokenMobileNumber, token.GetMobileNumber());
  object.Add(key::TokenEmailAddress, token.GetEmailAddress());
}

// Builds a new object on each call from the item's getters. The members that come from the
// prescription are added under two separate null checks, so an item without a prescription still
// gives an object, just without those members.
TRef<IJSONObject> TQDMedicationItem::GetAsJSONObject() {
  namespace key = item_json_keys;
  // A plain pointer that does not keep the prescription alive. It is null for an item that belongs
  // to none, and the destructor of TQDPrescriptionData sets it back to null on items that outlive
  // their prescription.
  IQDPrescriptionData* prescription = GetPrescriptionData();
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
  object->Add(key::Name, GetName());
  object->Add(key::Strength, GetStrength());
  object->Add(key::Form, GetForm());
  object->Add(key::Instructions, GetInstructions());
  object->Add(key::Quantity, GetQuantity());
  object->Add(key::Frequency, GetFrequency());
  // Whole numbers are handed over as double, which holds each 32-bit integer exactly, so the
  // integer read in FromJSON gets the same value back.
  object->Add(key::Repeats, static_cast<double>(GetRepeats()));
  object->Add(key::Regulation24, GetRegulation24());
  object->Add(key::Route, GetRoute());
  object->Add(key::PrescriptionType,
              PrescriptionTypeToStr(static_cast<std::int32_t>(GetPrescriptionType())));
  object->Add(key::RestrictionType, RestrictionTypeToStr(GetRestrictionType()));
  object->Add(key::AuthorityType, ItemAuthorityTypeToStr(GetAuthorityType()));
  object->Add(key::LongTermMedication, GetLongTermMedication());
  object->Add(key::Indication, GetIndication());
  // The prescriber's number, not the item's own field.
  if (prescription != nullptr) {
    // Without a prescriber the member is left out altogether rather than written as an empty text.
    if (const TRef<IPrescriber> prescriber = prescription->GetPrescriber())
      object->Add(key::PrescriberNumber, prescriber->GetPrescriberNumber());
  }
  object->Add(key::AuthorisationReferenceNumber, GetAuthorisationReferenceNumber());
  object->Add(key::AuthorityFormNumber, GetAuthorityFormNumber());
  object->Add(key::AuthorityApprovalNumber, GetAuthorityApprovalNumber());
  object->Add(key::AuthorityIndication, GetAuthorityIndication());
  object->Add(key::StreamlinedAuthorityCode, GetStreamlinedAuthorityCode());
  object->Add(key::AllowBrandSubstitution, GetAllowBrandSubstitution());
  // The start date is written even when it is kEmptyItemDate, while an empty end date is left out.
  // Both survive a round trip, because FromJSON falls back to kEmptyItemDate when a date is
  // missing.
  object->AddDate(key::StartDate, GetStartDate());
  if (GetEndDate() != kEmptyItemDate) object->AddDate(key::EndDate, GetEndDate());
  object->Add(key::AuthorityRequired, GetAuthorityRequired());
  object->Add(key::AuthorityStreamlinedRequired, GetAuthorityStreamlinedRequired());
  object->Add(key::ClosingTheGap, GetClosingTheGap());
  object->Add(key::DrugID, GetDrugID());
  object->Add(key::DrugSourceID, static_cast<double>(GetDrugSourceID()));
  object->Add(key::IsCustomDrug, GetIsCustomDrug());
  object->Add(key::IsSection100Drug, GetIsSection100Drug());
  object->Add(key::UnusualOfficialDose, GetUnusualOfficalDose());
  object->Add(key::LessThanOfficialQuantity, GetLessThanOfficalQuantity());
  object->Add(key::MoreThanOfficialQuantity, GetMoreThanOfficalQuantity());
  object->Add(key::RepeatsInterval, static_cast<double>(GetRepeatsInterval()));
  // The reader has always taken these two; without them a stored prescription opened to be
  // reprinted or issued again lost its restriction and the interval between repeats.
  object->Add(key::Restricted, GetRestricted());
  object->Add(key::Interval, GetInterval());
  if (prescription != nullptr) {
    // AddObject attaches the new child and returns it, so the token's members are filled in place.
    // The token is dereferenced without a check, so a prescription must hold one;
    // TQDPrescriptionData makes its token in its constructor.
    AddPrescriptionTokenMembers(*object->AddObject(key::Token),
                                *prescription->GetPrescriptionToken());
    object->Add(key::PrescriptionPlacerGroupNumberID,
                prescription->GetPrescriptionPlacerGroupNumberID());
    object->Add(key::PrescriptionPlacerOrderNumberID,
                prescription->GetPrescriptionPlacerOrderNumberID());
    object->Add(key::PrescriptionStatusType,
                PrescriptionStatusTypeToStr(
                    static_cast<std::int32_t>(prescription->GetPrescriptionStatusType())));
    // The child object is made inside the condition, so a prescription without a hospital provider
    // leaves no empty HospitalProvider object behind.
    if (const TRef<IHL7XCN> provider = prescription->GetHospitalProvider())
      XCNToJSON(provider, object->AddObject(key::HospitalProvider));
  }
  object->Add(key::CTGAnnotation, GetCTGAnnotation());
  object->Add(key::IsPastMedication, GetIsPastMedication());
  object->Add(key::ReceivedAuthorityPreviously, GetReceivedAuthorityPreviously());
  object->Add(key::ePrescriptionState, PrescribingItemStateToStr(GetePrescriptionState()));
  // The pack nests its own JSON form, which TRxPack::FromJSON takes back in the reader. An item
  // without a pack has no Pack member, and the reader treats that absence as no pack to set.
  if (const TRef<TRxPack> pack = GetPack())
    object->Add(key::Pack, TRef<IJSONValue>(pack->GetAsJSONObject()));
  return object;
}

// Reads into a plain TQDMedicationItem, not one of the state classes that CreateMedication
// selects. A missing member does not fail the read: each setter gets a fallback, or is skipped so
// that the new item's initial value stays. The returned item has no prescription set and is in no
// list.
TRef<IQDMedicationItem> TQDMedicationItem::FromJSON(const TRef<IJSONObject>& AJSONObject) {
  namespace key = item_json_keys;
  // Must come before the reference below is formed, since that line dereferences the object.
  HALYARD_ASSERT(AJSONObject, "Precondition: \"AJSONObject\" must be assigned.");
  IJSONObject& source = *AJSONObject;
  TRef<TQDMedicationItem> item = MakeRef<TQDMedicationItem>();
  item->SetName(source.GetMemberStringDef(key::Name, {}));
  item->SetStrength(source.GetMemberStringDef(key::Strength, {}));
  item->SetForm(source.GetMemberStringDef(key::Form, {}));
  item->SetInstructions(source.GetMemberStringDef(key::Instructions, {}));
  item->SetQuantity(source.GetMemberStringDef(key::Quantity, {}));
  item->SetFrequency(source.GetMemberStringDef(key::Frequency, {}));
  item->SetRepeats(static_cast<std::int32_t>(source.GetMemberIntegerDef(key::Repeats, 0)));
  item->SetRegulation24(source.GetMemberBooleanDef(key::Regulation24, false));
  item->SetRoute(source.GetMemberStringDef(key::Route, {}));
  // Unlike the restriction and authority types below, this conversion runs even when the member is
  // missing and then receives an empty text. ePrescriptionState is handled the same way.
  item->SetPrescriptionType(
      StrToPrescriptionType(source.GetMemberStringDef(key::PrescriptionType, {})));
  // Converted only when the member is present, so an object without it keeps the restriction type
  // the new item started with.
  if (const TRef<IJSONValue> restriction = source.GetMember(key::RestrictionType))
    item->SetRestrictionType(StrToRestrictionType(restriction->GetasString()));
  // A missing member keeps the item's initial authority type. A present one with an unknown text
  // raises EQDException out of FromJSON, and the partly filled item is released with its
  // reference.
  if (const TRef<IJSONValue> authority = source.GetMember(key::AuthorityType))
    item->SetAuthorityType(ItemStrToAuthorityType(authority->GetasString()));
  item->SetLongTermMedication(source.GetMemberBooleanDef(key::LongTermMedication, false));
  item->SetIndication(source.GetMemberStringDef(key::Indication, {}));
  item->SetAuthorisationReferenceNumber(
      source.GetMemberStringDef(key::AuthorisationReferenceNumber, {}));
  item->SetAuthorityFormNumber(source.GetMemberStringDef(key::AuthorityFormNumber, {}));
  item->SetAuthorityApprovalNumber(source.GetMemberStringDef(key::AuthorityApprovalNumber, {}));
  item->SetAuthorityIndication(source.GetMemberStringDef(key::AuthorityIndication, {}));
  item->SetStreamlinedAuthorityCode(source.GetMemberStringDef(key::StreamlinedAuthorityCode, {}));
  // The one flag here that falls back to true: an object that says nothing about substitution
  // allows it. Falling back to false would turn silence into a prohibition.
  item->SetAllowBrandSubstitution(source.GetMemberBooleanDef(key::AllowBrandSubstitution, true));
  item->SetRestricted(source.GetMemberBooleanDef(key::Restricted, false));
  item->SetInterval(source.GetMemberStringDef(key::Interval, {}));
  // The fallback is the same marker the writer compares against when it leaves out the end date,
  // so an item without an end date comes back without one.
  item->SetStartDate(source.GetMemberDateTimeDef(key::StartDate, kEmptyItemDate));
  item->SetEndDate(source.GetMemberDateTimeDef(key::EndDate, kEmptyItemDate));
  item->SetClosingTheGap(source.GetMemberBooleanDef(key::ClosingTheGap, false));
  item->SetDrugID(source.GetMemberStringDef(key::DrugID, {}));
  // The fallback is the item's current value, so a missing member leaves what the constructor set
  // instead of forcing 0. RepeatsInterval, IsPastMedication and ReceivedAuthorityPreviously follow
  // the same pattern, which keeps the defaults in one place, the item class.
  item->SetDrugSourceID(static_cast<std::int32_t>(
      source.GetMemberIntegerDef(key::DrugSourceID, item->GetDrugSourceID())));
  // The three dose and quantity flags are restored as written and not worked out again from the
  // pack, so they show the comparison as it stood when the object was made.
  item->SetUnusualOfficalDose(source.GetMemberBooleanDef(key::UnusualOfficialDose, false));
  item->SetLessThanOfficalQuantity(
      source.GetMemberBooleanDef(key::LessThanOfficialQuantity, false));
  item->SetMoreThanOfficalQuantity(
      source.GetMemberBooleanDef(key::MoreThanOfficialQuantity, false));
  item->SetRepeatsInterval(static_cast<std::int32_t>(
      source.GetMemberIntegerDef(key::RepeatsInterval, item->GetRepeatsInterval())));
  item->SetCTGAnnotation(source.GetMemberStringDef(key::CTGAnnotation, {}));
  item->SetIsPastMedication(
      source.GetMemberBooleanDef(key::IsPastMedication, item->GetIsPastMedication()));
  item->SetReceivedAuthorityPreviously(source.GetMemberBooleanDef(
      key::ReceivedAuthorityPreviously, item->GetReceivedAuthorityPreviously()));
  item->SetePrescriptionState(
      StrToPrescribingItemState(source.GetMemberStringDef(key::ePrescriptionState, {})));
  // Runs only when the member exists. GetasObject hands the nested object to TRxPack::FromJSON,
  // which makes a new pack for this item.
  if (const TRef<IJSONValue> pack = source.GetMember(key::Pack))
    item->SetPack(TRxPack::FromJSON(pack->GetasObject()));
  return item;
}

}  // namespace halyard
