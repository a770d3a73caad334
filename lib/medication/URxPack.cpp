/*
 * Holds a pack's stored state and moves it between JSON and fields. Reading marks the three-state
 * flags as not given, then passes the members through the setters, so the normalising ones apply
 * to JSON input too. Writing puts out the fields and then members worked out by the rule and name
 * methods, which the reader does not take back. Lists are made when a getter is first called,
 * while most of the writer checks the fields directly to avoid making them. The order of reading
 * matters around the identifier, because setting it stamps the lists held at that moment.
 */
#include "medication/URxPack.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "json/JSONExceptions.h"
#include "json/JSONParser.h"
#include "medication/URxPackList.h"

namespace halyard {

// Cuts the text at fixed positions: "20240315" gives 2024, 3 and 15. Characters after the eighth
// are not looked at.
TDateTime DateFromYYYYMMDD(const std::string& text) {
  // A short text leaves a part empty, which the strict conversion refuses.
  auto part = [&text](std::size_t from, std::size_t count) {
    // The size check is needed because substr throws out_of_range when the start lies past the
    // end; with it, the failure comes from the number conversion instead.
    return StrToInt(from < text.size() ? std::string_view(text).substr(from, count) : "");
  };
  const int year = part(0, 4);
  const int month = part(4, 2);
  const int day = part(6, 2);
  return EncodeDate(year, month, day);
}

// The item pointer is not owned, so it is just dropped. The fields are tested directly so that
// destruction makes no new lists. Generics, mappings and supplementary flags are released without
// being emptied.
TRxPack::~TRxPack() {
  FPrescribableItem = nullptr;
  // The lists a pack owns are emptied even when another holder still has them.
  if (FCMIList) FCMIList->Clear();
  if (FCompoundContents) FCompoundContents->Clear();
  if (FStreamlinedAuthorities) FStreamlinedAuthorities->Clear();
  if (FPoisonSchedule) FPoisonSchedule->Clear();
  if (FEquivalentPacks) FEquivalentPacks->Clear();
}

// ---- Normalising writers

void TRxPack::SetDescription(const std::string& value) {
  FDescription = ReplaceSubSupTags(Trim(value));
}

void TRxPack::SetComposition(const std::string& value) {
  FComposition = ReplaceSubSupTags(value);
}

void TRxPack::SetForm(const std::string& value) {
  FForm = Trim(value);
}

void TRxPack::SetFoodAdvice(const std::string& value) {
  // The whole text must match, so advice that merely contains the phrase is kept. The emptied
  // value is then left out by GetAsJSONObject.
  FFoodAdvice = SameText(value, "No PPPA Defined") ? std::string() : value;
}

// Runs in full even when the value is unchanged, and makes any of these five lists that do not
// exist yet. A list assigned afterwards is not stamped until the identifier is written again.
void TRxPack::SetID(const std::int32_t& value) {
  FID = value;
  GetStreamlinedAuthorities()->AssignSourceID(value);
  GetCompoundContents()->AssignSourceID(value);
  GetPoisonSchedule()->AssignSourceID(value);
  GetEquivalentPacks()->AssignSourceID(value);
  GetMappings()->AssignSourceID(value);
}

// ---- Lists made on first read

TRef<IRxCMIList> TRxPack::GetCMIList() {
  // The getters in this section store what they make, so later calls return the same list and
  // additions are kept. Assigning null makes the next read start a new one.
  if (!FCMIList) FCMIList = MakeRef<TRxCMIList>();
  return FCMIList;
}

TRef<IRxCompoundContents> TRxPack::GetCompoundContents() {
  if (!FCompoundContents) FCompoundContents = MakeRef<TRxCompoundContents>();
  return FCompoundContents;
}

TRef<IRxEquivalentPacks> TRxPack::GetEquivalentPacks() {
  if (!FEquivalentPacks) FEquivalentPacks = MakeRef<TRxEquivalentPacks>();
  return FEquivalentPacks;
}

void TRxPack::SetEquivalentPacks(const TRef<IRxEquivalentPacks>& value) {
  FEquivalentPacks = value;
}

TRef<IRxGenericList> TRxPack::GetGenerics() {
  if (!FGenerics) FGenerics = MakeRef<TRxGenericList>();
  return FGenerics;
}

TRef<IRxCodeMappings> TRxPack::GetMappings() {
  if (!FMappings) FMappings = MakeRef<TRxCodeMappings>();
  return FMappings;
}

TRef<IRxPoisonSchedule> TRxPack::GetPoisonSchedule() {
  if (!FPoisonSchedule) FPoisonSchedule = MakeRef<TRxPoisonSchedule>();
  return FPoisonSchedule;
}

TRef<IRxStreamlinedAuthorityList> TRxPack::GetStreamlinedAuthorities() {
  if (!FStreamlinedAuthorities) FStreamlinedAuthorities = MakeRef<TRxStreamlinedAuthorityList>();
  return FStreamlinedAuthorities;
}

TRef<IRxSupplementaryFlags> TRxPack::GetSupplementaryFlags() {
  if (!FSupplementaryFlags) FSupplementaryFlags = MakeRef<TRxSupplementaryFlags>();
  return FSupplementaryFlags;
}

// Builds a new list on each call, so adding to or clearing the result leaves the contents' own
// lists alone. Contents with 2, 0 and 1 ingredients give a list of 3.
TRef<IRxIngredients> TRxPack::GetAllIngredients() {
  TRef<IRxIngredients> result = MakeRef<TRxIngredients>();
  // Uses the field, not the getter, so asking for ingredients does not create a contents list. The
  // concrete class is needed for Items(), and a null here yields an empty result.
  TRef<TRxCompoundContents> contents = Supports<TRxCompoundContents>(FCompoundContents);
  if (!contents) return result;
  for (const TRef<IRxCompoundContentItem>& content : contents->Items()) {
    TRef<IRxIngredients> ingredients = content->GetIngredients();
    if (!ingredients || ingredients->GetCount() == 0) continue;
    result->Append(ingredients);
  }
  return result;
}

// ---- JSON

namespace {

// A three-state flag read from a JSON Boolean: "not given" first, then 1 or 0.
std::uint8_t RxFlagByte(const TRef<IJSONValue>& value) {
  return value->GetasBoolean() ? 1 : 0;
}

// Writes true for 1 and false for 0. The not-given value 254 writes nothing, so a flag missing on
// reading is missing again on writing. A pack built in code starts at 0 and therefore writes
// false.
void RxAddFlagIfGiven(const TRef<IJSONObject>& object, const char* name, std::uint8_t flag) {
  if (flag == 0 || flag == 1) object->Add(name, flag == 1);
}

// A null indication leaves the member out; one that exists gets its member even if it has little
// to say.
void RxAddIndication(const TRef<IJSONObject>& object, const char* name,
                     const TRef<IRxIndication>& indication) {
  if (indication) object->AddObject(name)->AddMembers(indication->GetAsJSONObject());
}

}  // namespace

// These macros rely on locals named JSONObject and pack and bring their own semicolon. When the
// member is not found the setter is not called, so the value set earlier stands.
#define RX_READ_INT(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) pack->Setter(RxInteger(value));
#define RX_READ_TEXT(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) pack->Setter(value->GetasString());
#define RX_READ_BOOL(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) pack->Setter(value->GetasBoolean());
// Ends at 1 or 0 when the member is there; otherwise the 254 assigned at the top of FromJSON
// remains.
#define RX_READ_FLAG(Name, Setter)                                          \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) {                \
    pack->Setter(kRxFlagNotGiven);                                          \
    pack->Setter(RxFlagByte(value));                                        \
  }
