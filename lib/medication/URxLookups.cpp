/*
 * Reads the small lookup records of the catalogue from JSON objects, writes them back, and groups
 * them in lists that do the same with JSON arrays. A list's FromJSON passes each element to its
 * record's FromJSON, which stores values through the write accessors, so trimming and region
 * handling apply to JSON input as well. The code-mapping filters return new lists that share the
 * records and can be chained, as the AMT lookups do. The HTML methods return an empty string when
 * they have nothing to show.
 */
#include "medication/URxLookups.h"

#include <algorithm>

#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// The "<div><strong>label:&nbsp;</strong>text</div>" block of the catalogue's pages.
std::string RxHTMLBlock(const char* label, const std::string& text) {
  // Puts the label in even if the text is blank, so callers test the text first to avoid a heading
  // with nothing after it.
  return std::string("<div><strong>") + label + ":&nbsp;</strong>" + text + "</div>";
}

}  // namespace

// Members read only when present, each through its write accessor.
#define RX_READ_INT(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) record->Setter(RxInteger(value));
// Like its neighbours it needs locals named JSONObject and record. The value goes through the
// setter, so a setter that trims or derives state does so for JSON input too.
#define RX_READ_TEXT(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) record->Setter(value->GetasString());
#define RX_READ_FLAG(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) record->Setter(value->GetasBoolean());

// ---- Drug source

TRxDrugSource::TRxDrugSource(std::int32_t ID, const std::string& Description)
    : FDrugSource_Id(ID), FTitle(Description) {}

// The title travels under the JSON name "Description"; the reader and the writer below must keep
// using the same name.
TRef<IRxDrugSource> TRxDrugSource::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxDrugSource> record = MakeRef<TRxDrugSource>();
  RX_READ_INT("Id", SetDrugSource_Id)
  RX_READ_TEXT("Description", SetTitle)
  return record;
}

// Both members are written whatever their value, so an empty title goes out as an empty string.
TRef<IJSONObject> TRxDrugSource::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FDrugSource_Id);
  object->Add("Description", FTitle);
  return object;
}

// ---- Generic name

TRef<IRxGeneric> TRxGeneric::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxGeneric> record = MakeRef<TRxGeneric>();
  RX_READ_INT("Id", SetGeneric_Id)
  RX_READ_TEXT("Generic", SetGeneric)
  return record;
}

// The name is written even when blank, so each generic object carries both members.
TRef<IJSONObject> TRxGeneric::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FGeneric_Id);
  object->Add("Generic", FGeneric);
  return object;
}

// ---- Pregnancy category

TRxPregnancyCategory::TRxPregnancyCategory(std::int32_t ID, const std::string& PregnancyAdvice)
    : FDescription(PregnancyAdvice), FPregnancyCategory_ID(ID) {}

// A missing "Id" leaves the record's default identifier and raises nothing.
TRef<IRxPregnancyCategory> TRxPregnancyCategory::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxPregnancyCategory> record = MakeRef<TRxPregnancyCategory>();
  RX_READ_INT("Id", SetPregnancyCategory_ID)
  RX_READ_TEXT("Description", SetDescription)
  return record;
}

TRef<IJSONObject> TRxPregnancyCategory::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FPregnancyCategory_ID);
  object->Add("Description", FDescription);
  return object;
}

// A description of only blanks or control characters counts as none and gives no block at all.
std::string TRxPregnancyCategory::GetAsHTML() {
  if (RxIsBlank(FDescription)) return {};
  return RxHTMLBlock("Pregnancy category", FDescription);
}

// ---- Drug in sport

TRef<IRxSportData> TRxSportData::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxSportData> record = MakeRef<TRxSportData>();
  RX_READ_INT("Id", SetSport_ID)
  RX_READ_TEXT("Description", SetDescription)
  return record;
}

// The blank test is left to the list's ToString; here the description goes out as stored.
TRef<IJSONObject> TRxSportData::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FSport_ID);
  object->Add("Description", FDescription);
  return object;
}

// ---- Indication

