/*
 * Reads pack components and their ingredients from JSON, writes them back, and builds the name and
 * strength texts from the ingredient fields. Reading runs from the component list through each
 * component's nested arrays down to the ingredients; writing takes the same path through
 * GetAsJSONObject. The list texts join what each ingredient returns, and the strength in them
 * comes from GetStrength. Nested lists are created on first access, so the JSON writers test the
 * fields themselves and do not create lists by looking.
 */
#include "medication/URxIngredients.h"

#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

// Both macros need locals named JSONObject and record. An absent member leaves the record's
// default in place, while a JSON null counts as present and reaches the read.
#define RX_READ_INT(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) record->Setter(RxInteger(value));
#define RX_READ_TEXT(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) record->Setter(value->GetasString());

// ---- Ingredient

TRxIngredientItem::~TRxIngredientItem() {
  // Empties the list itself, not just this reference, so anyone else still holding these mappings
  // sees them go.
  if (FMappings) FMappings->Clear();
}

// Absent members keep their defaults, but a "Mappings" member that is present must be an array, or
// RxArray raises and no record is returned.
TRef<IRxIngredientItem> TRxIngredientItem::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxIngredientItem> record = MakeRef<TRxIngredientItem>();
  RX_READ_INT("Id", SetIngredient_ID)
  RX_READ_INT("CompoundContentId", SetCompoundContentID)
  RX_READ_INT("ActiveCompositionSort", SetActiveCompositionSort)
  RX_READ_TEXT("AdditionalInformation", SetAdditionalInformation)
  RX_READ_TEXT("Description", SetDescription)
  RX_READ_TEXT("Generic", SetGeneric)
  RX_READ_INT("GenericCode", SetGenericCode)
  RX_READ_TEXT("MaximumStrength", SetMaximumStrength)
  RX_READ_TEXT("NominalStrength", SetNominalStrength)
  RX_READ_TEXT("PerVolume", SetPerVolume)
  RX_READ_TEXT("PerVolumeUnitCode", SetPerVolumeUnitCode)
  RX_READ_TEXT("StrengthQualifier", SetStrengthQualifier)
  RX_READ_TEXT("StrengthUnitCode", SetStrengthUnitCode)
  if (TRef<IJSONValue> value = RxMember(JSONObject, "Mappings"))
    record->SetMappings(TRxCodeMappings::FromJSON(RxArray(value)));
  return record;
}

TRef<IJSONObject> TRxIngredientItem::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FIngredient_ID);
  RxAddInteger(object, "CompoundContentId", FCompoundContentID);
  RxAddInteger(object, "ActiveCompositionSort", FActiveCompositionSort);
  RxAddTextIfNotBlank(object, "AdditionalInformation", FAdditionalInformation);
  // Written even when blank, unlike the other texts here, so the member is there in every
  // ingredient object.
  object->Add("Description", FDescription);
  RxAddTextIfNotBlank(object, "Generic", FGeneric);
  RxAddInteger(object, "GenericCode", FGenericCode);
  RxAddTextIfNotBlank(object, "MaximumStrength", FMaximumStrength);
  RxAddTextIfNotBlank(object, "NominalStrength", FNominalStrength);
  RxAddTextIfNotBlank(object, "PerVolume", FPerVolume);
  RxAddTextIfNotBlank(object, "PerVolumeUnitCode", FPerVolumeUnitCode);
  RxAddTextIfNotBlank(object, "StrengthQualifier", FStrengthQualifier);
  RxAddTextIfNotBlank(object, "StrengthUnitCode", FStrengthUnitCode);
  // The field is tested instead of calling GetMappings, which would create a list; an empty list
  // gives no member.
  if (FMappings && FMappings->GetCount() > 0)
    FMappings->AssignToJSONArray(object->AddArray("Mappings"));
  return object;
}

// Hands out the stored list, so what a caller adds stays with the record. After
// SetMappings(nullptr) the next call starts a new one.
TRef<IRxCodeMappings> TRxIngredientItem::GetMappings() {
  if (!FMappings) FMappings = MakeRef<TRxCodeMappings>();
  return FMappings;
}