// The list that is read replaces the one the pack holds, including one that SetID has just made
// and stamped.
#define RX_READ_LIST(Name, ListClass, Setter) \
  if (TRef<IJSONArray> array = RxArrayIfArray(JSONObject, Name)) pack->Setter(ListClass::FromJSON(array));
#define RX_READ_INDICATION(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) \
    pack->Setter(TRxIndication::FromJSON(value->GetasObject()));

TRef<TRxPack> TRxPack::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<TRxPack> pack = MakeRef<TRxPack>();
  // The field defaults are 0, which the writer would put out as "No" or false. These six must
  // therefore be marked before any member is read, so that a missing member stays distinct from a
  // negative answer. The brand field has its own marker, 255.
  pack->FAllowBrandSubstitution = kRxBrandNotGiven;
  pack->FCausesDrowsiness = kRxFlagNotGiven;
  pack->FGlutenFree = kRxFlagNotGiven;
  pack->FIncludesDispFee = kRxFlagNotGiven;
  pack->FIncludesDangerousDrugFee = kRxFlagNotGiven;
  pack->FIncludesS3RecordableFee = kRxFlagNotGiven;

  // "Prescribable_ID" further down fills the same field, so when both are present the later one
  // wins.
  RX_READ_INT("PrescribableId", SetPrescribableID)
  RX_READ_INT("DrugSourceId", SetDrugSourceID)
  RX_READ_TEXT("ActiveAmount", SetActiveAmount)
  RX_READ_TEXT("ActiveUnits", SetActiveUnits)
  RX_READ_TEXT("Solvent", SetSolvent)
  if (RxMember(JSONObject, "AllowBrandSubstitution")) {
    // This member is text, not a Boolean. "yes" gives 1 and "NO" gives 0, while any other text
    // leaves 255 and is not written back.
    const std::string text = JSONObject->GetMemberString("AllowBrandSubstitution");
    if (SameText(text, "Yes"))
      pack->FAllowBrandSubstitution = 1;
    else if (SameText(text, "No"))
      pack->FAllowBrandSubstitution = 0;
  }
  RX_READ_INT("Amount", SetAmount)
  RX_READ_INDICATION("AuthorityIndication", SetAuthorityIndication)
  RX_READ_FLAG("CausesDrowsiness", SetCausesDrowsiness)
  RX_READ_LIST("CMIList", TRxCMIList, SetCMIList)
  RX_READ_LIST("Generics", TRxGenericList, SetGenerics)
  RX_READ_TEXT("Composition", SetComposition)
  RX_READ_LIST("Contents", TRxCompoundContents, SetCompoundContents)
  RX_READ_LIST("EquivalentPacks", TRxEquivalentPacks, SetEquivalentPacks)
  RX_READ_TEXT("Description", SetDescription)
  RX_READ_TEXT("DrugTypeCode", SetDrugTypeCode)
  if (TRef<IJSONValue> value = RxMember(JSONObject, "EffectiveDate"))
    pack->SetEffectiveDate(DateFromYYYYMMDD(value->GetasString()));
  // A missing date leaves 0.0. The writer puts both dates out regardless, so such a pack still
  // gets two date members.
  if (TRef<IJSONValue> value = RxMember(JSONObject, "NonEffectiveDate"))
    pack->SetNonEffectiveDate(DateFromYYYYMMDD(value->GetasString()));
  // "ID" is read in this run, after the contents and equivalent packs but before the mappings,
  // poison schedule and streamlined authorities. Those three, when present, replace the lists
  // SetID has stamped and keep what they carry. Moving "ID" below them would overwrite their
  // source identifiers with the pack's.
  RX_READ_TEXT("FoodAdvice", SetFoodAdvice)
  RX_READ_TEXT("Form", SetForm)
  RX_READ_TEXT("TermType", SetTermType)
  RX_READ_INT("DisplayOrder", SetDisplayOrder)
  RX_READ_FLAG("GlutenFree", SetGlutenFree)
  RX_READ_INT("ID", SetID)
  RX_READ_TEXT("AdditionalInformation", SetAdditionalInformation)
  RX_READ_LIST("Mappings", TRxCodeMappings, SetMappings)
  RX_READ_INT("MaximumQuantity", SetMaximumQuantity)
  RX_READ_INT("MaximumRepeats", SetMaximumRepeats)
  RX_READ_INT("MPP_ID", SetMPP_ID)
  RX_READ_BOOL("NotToBeBroken", SetNotToBeBroken)
  RX_READ_INT("NumberOfPacks", SetNumberOfPacks)
  RX_READ_INT("NumberRepeats", SetNumberRepeats)
  RX_READ_TEXT("PackUnitVolume", SetPackUnitVolume)
  RX_READ_TEXT("PackUnitVolUnits", SetPackUnitVolUnits)
  RX_READ_TEXT("PBSMedicinalProduct", SetPBSMedicinalProduct)
  RX_READ_TEXT("PerVolume", SetPerVolume)
  RX_READ_TEXT("PerVolUnits", SetPerVolUnits)
  RX_READ_LIST("PoisonSchedule", TRxPoisonSchedule, SetPoisonSchedule)
  RX_READ_INT("Prescribable_ID", SetPrescribableID)
  RX_READ_TEXT("PrescribingStatus", SetPrescribingStatus)
  RX_READ_INDICATION("RestrictedBenefitsIndication", SetRestrictedBenefitsIndication)
  RX_READ_INDICATION("S100Indication", SetS100Indication)
  RX_READ_TEXT("RestrictionFlag", SetRestrictionFlag)
  RX_READ_TEXT("RxInfo", SetRxInfo)
  RX_READ_BOOL("RxOnly", SetRxOnly)
  RX_READ_LIST("StreamlinedAuthorities", TRxStreamlinedAuthorityList, SetStreamlinedAuthorities)
  RX_READ_TEXT("UnitOfMeasure", SetUnitOfMeasure)
  RX_READ_INT("UnitsPerPack", SetUnitsPerPack)
  RX_READ_TEXT("PBSPrice", SetPBSPrice)
  RX_READ_TEXT("BrandPremiumPrice", SetBrandPremiumPrice)
  RX_READ_TEXT("SpecialContribution", SetSpecialContribution)
  RX_READ_TEXT("PrivatePrice", SetPrivatePrice)
  RX_READ_TEXT("TGP_PremiumPrice", SetTGP_PremiumPrice)
  RX_READ_FLAG("IncludesDispFee", SetIncludesDispFee)
  RX_READ_FLAG("IncludesDangerousDrugFee", SetIncludesDangerousDrugFee)
  RX_READ_FLAG("IncludesS3RecordableFee", SetIncludesS3RecordableFee)
  pack->SetIsShortTermMedication(false);
  RX_READ_BOOL("IsShortTermMedication", SetIsShortTermMedication)
  if (TRef<IJSONArray> array = RxArrayIfArray(JSONObject, "SupplementaryFlags")) {
    // The array takes precedence; the two plain members are not looked at when it is there.
    pack->SetSupplementaryFlags(TRxSupplementaryFlags::FromJSON(array));
  } else {
    // A pack stored with its one flag as two plain members.
    TRef<IRxSupplementaryFlag> flag = MakeRef<TRxSupplementaryFlag>();
    if (TRef<IJSONValue> value = RxMember(JSONObject, "SupplementaryFlagID"))
      flag->SetId(RxInteger(value));
    if (TRef<IJSONValue> value = RxMember(JSONObject, "SupplementaryFlagStringValue"))
      flag->SetStringValue(value->GetasString());
    // The flag is added whether or not the two members were found, so a pack with neither still
    // holds one flag with its class defaults. The getter supplies the list, as none has been
    // assigned yet.
    pack->GetSupplementaryFlags()->Add(flag);
  }
  RX_READ_TEXT("ManuCode", SetManuCode)
  // Written as "formPBSCode" for the server; a pack kept inside a prescription comes back
  // with that spelling, so it is read too when the other is absent.
  if (TRef<IJSONValue> value = RxMember(JSONObject, "FormPBSCode"))
    pack->SetFormPBSCode(value->GetasString());
  else if (TRef<IJSONValue> lower = RxMember(JSONObject, "formPBSCode"))
    pack->SetFormPBSCode(lower->GetasString());
  // DirectionsForUse, FormCode, MaximumQuantityPack, PackCode, ProdCode and Tag have no JSON
  // member in either direction, and the link to the prescribable item is still null.
  return pack;
}