TRef<IRxIndication> TRxIndication::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxIndication> record = MakeRef<TRxIndication>();
  RX_READ_INT("Id", SetIndications_ID)
  RX_READ_TEXT("Indication", SetIndication)
  RX_READ_TEXT("Note", SetNote)
  RX_READ_TEXT("AbrevIndication", SetAbrevIndication)
  return record;
}

// Blank texts are left out, and the reader then leaves those fields at their defaults.
TRef<IJSONObject> TRxIndication::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FIndications_ID);
  RxAddTextIfNotBlank(object, "Indication", FIndication);
  RxAddTextIfNotBlank(object, "Note", FNote);
  RxAddTextIfNotBlank(object, "AbrevIndication", FAbrevIndication);
  return object;
}

// The text setters of an indication trim, so values from JSON and from callers are stored alike,
// without outer blanks.
void TRxIndication::SetAbrevIndication(const std::string& value) {
  FAbrevIndication = Trim(value);
}
void TRxIndication::SetIndication(const std::string& value) {
  FIndication = Trim(value);
}
void TRxIndication::SetNote(const std::string& value) {
  FNote = Trim(value);
}

// ---- Consumer medicine information entry

TRxCMI::TRxCMI(std::int32_t ID, const std::string& Description, const std::string& CMIValue)
    : FCMIDescription(Description), FCMI_ID(ID), FCMI(CMIValue) {}

TRef<IRxCMI> TRxCMI::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxCMI> record = MakeRef<TRxCMI>();
  RX_READ_INT("Id", SetCMI_ID)
  RX_READ_TEXT("Description", SetCMIDescription)
  RX_READ_TEXT("CMI", SetCMI)
  return record;
}

// A blank CMI text is left out, so reading the object back does not call SetCMI and the loaded
// flag is not touched.
TRef<IJSONObject> TRxCMI::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FCMI_ID);
  object->Add("Description", FCMIDescription);
  RxAddTextIfNotBlank(object, "CMI", FCMI);
  return object;
}

// The loaded flag follows the text: setting blanks only marks the entry as not loaded. The text
// itself is kept untrimmed. New code should set the text through here, or the two drift apart.
void TRxCMI::SetCMI(const std::string& value) {
  FCMI = value;
  FLoaded = !RxIsBlank(value);
}

// ---- Supplementary flag

TRef<IRxSupplementaryFlag> TRxSupplementaryFlag::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxSupplementaryFlag> record = MakeRef<TRxSupplementaryFlag>();
  // Casting through an unsigned 32-bit type keeps just the low 32 bits, so a wider value such as
  // 4294967297 ends as 1.
  record->SetId(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(JSONObject->GetMemberIntegerDef("Id", 0))));
  // Each member of a flag may be absent; the defaults passed here stand in for it.
  record->SetName(JSONObject->GetMemberStringDef("Name", ""));
  record->SetStringValue(JSONObject->GetMemberStringDef("StringValue", ""));
  return record;
}

TRef<IJSONObject> TRxSupplementaryFlag::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FId);
  object->Add("Name", FName);
  object->Add("StringValue", FStringValue);
  return object;
}

// ---- Code mapping

TRxCodeMappingItem::TRxCodeMappingItem(std::int32_t SourceID, std::int32_t SourceType,
                                       const std::string& CodingType,
                                       const std::string& CodingSubType,
                                       const std::string& CodingValue)
    : FCodeSubType(CodingSubType),
      FCodeType(CodingType),
      FCodeValue(CodingValue),
      FSource_ID(SourceID),
      FSource_Type(SourceType) {}

// The source identifier and type are read as required members, and the code type and value without
// a default. Only the subtype and the AMT description may be left out. The code value is called
// "CodedValue" in JSON.
TRef<IRxCodeMappingItem> TRxCodeMappingItem::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxCodeMappingItem> record = MakeRef<TRxCodeMappingItem>();
  record->SetSource_ID(RxRequiredInteger(JSONObject, "SourceId"));
  record->SetSource_Type(RxRequiredInteger(JSONObject, "SourceType"));
  record->SetCodeType(JSONObject->GetMemberString("CodeType"));
  RX_READ_TEXT("CodeSubType", SetCodeSubType)
  record->SetCodeValue(JSONObject->GetMemberString("CodedValue"));
  record->SetAMTDescription(JSONObject->GetMemberStringDef("AMTDescription", ""));
  return record;
}