// Nominal "500", unit "mg", volume "5" and volume unit "mL" give "500 mg/5 mL". A volume of "1"
// drops the number but keeps the space before the unit: "500 mg/ mL".
std::string TRxIngredientItem::GetStrength() {
  std::string strength;
  const std::string nominal = Trim(FNominalStrength);
  if (nominal.empty()) {
    const std::string maximum = Trim(FMaximumStrength);
    if (!maximum.empty()) strength = maximum;
  } else {
    strength = nominal;
  }
  if (!strength.empty()) strength += " " + FStrengthUnitCode;
  const std::string perVolume = Trim(FPerVolume);
  if (!perVolume.empty()) {
    // With no amount there is nothing to divide, so the slash is left out and volume "5" with "mL"
    // gives "5 mL".
    if (!Trim(strength).empty()) strength += "/";
    if (perVolume != "1") strength += perVolume;
    strength += " " + Trim(FPerVolumeUnitCode);
  }
  // Tags are replaced last so that markup in the units is converted as well as that in the
  // amounts.
  return ReplaceSubSupTags(strength);
}

// Name and strength are compared after both had their tags replaced, so the same text matches.
// "Paracetamol 500 mg" with strength "500 mg" stays as it is; "Paracetamol" becomes "Paracetamol
// 500 mg". The search is case-sensitive.
std::string TRxIngredientItem::GetDisplayName() {
  const std::string name = ReplaceSubSupTags(FGeneric);
  const std::string strength = GetStrength();
  if (!strength.empty() && name.find(strength) == std::string::npos) return name + " " + strength;
  return name;
}

std::string TRxIngredientItem::GetDisplayNameWithoutStrengthForm() {
  return ReplaceSubSupTags(FGeneric);
}

// Uses the stored name with its markup and adds the strength even if the name holds it, unlike
// GetDisplayName. Trim removes the joining space when either part is empty.
std::string TRxIngredientItem::GetAsString() {
  return Trim(FGeneric + " " + GetStrength());
}

// The filter takes "PK" in any letter case and returns a separate list, so the stored mappings are
// not changed by the count.
std::string TRxIngredientItem::GetSourcePrimaryKey() {
  TRef<IRxCodeMappings> keys = GetMappings()->WithCodeType("PK");
  if (keys->GetCount() != 1) return {};
  TRef<IRxCodeMappingItem> key = keys->FirstMapping();
  return key ? key->GetCodeValue() : std::string();
}

// ---- Ingredient list

TRef<IRxIngredients> TRxIngredients::FromJSON(const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxIngredients>(AnArray, false, &TRxIngredientItem::FromJSON);
}

// The records are changed in place, so other lists that share them through Append or WithGeneric
// see the new identifier too.
void TRxIngredients::AssignSourceID(std::int32_t ID) {
  for (const TRef<IRxIngredientItem>& ingredient : Items()) ingredient->SetCompoundContentID(ID);
}

void TRxIngredients::Append(const TRef<IRxIngredients>& Ingredients) {
  if (!Ingredients) return;
  // The count is taken once, so appending a list to itself ends.
  const int count = Ingredients->GetCount();
  for (int index = 0; index < count; ++index)
    if (TRef<IRxIngredientItem> ingredient = Ingredients->GetIngredient(index)) Add(ingredient);
}

namespace {
// Folds only the letters A to Z ('A' is 65, plus 32 is 97, 'a'); other bytes must be equal.
// Nothing is trimmed, so a trailing space prevents a match. The length test comes first and keeps
// b[i] in range.
bool RxSameGeneric(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}
}  // namespace

// The new list holds the same records, not copies, so editing one through the result edits it
// here.
TRef<IRxIngredients> TRxIngredients::WithGeneric(const std::string& GenericName) {
  TRef<TRxIngredients> result = MakeRef<TRxIngredients>();
  for (const TRef<IRxIngredientItem>& ingredient : Items())
    if (RxSameGeneric(ingredient->GetGeneric(), GenericName)) result->Add(ingredient);
  return result;
}

bool TRxIngredients::ContainsGeneric(const std::string& GenericName) {
  for (const TRef<IRxIngredientItem>& ingredient : Items())
    if (RxSameGeneric(ingredient->GetGeneric(), GenericName)) return true;
  return false;
}

// The slash depends on the text so far, not on the position: "", "A", "", "B" give "A//B". The
// template is defined in this file, so its callers must be here too.
template <class Text>
std::string TRxIngredients::Joined(Text text) {
  std::string joined;
  for (const TRef<IRxIngredientItem>& ingredient : Items()) {
    if (!joined.empty()) joined += "/";
    joined += text(ingredient);
  }
  return joined;
}