#undef RX_READ_INT
#undef RX_READ_TEXT
#undef RX_READ_BOOL
#undef RX_READ_FLAG
#undef RX_READ_LIST
#undef RX_READ_INDICATION

TRef<TRxPack> TRxPack::FromJSON(const std::string& AValue) {
  TRef<IJSONValue> root = ParseJSONText(AValue);
  // The null check must come before the root is used; a root of another kind is left to the object
  // cast to refuse.
  if (!root) throw EJSONError("type mismatch - read object");
  return FromJSON(root->GetasObject());
}

// Not a pure read: the supplementary flag getter may create its list, so writing a pack falls
// under the same one-thread rule as changing it.
TRef<IJSONObject> TRxPack::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  // A generic lambda, since the lists have different types. The array is added after the check, so
  // a null or empty list leaves no member behind.
  auto list = [&object](const char* name, const auto& value) {
    if (value && value->GetCount() > 0) value->AssignToJSONArray(object->AddArray(name));
  };
  // The reverse of DateFromYYYYMMDD: 15 March 2024 becomes "20240315", and any time of day is
  // lost.
  auto date = [](TDateTime value) { return FormatDateTime("yyyymmdd", value); };

  // Left out when not positive, while "Prescribable_ID" below is written whatever the value, so
  // the identifier is still there for the reader.
  if (FPrescribableID > 0) RxAddInteger(object, "PrescribableId", FPrescribableID);
  RxAddInteger(object, "DrugSourceId", FDrugSourceID);
  RxAddTextIfNotBlank(object, "ActiveAmount", FActiveAmount);
  RxAddTextIfNotBlank(object, "ActiveUnits", FActiveUnits);
  RxAddTextIfNotBlank(object, "Solvent", FSolvent);
  // Two separate tests, so 255 writes neither. The explicit std::string keeps the value text: a
  // bare literal converts to bool ahead of std::string, unless Add also has an overload for
  // character pointers.
  if (FAllowBrandSubstitution == 1) object->Add("AllowBrandSubstitution", std::string("Yes"));
  if (FAllowBrandSubstitution == 0) object->Add("AllowBrandSubstitution", std::string("No"));
  RxAddInteger(object, "Amount", FAmount);
  RxAddIndication(object, "AuthorityIndication", FAuthorityIndication);
  RxAddFlagIfGiven(object, "CausesDrowsiness", FCausesDrowsiness);
  list("CMIList", FCMIList);
  list("Generics", FGenerics);
  object->Add("Composition", FComposition);
  list("Contents", FCompoundContents);
  list("EquivalentPacks", FEquivalentPacks);
  object->Add("Description", FDescription);
  RxAddTextIfNotBlank(object, "DrugTypeCode", FDrugTypeCode);
  object->Add("EffectiveDate", date(FEffectiveDate));
  object->Add("NonEffectiveDate", date(FNonEffectiveDate));
  RxAddTextIfNotBlank(object, "FoodAdvice", FFoodAdvice);
  RxAddTextIfNotBlank(object, "Form", FForm);
  RxAddTextIfNotBlank(object, "TermType", FTermType);
  RxAddInteger(object, "DisplayOrder", FDisplayOrder);
  RxAddFlagIfGiven(object, "GlutenFree", FGlutenFree);
  RxAddInteger(object, "ID", FID);
  RxAddTextIfNotBlank(object, "AdditionalInformation", FAdditionalInformation);
  list("Mappings", FMappings);
  // The limits differ on purpose of range: a quantity of 0 is left out, a maximum of 0 repeats is
  // written and -1 is not, and a NumberRepeats of 0 is left out.
  if (FMaximumQuantity > 0) RxAddInteger(object, "MaximumQuantity", FMaximumQuantity);
  if (FMaximumRepeats >= 0) RxAddInteger(object, "MaximumRepeats", FMaximumRepeats);
  if (FMPP_ID > 0) RxAddInteger(object, "MPP_ID", FMPP_ID);
  object->Add("NotToBeBroken", FNotToBeBroken);
  RxAddInteger(object, "NumberOfPacks", FNumberOfPacks);
  if (FNumberRepeats > 0) RxAddInteger(object, "NumberRepeats", FNumberRepeats);
  RxAddTextIfNotBlank(object, "PackUnitVolume", FPackUnitVolume);
  RxAddTextIfNotBlank(object, "PackUnitVolUnits", FPackUnitVolUnits);
  RxAddTextIfNotBlank(object, "PBSMedicinalProduct", FPBSMedicinalProduct);
  RxAddTextIfNotBlank(object, "PerVolume", FPerVolume);
  RxAddTextIfNotBlank(object, "PerVolUnits", FPerVolUnits);
  list("PoisonSchedule", FPoisonSchedule);
  RxAddInteger(object, "Prescribable_ID", FPrescribableID);
  RxAddTextIfNotBlank(object, "PrescribingStatus", FPrescribingStatus);
  RxAddIndication(object, "RestrictedBenefitsIndication", FRestrictedBenefitsIndication);
  RxAddTextIfNotBlank(object, "RestrictionFlag", FRestrictionFlag);
  RxAddTextIfNotBlank(object, "RxInfo", FRxInfo);
  object->Add("RxOnly", FRxOnly);
  RxAddIndication(object, "S100Indication", FS100Indication);
  list("StreamlinedAuthorities", FStreamlinedAuthorities);
  RxAddTextIfNotBlank(object, "UnitOfMeasure", FUnitOfMeasure);
  RxAddInteger(object, "UnitsPerPack", FUnitsPerPack);
  RxAddTextIfNotBlank(object, "PBSPrice", FPBSPrice);
  RxAddTextIfNotBlank(object, "BrandPremiumPrice", FBrandPremiumPrice);
  RxAddTextIfNotBlank(object, "SpecialContribution", FSpecialContribution);
  RxAddTextIfNotBlank(object, "PrivatePrice", FPrivatePrice);
  RxAddTextIfNotBlank(object, "TGP_PremiumPrice", FTGP_PremiumPrice);
  RxAddFlagIfGiven(object, "IncludesDispFee", FIncludesDispFee);
  RxAddFlagIfGiven(object, "IncludesDangerousDrugFee", FIncludesDangerousDrugFee);
  RxAddFlagIfGiven(object, "IncludesS3RecordableFee", FIncludesS3RecordableFee);
  object->Add("IsShortTermMedication", FIsShortTermMedication);
  // The first flag is also written as two plain members beside the full array. The cast to the
  // concrete class gives access to Item.
  TRef<TRxSupplementaryFlags> flags = Supports<TRxSupplementaryFlags>(GetSupplementaryFlags());
  if (flags && flags->GetCount() > 0) {
    if (TRef<IRxSupplementaryFlag> first = flags->Item(0)) {
      RxAddInteger(object, "SupplementaryFlagID", first->GetId());
      object->Add("SupplementaryFlagStringValue", first->GetStringValue());
    }
  }
  // Written even when empty, unlike the lists above. With the array present, the reader does not
  // fall back to the two plain members and add a flag of its own.
  GetSupplementaryFlags()->AssignToJSONArray(object->AddArray("SupplementaryFlags"));
  object->Add("ManuCode", FManuCode);
  // From here on several members are computed on each call from the pack's current state. Changing
  // them in the JSON has no effect on a pack read from it.
  object->AddObject("PrescriptionType")->AddMembers(PrescriptionTypeJSON());
  object->Add("LikelyDose", LikelyDose());
  // Worked out once so that the quantity and its enabled mark come from the same text.
  const std::string quantity = DefaultScriptQuantityExtended();
  object->Add("Quantity", quantity);
  int quantityNumber = 0;
  // True when the whole text is an integer: "30" gives true, "30 mL" gives false. The parsed
  // number itself is not used.
  object->Add("QuantityEnabled", TryStrToInt(quantity, quantityNumber));
  object->AddObject("PrintBrandNameOnScript")->AddMembers(PrintBrandNameOnScriptJSON());
  object->Add("formPBSCode", FFormPBSCode);
  // The array is converted to a plain JSON value reference so that the call selects the overload
  // of Add taking a value.
  object->Add("ControlledSubstance", TRef<IJSONValue>(ControlledSubstanceJSON()));
  return object;
}

// Rebuilds the whole object on each call, so the text reflects the fields as they are now.
std::string TRxPack::ToJSON() {
  return GetAsJSONObject()->GetasText();
}

}  // namespace halyard