// Writes all members, even empty ones, because the reader asks for several of them without a
// default.
TRef<IJSONObject> TRxCodeMappingItem::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "SourceId", FSource_ID);
  RxAddInteger(object, "SourceType", FSource_Type);
  object->Add("CodeType", FCodeType);
  object->Add("CodeSubType", FCodeSubType);
  object->Add("CodedValue", FCodeValue);
  object->Add("AMTDescription", FAMTDescription);
  return object;
}

namespace {
// Splits at colons and keeps empty tokens inside the text, but a colon at the end opens no further
// token. "A:B:" gives "A" and "B", "A::B" gives "A", "" and "B", and an empty value gives no
// tokens.
std::vector<std::string> RxCodeTokens(const std::string& value) {
  std::vector<std::string> tokens;
  std::size_t start = 0;
  while (start < value.size()) {
    const std::size_t end = value.find(':', start);
    if (end == std::string::npos) {
      tokens.push_back(value.substr(start));
      break;
    }
    tokens.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}
}  // namespace

// Counts by the same splitting as GetToken, so valid indexes run from 0 to the count less one:
// "A:B" gives 2, "A:" gives 1.
int TRxCodeMappingItem::GetTokenCount() {
  return static_cast<int>(RxCodeTokens(FCodeValue).size());
}

// Without a colon, find returns npos and substr takes the whole value, so a plain code is its own
// first token.
std::string TRxCodeMappingItem::GetFirstToken() {
  return FCodeValue.substr(0, FCodeValue.find(':'));
}

// An index outside the tokens gives the same empty string as an empty token; compare with
// GetTokenCount to tell them apart. The negative test must come before the cast to an unsigned
// size.
std::string TRxCodeMappingItem::GetToken(int index) {
  const std::vector<std::string> tokens = RxCodeTokens(FCodeValue);
  if (index < 0 || index >= static_cast<int>(tokens.size())) return {};
  return tokens[static_cast<std::size_t>(index)];
}

// Compares the source, both code types and the value, with letter case counting, unlike the
// filters. AMTDescription is left out, so two mappings that differ only there are the same. A null
// item equals nothing.
bool TRxCodeMappingItem::SameValues(const TRef<IRxCodeMappingItem>& CompareItem) {
  if (!CompareItem) return false;
  return FCodeSubType == CompareItem->GetCodeSubType() &&
         FSource_ID == CompareItem->GetSource_ID() &&
         FSource_Type == CompareItem->GetSource_Type() && FCodeType == CompareItem->GetCodeType() &&
         FCodeValue == CompareItem->GetCodeValue();
}

// ---- Poison schedule entry

TRxPoisonScheduleItem::TRxPoisonScheduleItem(std::int32_t ScheduleIdentity,
                                             std::int32_t PackIdentity, TRxRegion RegionIdentity,
                                             const std::string& ScheduleInfo)
    : FID(ScheduleIdentity), FPackID(PackIdentity) {
  // Region and schedule go through the setters so that a constructed entry is stored as one read
  // from JSON.
  SetRegionCode(RegionIdentity);
  SetSchedule(ScheduleInfo);
}

TRef<IRxPoisonScheduleItem> TRxPoisonScheduleItem::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxPoisonScheduleItem> record = MakeRef<TRxPoisonScheduleItem>();
  RX_READ_INT("Id", SetID)
  RX_READ_INT("PackId", SetPackID)
  if (TRef<IJSONValue> code = RxMember(JSONObject, "RegionCode")) {
    // The code wins when both members are present; the name is looked at only when there is no
    // code. With neither, the record keeps its default region.
    record->SetRegionCode(RxRegionFromOrdinal(code->GetasInteger()));
  } else if (TRef<IJSONValue> name = RxMember(JSONObject, "RegionName")) {
    record->SetRegionCode(StrToRxRegion(name->GetasString()));
  }
  RX_READ_TEXT("Schedule", SetSchedule)
  return record;
}

