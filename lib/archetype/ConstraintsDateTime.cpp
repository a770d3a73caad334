/*
 * Loads, saves and prints constraints on dates, times and durations as plain text, never parsing a
 * value into a real date. One class holds a single mask and another a pair of bounds; their
 * subclasses supply the match type and the stored names. A load looks up its own element or object
 * first and leaves the fields alone when there is none, and a save creates that element and fills
 * it. In ADL output a date or date-time mask becomes a fixed pattern chosen by its letter count,
 * while other masks and range bounds are printed as held.
 */
#include "archetype/ConstraintsDateTime.h"

#include "XML/XMLLite.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

// The number of mask characters that name a part of the value.
int MaskLetters(const std::string& mask) {
  int count = 0;
  // Upper-casing first makes a lower-case x drop out too. "yyyy-MM-XX" counts 6 and
  // "yyyy-MM-ddTHH:mm:ss" counts 17, as the T and the colons are counted.
  for (char ch : UpperCase(Trim(mask)))
    if (ch != ' ' && ch != '-' && ch != 'X') ++count;
  return count;
}

// A null name yields empty text instead of being passed on to the lookup.
std::string TrimmedOrEmpty(const TXMLNode* element, const char* name) {
  return name ? ConstraintChildText(element, name) : std::string();
}

// The first name whose member is present, the second otherwise; "" without either.
std::string MemberWithFallback(const TRef<IJSONObject>& object, const char* name,
                               const char* fallback) {
  // Presence decides, not content: a member that is there but empty still wins over the fallback.
  if (object->GetMember(name) || !fallback) return Trim(object->GetMemberStringDef(name, ""));
  return Trim(object->GetMemberStringDef(fallback, ""));
}

// Entries follow the field order of TRangeNames: XML names, XML alternatives, JSON names, JSON
// alternatives. The range objects keep a reference to their table, so a table must outlive them,
// as these namespace-scope constants do.
constexpr TRangeNames kDateRangeNames = {"rangeLowDate", "rangeHighDate", nullptr, nullptr,
                                         "rangeLowDate", "rangeHighDate", nullptr, nullptr};
constexpr TRangeNames kDateTimeRangeNames = {"rangeLowDateTime", "rangeHighDateTime", nullptr,
                                             nullptr, "rangeLowDateTime", "rangeHighDateTime",
                                             nullptr, nullptr};
// XML and JSON mirror each other here: XML writes the Date names and also accepts the Time names,
// and JSON does the reverse.
constexpr TRangeNames kTimeRangeNames = {"rangeLowDate",  "rangeHighDate", "rangeLowTime",
                                         "rangeHighTime", "rangeLowTime",  "rangeHighTime",
                                         "rangeLowDate",  "rangeHighDate"};
// Only JSON has alternative names for durations.
constexpr TRangeNames kDurationRangeNames = {"rangeLowDuration", "rangeHighDuration", nullptr,
                                             nullptr, "rangeLowDuration", "rangeHighDuration",
                                             "durationLowDate", "durationHighDate"};

}  // namespace

std::string ADLDatePattern(const std::string& mask) {
  const int letters = MaskLetters(mask);
  // The backslash in ?\? keeps the two question marks and the hyphen from forming a trigraph,
  // which older language modes replace with a tilde.
  if (Trim(mask).empty() || letters == 4) return "yyyy-?\?-??";
  if (letters >= 8) return "yyyy-MM-dd";
  return "yyyy-MM-??";
}

std::string ADLDateTimePattern(const std::string& mask) {
  // The blank mask has to be handled before the count, because a count of 0 selects the full
  // pattern below.
  if (Trim(mask).empty()) return "yyyy-MM-ddT??:??:XX";
  const int letters = MaskLetters(mask);
  if (letters == 0 || letters >= 13) return "yyyy-MM-ddThh:mm:ss";
  // The limits are tested in rising order, so each line covers just the counts above the previous
  // one: "yyyyMMddHH" has 10 letters and requires the hour, while 11 or 12 fall through to the
  // minutes.
  if (letters <= 4) return "yyyy-?\?-??T??:??:XX";
  if (letters <= 6) return "yyyy-MM-??T??:??:XX";
  if (letters <= 8) return "yyyy-MM-ddT??:??:XX";
  if (letters <= 10) return "yyyy-MM-ddThh:??:XX";
  return "yyyy-MM-ddThh:mm:XX";
}

// ---------------------------------------------------------------------------------------------
// TDateMaskData

TDateMaskData::TDateMaskData(IArchetypeCollection* container, TArchetype* archetype,
                             TcADLMatchType row, const char* childName)
    : TDateTimeGroupData(container, archetype, row), FChildName(childName) {}