std::string TRxIngredients::AsString() {
  return Joined([](const TRef<IRxIngredientItem>& i) { return i->GetAsString(); });
}

std::string TRxIngredients::GetDescription() {
  return Joined([](const TRef<IRxIngredientItem>& i) { return i->GetDisplayName(); });
}

// Strengths of "500 mg" and "30 mg" give "500 mg/30 mg", in list order.
std::string TRxIngredients::GetStrengthMultiple() {
  return Joined([](const TRef<IRxIngredientItem>& i) { return i->GetDisplayOnlyStrength(); });
}

std::string TRxIngredients::GetDescriptionWithoutStrengthForm() {
  return Joined(
      [](const TRef<IRxIngredientItem>& i) { return i->GetDisplayNameWithoutStrengthForm(); });
}

// Gives for example "Ingredients:", return, "Paracetamol 500 mg", return, "Codeine 30 mg". The
// name keeps its markup here, so the strength is looked for in the stored text.
std::string TRxIngredients::GetAsTextHint() {
  if (GetCount() == 0) return {};
  std::string hint = "Ingredients:";
  for (const TRef<IRxIngredientItem>& ingredient : Items()) {
    const std::string generic = ingredient->GetGeneric();
    const std::string strength = ingredient->GetStrength();
    hint += "\r" + generic;
    if (!strength.empty() && generic.find(strength) == std::string::npos) hint += " " + strength;
  }
  return hint;
}

namespace {
// Wipes the caller's list and sets it to sorted with repeats ignored before the first Add; the
// settings stay on afterwards.
void RxPrepareNames(TStringList& names) {
  names.Clear();
  names.SetSorted(true);
  names.SetDuplicates(dupIgnore);
}
}  // namespace

void TRxIngredients::GetGenericNames(TStringList& Names) {
  RxPrepareNames(Names);
  for (const TRef<IRxIngredientItem>& ingredient : Items())
    if (!RxIsBlank(ingredient->GetGeneric())) Names.Add(ingredient->GetGeneric());
}

// One generic in two strengths gives two entries. GetAsString has already trimmed the text, so a
// test for empty is enough.
void TRxIngredients::GetGenericCompositionNames(TStringList& Names) {
  RxPrepareNames(Names);
  for (const TRef<IRxIngredientItem>& ingredient : Items()) {
    const std::string text = ingredient->GetAsString();
    if (!text.empty()) Names.Add(text);
  }
}

// Only clears the caller's list and leaves its sorting and duplicate settings alone. Codes are
// added ingredient by ingredient, and an ingredient with a blank generic name contributes none.
void TRxIngredients::GetSNOMEDCTCodes(TStringList& SCTCodes) {
  SCTCodes.Clear();
  for (const TRef<IRxIngredientItem>& ingredient : Items()) {
    if (RxIsBlank(ingredient->GetGeneric())) continue;
    TRef<IRxCodeMappings> selected = ingredient->GetMappings()->WithCodeType("SNOMED-CT");
    const int count = selected->GetCount();
    for (int index = 0; index < count; ++index)
      if (TRef<IRxCodeMappingItem> code = Supports<IRxCodeMappingItem>(selected->Get(index)))
        SCTCodes.Add(code->GetCodeValue());
  }
}

// The range test keeps Get from raising its index error; null therefore means either a bad index
// or an empty entry.
TRef<IRxIngredientItem> TRxIngredients::GetIngredient(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return Item(index);
}

// ---- Compound content

TRxCompoundContentItem::~TRxCompoundContentItem() {
  // The pack is a plain pointer that is not owned, so it is only dropped. The lists below are
  // emptied, which also shows to others holding them.
  FPack = nullptr;
  if (FMappings) FMappings->Clear();
  if (FRoutes) FRoutes->Clear();
  if (FIngredients) FIngredients->Clear();
}