// Both forms of the region are written from the one stored value, so they agree; reading back uses
// the code.
TRef<IJSONObject> TRxPoisonScheduleItem::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FID);
  RxAddInteger(object, "PackId", FPackID);
  RxAddInteger(object, "RegionCode", RxRegionOrdinal(FRegionCode));
  object->Add("RegionName", RxRegionNames(FRegionCode));
  object->Add("Schedule", FSchedule);
  return object;
}

// Trimming matters to IsSchedule8, which compares the whole text: " S8 " is stored as "S8" and
// matches.
void TRxPoisonScheduleItem::SetSchedule(const std::string& value) {
  FSchedule = Trim(value);
}

// Passing through the ordinal applies the same conversion as the JSON read, so a region is stored
// alike whichever way it arrives.
void TRxPoisonScheduleItem::SetRegionCode(const TRxRegion& value) {
  FRegionCode = RxRegionFromOrdinal(RxRegionOrdinal(value));
}

// ---- Streamlined authority

TRxStreamlinedAuthorityItem::TRxStreamlinedAuthorityItem(std::int32_t SAIdentity,
                                                         std::int32_t PackIdentity,
                                                         std::int32_t Misc,
                                                         const std::string& AuthCode,
                                                         const std::string& AuthIndication,
                                                         bool DateNeeded, bool TextNeeded)
    : FAuthorityCode(AuthCode),
      FDateRequired(DateNeeded),
      FID(SAIdentity),
      FIndication(AuthIndication),
      FMiscellaneous(Misc),
      FPack_ID(PackIdentity),
      FTextRequired(TextNeeded) {}

// The authority code is called "Authority" in JSON. Flags that are absent keep the record's
// defaults.
TRef<IRxStreamlinedAuthorityItem> TRxStreamlinedAuthorityItem::FromJSON(
    const TRef<IJSONObject>& JSONObject) {
  TRef<IRxStreamlinedAuthorityItem> record = MakeRef<TRxStreamlinedAuthorityItem>();
  RX_READ_INT("Id", SetID)
  RX_READ_TEXT("Authority", SetAuthorityCode)
  RX_READ_TEXT("Indication", SetIndication)
  RX_READ_INT("PackId", SetPack_ID)
  RX_READ_INT("Miscellaneous", SetMiscellaneous)
  RX_READ_FLAG("DateRequired", SetDateRequired)
  RX_READ_FLAG("TextRequired", SetTextRequired)
  return record;
}

// The identifiers and both flags are written in any case, so false is stated outright; only the
// two texts are dropped when blank.
TRef<IJSONObject> TRxStreamlinedAuthorityItem::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FID);
  RxAddTextIfNotBlank(object, "Authority", FAuthorityCode);
  RxAddTextIfNotBlank(object, "Indication", FIndication);
  RxAddInteger(object, "PackId", FPack_ID);
  RxAddInteger(object, "Miscellaneous", FMiscellaneous);
  object->Add("DateRequired", FDateRequired);
  object->Add("TextRequired", FTextRequired);
  return object;
}

// ---- Route

TRef<IRxRouteItem> TRxRouteItem::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxRouteItem> record = MakeRef<TRxRouteItem>();
  RX_READ_INT("CompoundContentId", SetCompoundContentID)
  RX_READ_TEXT("Description", SetRouteDescription)
  return record;
}

// The description is written even when blank, so a route keeps its place in the array with both
// members.
TRef<IJSONObject> TRxRouteItem::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "CompoundContentId", FCompoundContentID);
  object->Add("Description", FRouteDescription);
  return object;
}

// ---- Lists

TRef<IRxGenericList> TRxGenericList::FromJSON(const TRef<IJSONArray>& AnArray) {
  // With false, elements go through the value's object read, so a non-object raises the "type
  // mismatch" error and no list is returned.
  return ReadArray<TRxGenericList>(AnArray, false, &TRxGeneric::FromJSON);
}