void TDateMaskData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  FMask = ConstraintChildText(element, FChildName);
}

void TDateMaskData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  AddConstraintChild(element, FChildName, FMask);
}

// A missing member clears the mask, since the default is empty text.
void TDateMaskData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  FMask = Trim(own->GetMemberStringDef(FChildName, ""));
}

void TDateMaskData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add(FChildName, FMask);
}

void TDateMaskData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  Indent(buffer, indentLevel);
  buffer.AddLine("value matches {" + ADLConstraint() + "}");
}

void TTimeData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  // The inner child wins as soon as it exists, even if it is empty. The outer one is reached only
  // when the "time" element itself is present, and saving puts the text inside.
  SetMask(element->NodeByName("timePrecision") ? ConstraintChildText(element, "timePrecision")
                                               : ConstraintChildText(node, "timePrecision"));
}

void TDurationData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  // GetMemberString takes no default, unlike the call in the inherited version, which would accept
  // a missing member as empty. The mask is private to the base, hence SetMask.
  SetMask(Trim(own->GetMemberString("matchData")));
}

// ---------------------------------------------------------------------------------------------
// TDateRangeGroupData

TDateRangeGroupData::TDateRangeGroupData(IArchetypeCollection* container, TArchetype* archetype,
                                         TcADLMatchType row, const TRangeNames& names)
    : TDateTimeGroupData(container, archetype, row), FNames(names) {}

void TDateRangeGroupData::LoadFromXML(TXMLNode* node) {
  const TXMLNode* element = OwnElement(node);
  if (!element) return;
  ReadHL7DataTypes(element);
  // One decision covers both bounds: if either main name is present, both are read by the main
  // names and the alternatives are ignored. Without alternatives the main names are used in any
  // case.
  const bool written =
      element->NodeByName(FNames.XMLLow) || element->NodeByName(FNames.XMLHigh) || !FNames.XMLLowAlt;
  FRangeLow = TrimmedOrEmpty(element, written ? FNames.XMLLow : FNames.XMLLowAlt);
  FRangeHigh = TrimmedOrEmpty(element, written ? FNames.XMLHigh : FNames.XMLHighAlt);
}

void TDateRangeGroupData::SaveToXML(TXMLNode* node) {
  TXMLNode* element = node->NodeNew(ElementName());
  WriteHL7DataTypes(element);
  // Saving uses the main names only, so a range read through its alternatives is stored under the
  // main names afterwards.
  AddConstraintChild(element, FNames.XMLLow, FRangeLow);
  AddConstraintChild(element, FNames.XMLHigh, FRangeHigh);
}

void TDateRangeGroupData::LoadFromJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = OwnObject(object);
  if (!own) return;
  ReadHL7DataTypes(own);
  // Unlike the XML side, each bound falls back on its own, so a low bound under its main name can
  // be paired with a high bound under its alternative.
  FRangeLow = MemberWithFallback(own, FNames.JSONLow, FNames.JSONLowAlt);
  FRangeHigh = MemberWithFallback(own, FNames.JSONHigh, FNames.JSONHighAlt);
}

void TDateRangeGroupData::SaveToJSON(const TRef<IJSONObject>& object) {
  const TRef<IJSONObject> own = object->AddObject(ElementName());
  WriteHL7DataTypes(own);
  own->Add(FNames.JSONLow, FRangeLow);
  own->Add(FNames.JSONHigh, FRangeHigh);
}

void TDateRangeGroupData::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  Indent(buffer, indentLevel);
  buffer.AddLine("value matches {|" + FRangeLow + ".." + FRangeHigh + "|}");
}

TDateRangeData::TDateRangeData(IArchetypeCollection* container, TArchetype* archetype)
    : TDateRangeGroupData(container, archetype, TcADLMatchType::mtDateRange, kDateRangeNames) {}
TDateTimeRangeData::TDateTimeRangeData(IArchetypeCollection* container, TArchetype* archetype)
    : TDateRangeGroupData(container, archetype, TcADLMatchType::mtDateTimeRange, kDateTimeRangeNames) {}
TTimeRangeData::TTimeRangeData(IArchetypeCollection* container, TArchetype* archetype)
    : TDateRangeGroupData(container, archetype, TcADLMatchType::mtTimeRange, kTimeRangeNames) {}
TDurationRangeData::TDurationRangeData(IArchetypeCollection* container, TArchetype* archetype)
    : TDateRangeGroupData(container, archetype, TcADLMatchType::mtDurationRange, kDurationRangeNames) {}

}  // namespace halyard