TRef<IRxCompoundContentItem> TRxCompoundContentItem::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxCompoundContentItem> record = MakeRef<TRxCompoundContentItem>();
  RX_READ_INT("Id", SetID)
  RX_READ_INT("PackId", SetPack_ID)
  RX_READ_TEXT("ItemName", SetItemName)
  RX_READ_TEXT("ItemQuantity", SetItemQuantity)
  RX_READ_TEXT("ItemQuantityUnit", SetItemQuantityUnit)
  RX_READ_INT("ItemsPerSubPackage", SetItemsPerSubPackage)
  RX_READ_INT("SubPackagePerPack", SetSubPackagePerPack)
  RX_READ_INT("ItemsPerPack", SetItemsPerPack)
  RX_READ_INT("GDDBFormId", SetGDDBFormID)
  // The arrays are read only when they are arrays; anything else is passed over.
  if (TRef<IJSONArray> mappings = RxArrayIfArray(JSONObject, "Mappings"))
    record->SetMappings(TRxCodeMappings::FromJSON(mappings));
  // This list replaces the one SetID reached above, so these ingredients keep the
  // CompoundContentId from their own JSON.
  if (TRef<IJSONArray> ingredients = RxArrayIfArray(JSONObject, "Ingredients"))
    record->SetIngredients(TRxIngredients::FromJSON(ingredients));
  if (TRef<IJSONArray> routes = RxArrayIfArray(JSONObject, "Routes"))
    record->SetRoutes(TRxRouteList::FromJSON(routes));
  return record;
}

// ItemCode and the owning pack are not part of the JSON form.
TRef<IJSONObject> TRxCompoundContentItem::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FID);
  RxAddInteger(object, "PackId", FPack_ID);
  object->Add("ItemName", FItemName);
  RxAddTextIfNotBlank(object, "ItemQuantity", FItemQuantity);
  RxAddTextIfNotBlank(object, "ItemQuantityUnit", FItemQuantityUnit);
  // Counts of zero or less are left out, and an absent count reads back as the default 0.
  if (FItemsPerSubPackage > 0) RxAddInteger(object, "ItemsPerSubPackage", FItemsPerSubPackage);
  if (FSubPackagePerPack > 0) RxAddInteger(object, "SubPackagePerPack", FSubPackagePerPack);
  if (FItemsPerPack > 0) RxAddInteger(object, "ItemsPerPack", FItemsPerPack);
  RxAddInteger(object, "GDDBFormId", FGDDBFormID);
  if (FMappings && FMappings->GetCount() > 0)
    FMappings->AssignToJSONArray(object->AddArray("Mappings"));
  if (FIngredients && FIngredients->GetCount() > 0)
    FIngredients->AssignToJSONArray(object->AddArray("Ingredients"));
  if (FRoutes && FRoutes->GetCount() > 0) FRoutes->AssignToJSONArray(object->AddArray("Routes"));
  return object;
}

// Reaches only the ingredients held at this moment; ones added or set later need AssignSourceID
// again. GetIngredients creates the list if there is none.
void TRxCompoundContentItem::SetID(const std::int32_t& value) {
  FID = value;
  GetIngredients()->AssignSourceID(value);
}

TRef<IRxIngredients> TRxCompoundContentItem::GetIngredients() {
  if (!FIngredients) FIngredients = MakeRef<TRxIngredients>();
  return FIngredients;
}

TRef<IRxCodeMappings> TRxCompoundContentItem::GetMappings() {
  if (!FMappings) FMappings = MakeRef<TRxCodeMappings>();
  return FMappings;
}

TRef<IRxRouteList> TRxCompoundContentItem::GetRoutes() {
  if (!FRoutes) FRoutes = MakeRef<TRxRouteList>();
  return FRoutes;
}

// ---- Compound-content list

TRef<IRxCompoundContents> TRxCompoundContents::FromJSON(const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxCompoundContents>(AnArray, false, &TRxCompoundContentItem::FromJSON);
}

TRef<IRxCompoundContentItem> TRxCompoundContents::GetCompoundContentItem(int index) {
  // Get raises the list's index error outside the list.
  TRef<IInterface> entry = Get(index);
  // An entry of another kind comes back as null here, where Item would raise the cast error.
  return Supports<IRxCompoundContentItem>(entry);
}

// The count is tested first because AddArray already puts the member into the object.
std::string TRxCompoundContents::ToJSON() {
  TRef<IJSONObject> object = RxNewObject();
  object->Add("Title", "PackCompounds");
  if (GetCount() > 0) AssignToJSONArray(object->AddArray("CompoundContents"));
  return object->GetasText();
}

}  // namespace halyard

#undef RX_READ_INT
#undef RX_READ_TEXT