// Leading blank names add no slash, but a blank one after a real name does: "A", "", "B" give
// "A//B". Names are trimmed before joining.
std::string TRxGenericList::ToString() {
  std::string text;
  for (const TRef<IRxGeneric>& generic : Items()) {
    if (!RxIsBlank(text)) text += "/";
    text += Trim(generic->GetGeneric());
  }
  return text;
}

std::string TRxGenericList::GetAsHTML() {
  const std::string text = ToString();
  return text.empty() ? std::string() : RxHTMLBlock("Generic", text);
}

TRef<IRxDrugsInSport> TRxDrugsInSport::FromJSON(const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxDrugsInSport>(AnArray, false, &TRxSportData::FromJSON);
}

// Blank descriptions are passed over together with their separator, so "A", "", "B" give "A; B".
// The flag marks the first text actually written, not the first entry.
std::string TRxDrugsInSport::ToString() {
  std::string text;
  bool first = true;
  for (const TRef<IRxSportData>& entry : Items()) {
    const std::string description = entry->GetDescription();
    if (RxIsBlank(description)) continue;
    if (!first) text += "; ";
    text += description;
    first = false;
  }
  return text;
}

// A list can hold entries and still have only blank descriptions, so the joined text is tested as
// well as the count.
std::string TRxDrugsInSport::GetAsHTML() {
  if (GetCount() == 0) return {};
  const std::string text = ToString();
  return RxIsBlank(text) ? std::string() : RxHTMLBlock("Sport", text);
}

TRef<IRxCMIList> TRxCMIList::FromJSON(const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxCMIList>(AnArray, false, &TRxCMI::FromJSON);
}

TRef<IRxSupplementaryFlags> TRxSupplementaryFlags::FromJSON(const TRef<IJSONArray>& AnArray) {
  // With true, each element is cast to the object interface, so a non-object raises the
  // interface-cast error instead of the type mismatch.
  return ReadArray<TRxSupplementaryFlags>(AnArray, true, &TRxSupplementaryFlag::FromJSON);
}

// Replaces the shared version, which copies members into a new object: here the flag's own JSON
// object goes into the array. That works because GetAsJSONObject builds a fresh object on every
// call, so no two arrays share one.
void TRxSupplementaryFlags::AssignToJSONArray(const TRef<IJSONArray>& A) {
  for (const TRef<IRxSupplementaryFlag>& flag : Items()) {
    TRef<IJSONValue> object = flag->GetAsJSONObject();
    A->Add(object);
  }
}

TRef<IRxCodeMappings> TRxCodeMappings::FromJSON(const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxCodeMappings>(AnArray, true, &TRxCodeMappingItem::FromJSON);
}

// Changes the records themselves, so lists made earlier by the filters show the new identifier
// too.
void TRxCodeMappings::AssignSourceID(std::int32_t ID) {
  for (const TRef<IRxCodeMappingItem>& mapping : Items()) mapping->SetSource_ID(ID);
}

// The first mapping that fits all four values wins, with letter case counting, unlike
// WithCodeType. An empty result means either no match or a match with an empty code.
std::string TRxCodeMappings::GetMappingValue(std::int32_t SourceID, std::int32_t SourceType,
                                             const std::string& CodingType,
                                             const std::string& CodingSubType) {
  for (const TRef<IRxCodeMappingItem>& mapping : Items())
    if (mapping->GetSource_ID() == SourceID && mapping->GetSource_Type() == SourceType &&
        mapping->GetCodeType() == CodingType && mapping->GetCodeSubType() == CodingSubType)
      return mapping->GetCodeValue();
  return {};
}

// Returns a new list in the same order with empty entries left out. The records are shared, so
// adding to the result leaves this list alone, but editing a record changes it in both.
template <class Match>
TRef<IRxCodeMappings> TRxCodeMappings::Filtered(Match match) {
  TRef<TRxCodeMappings> result = MakeRef<TRxCodeMappings>();
  for (const TRef<IRxCodeMappingItem>& mapping : Items())
    if (match(mapping)) result->Add(mapping);
  return result;
}

TRef<IRxCodeMappings> TRxCodeMappings::WithSourceID(std::int32_t SourceID) {
  // Capturing by reference is enough, since Filtered has finished with the lambda before this
  // method returns.
  return Filtered([&](const TRef<IRxCodeMappingItem>& m) { return m->GetSource_ID() == SourceID; });
}

TRef<IRxCodeMappings> TRxCodeMappings::WithSourceType(std::int32_t SourceType) {
  return Filtered(
      [&](const TRef<IRxCodeMappingItem>& m) { return m->GetSource_Type() == SourceType; });
}

// Both sides are put in upper case, so "pk" finds "PK". The wanted text is converted once, outside
// the loop.
TRef<IRxCodeMappings> TRxCodeMappings::WithCodeType(const std::string& CodeType) {
  const std::string wanted = UpperCase(CodeType);
  return Filtered(
      [&](const TRef<IRxCodeMappingItem>& m) { return UpperCase(m->GetCodeType()) == wanted; });
}

// An empty subtype is a value like any other here: it selects the mappings without a subtype, not
// all of them.
TRef<IRxCodeMappings> TRxCodeMappings::WithCodeSubType(const std::string& CodeSubType) {
  const std::string wanted = UpperCase(CodeSubType);
  return Filtered(
      [&](const TRef<IRxCodeMappingItem>& m) { return UpperCase(m->GetCodeSubType()) == wanted; });
}

// Looks only at the first place, so an empty entry there gives null even if records follow. The
// count test avoids the index error on an empty list.
TRef<IRxCodeMappingItem> TRxCodeMappings::FirstMapping() {
  if (GetCount() == 0) return nullptr;
  return Item(0);
}

// A mapping that SameValues finds already present is dropped, and the old record stays as it was,
// including its AMT description. Each call scans the list, so adding many costs time in proportion
// to the square of their number.
void TRxCodeMappings::AddUnique(const TRef<IRxCodeMappingItem>& MappingItem) {
  for (const TRef<IRxCodeMappingItem>& mapping : Items())
    if (mapping->SameValues(MappingItem)) return;
  Add(MappingItem);
}

// Narrows by type, then by subtype, both in any letter case; if several fit, the first in list
// order is taken.
TRef<IRxCodeMappingItem> TRxCodeMappings::FirstAMT(const std::string& CodeSubType) {
  TRef<IRxCodeMappings> selected = WithCodeType("AMT")->WithCodeSubType(CodeSubType);
  return selected->GetCount() > 0 ? selected->FirstMapping() : nullptr;
}

std::string TRxCodeMappings::GetAMTCode(const std::string& CodeSubType) {
  TRef<IRxCodeMappingItem> mapping = FirstAMT(CodeSubType);
  return mapping ? mapping->GetCodeValue() : std::string();
}

// An empty result can mean no AMT mapping of that subtype or one without a description.
std::string TRxCodeMappings::GetAMTDescription(const std::string& CodeSubType) {
  TRef<IRxCodeMappingItem> mapping = FirstAMT(CodeSubType);
  return mapping ? mapping->GetAMTDescription() : std::string();
}

TRef<IRxPoisonSchedule> TRxPoisonSchedule::FromJSON(const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxPoisonSchedule>(AnArray, false, &TRxPoisonScheduleItem::FromJSON);
}

// The source of a schedule entry is its pack, so the identifier is stored as PackID.
void TRxPoisonSchedule::AssignSourceID(std::int32_t ID) {
  for (const TRef<IRxPoisonScheduleItem>& entry : Items()) entry->SetPackID(ID);
}

// Entries are written one after the other, each ending in its own two hard spaces, so the last one
// has them too.
std::string TRxPoisonSchedule::GetAsHTML() {
  std::string html;
  for (const TRef<IRxPoisonScheduleItem>& entry : Items())
    html += "<strong>" + RxRegionEnumName(entry->GetRegionCode()) + ": </strong>" +
            entry->GetSchedule() + "&nbsp;&nbsp;";
  return html;
}

// Uses the same text conversion as "RegionName" in JSON, so a location is understood like a stored
// region name.
bool TRxPoisonSchedule::IsSchedule8(const std::string& location) {
  return IsSchedule8(StrToRxRegion(location));
}

// An entry for ANYWHERE applies to each location asked for. The reverse does not hold: asking for
// ANYWHERE finds only entries stored as ANYWHERE.
bool TRxPoisonSchedule::IsSchedule8(TRxRegion location) {
  for (const TRef<IRxPoisonScheduleItem>& entry : Items()) {
    const TRxRegion region = entry->GetRegionCode();
    // SameText ignores letter case, so "s8" counts, but the whole text must match: "S8 extra" does
    // not.
    if (SameText(entry->GetSchedule(), "S8") &&
        (region == location || region == TRxRegion::ANYWHERE))
      return true;
  }
  return false;
}

TRef<IRxStreamlinedAuthorityList> TRxStreamlinedAuthorityList::FromJSON(
    const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxStreamlinedAuthorityList>(AnArray, false,
                                                &TRxStreamlinedAuthorityItem::FromJSON);
}

void TRxStreamlinedAuthorityList::AssignSourceID(std::int32_t ID) {
  for (const TRef<IRxStreamlinedAuthorityItem>& entry : Items()) entry->SetPack_ID(ID);
}

// The "Authority" member is absent, not an empty array, when the list has no entries.
std::string TRxStreamlinedAuthorityList::ToJSON() {
  TRef<IJSONObject> object = RxNewObject();
  object->Add("Title", "StreamlinedAuthorities");
  if (GetCount() > 0) AssignToJSONArray(object->AddArray("Authority"));
  return object->GetasText();
}

// Sorts by authority code while empty entries stay where they are: codes "C", empty, "A" become
// "A", empty, "C", with places 0 and 2 remembered.
void TRxStreamlinedAuthorityList::Sort() {
  Rearrange([](std::vector<TRef<IInterface>>& entries) {
    // The records, in order, with the places they hold; empty entries keep theirs.
    std::vector<std::size_t> places;
    std::vector<TRef<IRxStreamlinedAuthorityItem>> records;
    for (std::size_t index = 0; index < entries.size(); ++index) {
      TRef<IRxStreamlinedAuthorityItem> record =
          Supports<IRxStreamlinedAuthorityItem>(entries[index]);
      // The entry is tested before the record, so an empty place is skipped while an entry of
      // another kind raises. That happens before anything is written back, leaving the order
      // unchanged.
      if (!entries[index]) continue;
      if (!record) RxRaiseCastError();
      places.push_back(index);
      records.push_back(record);
    }
    // A stable sort by character codes: what the pairwise exchange of neighbours gives.
    std::stable_sort(
        records.begin(), records.end(),
        [](const TRef<IRxStreamlinedAuthorityItem>& a, const TRef<IRxStreamlinedAuthorityItem>& b) {
          // Codes compare as text, not as numbers, so "1000" comes before "999". Equal codes keep
          // their earlier order.
          return a->GetAuthorityCode() < b->GetAuthorityCode();
        });
    // Both vectors were filled together, so the smallest code goes into the first occupied place,
    // the next into the second, and so on.
    for (std::size_t i = 0; i < places.size(); ++i) entries[places[i]] = records[i];
  });
}

TRef<IRxRouteList> TRxRouteList::FromJSON(const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxRouteList>(AnArray, false, &TRxRouteItem::FromJSON);
}

// Routes belong to a compound content, so the identifier goes into CompoundContentID.
void TRxRouteList::AssignSourceID(std::int32_t ID) {
  for (const TRef<IRxRouteItem>& route : Items()) route->SetCompoundContentID(ID);
}

// A blank description after the first text still adds its separator, unlike in the sport list:
// "Oral" and "" give "Oral; ".
std::string TRxRouteList::AsString() {
  std::string text;
  for (const TRef<IRxRouteItem>& route : Items()) {
    if (!text.empty()) text += "; ";
    text += Trim(route->GetRouteDescription());
  }
  return text;
}

}  // namespace halyard

#undef RX_READ_INT
#undef RX_READ_TEXT
#undef RX_READ_FLAG
