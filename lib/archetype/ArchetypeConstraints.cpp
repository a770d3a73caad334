#include "archetype/ArchetypeConstraints.h"

#include <array>
#include <charconv>
#include <system_error>

#include "XML/XMLLite.h"
#include "archetype/ConstraintsCoded.h"
#include "archetype/ConstraintsDateTime.h"
#include "archetype/ConstraintsMedia.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype/ConstraintsRemote.h"
#include "archetype/ConstraintsText.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "util/ConfigList.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

using H = THL7Datatype;

constexpr std::array<const char*, kHL7DatatypeCount> kHL7DatatypeNames = {
    "ANY", "PQ",  "ED",  "ST",  "FT",    "RTO",   "BL",    "BN",  "CE",  "SD",  "URL", "TEL", "AD",
    "REAL", "INT", "MO", "TS",  "UID", "PNAME", "ONAME", "TNAME", "DUR", "XCN", "DR",  "DT",  "TM"};

// The OBX value type each member of a set stands for.
constexpr std::array<const char*, kHL7DatatypeCount> kHL7V2Codes = {
    "FT", "NM", "ED", "ST", "FT",  "SN",  "CNE", "CE",  "CWE", "CE", "RP", "XTN", "XAD",
    "NM", "NM", "MO", "TS", "ST", "XPN", "XCN", "XCN", "ST",  "XCN", "DR", "DT", "TM"};

constexpr std::array<const char*, 3> kDisplayStyleNames = {"dsList", "dsRadio",
                                                           "dsRadioHorizontal"};

constexpr std::uint32_t Set(std::initializer_list<THL7Datatype> members) {
  return THL7Datatypes(members).Bits;
}

template <class T>
std::unique_ptr<TDomainDataType> Make(IArchetypeCollection* container, TArchetype* archetype) {
  return std::make_unique<T>(container, archetype);
}

// The master table, one row per member in the order of the match types that have one.
constexpr TDomainDataTypeRow kRows[] = {
    {TcADLMatchType::mtIntegerRange, "TIntegerRangeData", "integerRange", "TINTArchetypeData", "TINTArchetypePanel",
     Set({H::INT}), nullptr, "INTEGER", Make<TIntegerRangeData>},
    {TcADLMatchType::mtIntegerList, "TIntegerListData", "integerList", "TINTArchetypeData", "TINTArchetypePanel",
     Set({H::INT}), nullptr, "INTEGER", Make<TIntegerListData>},
    {TcADLMatchType::mtExtendedrange, "TExtendedRangeData", "extendedRange", "TRealArchetypeData",
     "TRealArchetypePanel", 0, nullptr, "REAL", Make<TExtendedRangeData>},
    {TcADLMatchType::mtExtendedList, "TExtendedListData", "extendedList", "TRealArchetypeData",
     "TRealArchetypePanel", Set({H::INT}), nullptr, "REAL", Make<TExtendedListData>},
    {TcADLMatchType::mtAny, "TAnyData", "any", "TFreeTextArchetypeData", "TFreeTextArchetypePanel",
     Set({H::ST, H::FT}), nullptr, "STRING", Make<TAnyData>},
    {TcADLMatchType::mtBoolean, "TBooleanData", "boolean", "TBooleanArchetypeData",
     "TBooleanCheckBoxArchetypePanel", Set({H::CE}), nullptr, "BOOLEAN", Make<TBooleanData>},
    {TcADLMatchType::mtCharacter, "TCharacterData", "character", "TStringArchetypeData", "TStringArchetypePanel",
     Set({H::ST}), nullptr, "STRING", Make<TCharacterData>},
    {TcADLMatchType::mtDuration, "TDurationData", "duration", "TDateArchetypeData", "TDurationArchetypePanel",
     Set({H::DUR}), nullptr, "DATETIME", Make<TDurationData>},
    {TcADLMatchType::mtNumericalComparator, "TNumericalComparatorData", "numericalComparator",
     "TStringArchetypeData", "TStringArchetypePanel", Set({H::REAL}), nullptr, "NULL",
     Make<TNumericalComparatorData>},
    {TcADLMatchType::mtRegex, "TRegexData", "regex", "TStringArchetypeData", "TStringArchetypePanel", 0, nullptr,
     "STRING", Make<TRegexData>},
    {TcADLMatchType::mtDate, "TDateData", "date", "TDateArchetypeData", "TDateArchetypePanel", Set({H::TS}), "DT",
     "DATETIME", Make<TDateData>},
    {TcADLMatchType::mtTime, "TTimeData", "time", "TTimeArchetypeData", "TTimeArchetypePanel", Set({H::TM}), "TM",
     "DATETIME", Make<TTimeData>},
    {TcADLMatchType::mtDateTime, "TDateTimeData", "dateTime", "TDateTimeArchetypeData", "TDateTimeArchetypePanel",
     Set({H::TS}), "TS", "DATETIME", Make<TDateTimeData>},
    {TcADLMatchType::mtStringlist, "TStringListData", "stringlist", "TStringArchetypeData", "TStringArchetypePanel",
     Set({H::ST}), nullptr, "STRING", Make<TStringListData>},
    {TcADLMatchType::mtOrdinalChoice, "TOrdinalData", "ordinal", "TCodedOrdinalArchetypeData",
     "TCodedOrdinalArchetypePanel", Set({H::CE}), nullptr, "CODEDVALUE", Make<TOrdinalData>},
    {TcADLMatchType::mtReferenceSection, "TReferenceSectionData", "referenceSection", "TSnomedArchetypeData",
     "TSnomedArchetypePanel", Set({H::CE}), nullptr, "CODEDVALUE", Make<TReferenceSectionData>},
    {TcADLMatchType::mtUseNode, "TUseNodeData", "useNode", "TStringArchetypeData", "TStringArchetypePanel",
     Set({H::ANY}), nullptr, "NULL", Make<TUseNodeData>},
    {TcADLMatchType::mtArchetype, "TUseArchetypeData", "useArchetype", "TUsageArchetypeData",
     "TUsageArchetypeData", Set({H::ANY}), nullptr, "NULL", Make<TUseArchetypeData>},
    {TcADLMatchType::mtQuantity, "TQuantityData", "quantity", "TPQArchetypeData", "TPQArchetypePanel", 0, "NM",
     "PHYSICALQUANTITY", Make<TQuantityData>},
    {TcADLMatchType::mtAllowArchetype, "TAllowArchetypeData", "allowArchetype", "TAllowArchetypeData",
     "TAllowArchetypePanel", Set({H::ANY}), nullptr, "NULL", Make<TAllowArchetypeData>},
    {TcADLMatchType::mtCount, "TCountData", "count", "TINTArchetypeData", "TStringArchetypePanel", Set({H::INT}),
     nullptr, "INTEGER", Make<TCountData>},
    {TcADLMatchType::mtURI, "TURIData", "uri", "TStringArchetypeData", "TStringArchetypePanel", Set({H::URL}),
     nullptr, "STRING", Make<TURIData>},
    {TcADLMatchType::mtRatio, "TRatioData", "ratio", "TStringArchetypeData", "TStringArchetypePanel",
     Set({H::RTO}), nullptr, "RATIO", Make<TRatioData>},
    {TcADLMatchType::mtMultimedia, "TMultimediaData", "multimedia", "TMultimediaArchetypeData",
     "TMultimediaArchetypePanel", Set({H::ED, H::URL}), nullptr, "NULL", Make<TMultimediaData>},
    {TcADLMatchType::mtIntervalCount, "TIntervalCountData", "count", "TStringArchetypeData",
     "TStringArchetypePanel", 0, nullptr, "INTEGER", Make<TIntervalCountData>},
    {TcADLMatchType::mtString, "TStringData", "string", "TStringArchetypeData", "TStringArchetypePanel", 0,
     nullptr, "STRING", Make<TStringData>},
    {TcADLMatchType::mtOrdinalDay, "TOrdinalDayData", "ordinalDay", "TCodedOrdinalByDayArchetypeData",
     "TCodedOrdinalByDayArchetypePanel", Set({H::CE}), nullptr, "NULL", Make<TOrdinalDayData>},
    {TcADLMatchType::mtDateRange, "TDateRangeData", "dateRange", "TDateRangeArchetypeData",
     "TDateRangeArchetypePanel", Set({H::TS}), "DR", "DATERANGE", Make<TDateRangeData>},
    {TcADLMatchType::mtDateTimeRange, "TDateTimeRangeData", "dateTimeRange", "TDateArchetypeData",
     "TDateTimeRangeArchetypePanel", Set({H::DR}), "DR", "DATETIMERANGE",
     Make<TDateTimeRangeData>},
    {TcADLMatchType::mtTimeRange, "TTimeRangeData", "timeRange", "TDateArchetypeData", "TTimeRangeArchetypePanel",
     Set({H::TS}), "DT", "DATETIME", Make<TTimeRangeData>},
    {TcADLMatchType::mtDurationRange, "TDurationRangeData", "durationRange", "TDateArchetypeData",
     "TDurationArchetypePanel", Set({H::DUR}), nullptr, "DATETIME", Make<TDurationRangeData>},
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The sets and styles

const char* HL7DatatypeName(THL7Datatype member) {
  return kHL7DatatypeNames[static_cast<std::size_t>(member)];
}

bool HL7DatatypeFromName(std::string_view name, THL7Datatype& member) {
  for (std::size_t i = 0; i < kHL7DatatypeNames.size(); ++i) {
    if (SameText(name, kHL7DatatypeNames[i])) {
      member = static_cast<THL7Datatype>(i);
      return true;
    }
  }
  return false;
}

std::string HL7DatatypesText(THL7Datatypes set) {
  std::string text;
  for (int i = 0; i < kHL7DatatypeCount; ++i) {
    if (!set.Contains(static_cast<THL7Datatype>(i))) continue;
    if (!text.empty()) text += ' ';
    text += kHL7DatatypeNames[static_cast<std::size_t>(i)];
  }
  return text;
}

std::string HL7DatatypesV2Type(THL7Datatypes set) {
  std::string result = "ST";
  for (int i = 0; i < kHL7DatatypeCount; ++i) {
    const auto member = static_cast<THL7Datatype>(i);
    if (!set.Contains(member)) continue;
    result = kHL7V2Codes[static_cast<std::size_t>(i)];
    if (member == H::ED || member == H::ST) break;
  }
  return result;
}

const char* CodeDisplayStyleName(TCodeDisplayStyle style) {
  const auto index = static_cast<std::size_t>(style);
  return index < kDisplayStyleNames.size() ? kDisplayStyleNames[index] : kDisplayStyleNames[0];
}

TCodeDisplayStyle CodeDisplayStyleFromText(std::string_view text) {
  for (std::size_t i = 0; i < kDisplayStyleNames.size(); ++i)
    if (SameText(text, kDisplayStyleNames[i])) return static_cast<TCodeDisplayStyle>(i);
  return TCodeDisplayStyle::dsList;
}

const TDomainDataTypeRow* DomainDataTypeRow(TcADLMatchType type) {
  if (type == TcADLMatchType::mtObject) type = TcADLMatchType::mtAny;
  for (const TDomainDataTypeRow& row : kRows)
    if (row.MatchType == type) return &row;
  return nullptr;
}

std::unique_ptr<TDomainDataType> CreateDomainDataType(TcADLMatchType type,
                                                      IArchetypeCollection* container,
                                                      TArchetype* archetype) {
  const TDomainDataTypeRow* row = DomainDataTypeRow(type);
  if (!row) return nullptr;
  std::unique_ptr<TDomainDataType> member = row->Create(container, archetype);
  member->SetADLDataType(row->MatchType);
  return member;
}

// ---------------------------------------------------------------------------------------------
// TDomainDataType

TDomainDataType::TDomainDataType(IArchetypeCollection* container, TArchetype* archetype,
                                 TcADLMatchType row)
    : TADLBase(container, archetype),
      FRow(DomainDataTypeRow(row)),
      FHL7Datatypes(FRow->DefaultSet),
      FADLDataType(FRow->MatchType) {}

std::string TDomainDataType::HL7V2dataType() const {
  if (FRow->FixedHL7V2Type) return FRow->FixedHL7V2Type;
  return HL7DatatypesV2Type(FHL7Datatypes);
}

void TDomainDataType::WriteasADL(TStringBuffer& buffer, int indentLevel) {
  Indent(buffer, indentLevel);
  buffer.AddLine("value matches {*}      --" + ClassName());
}

void TDomainDataType::ReadHL7DataTypes(const TXMLNode* node) {
  const std::string text = ConstraintChildText(node, "HL7Datatypes");
  if (text.empty()) return;
  TConfigList pieces;
  pieces.ReadLine(text, " ");
  THL7Datatypes read;
  for (int i = 0; i < pieces.Count(); ++i) {
    THL7Datatype member;
    if (HL7DatatypeFromName(pieces[i], member)) read.Include(member);
  }
  // Names of no member (HL7 v2 value types such as "NM" among them) read as no names at all:
  // the default set stays, so what is written next reads back the same.
  if (!read.Empty()) FHL7Datatypes = read;
}

void TDomainDataType::WriteHL7DataTypes(TXMLNode* node) const {
  if (!node) throw Exception(kAssertionFailure);
  AddConstraintChild(node, "HL7Datatypes", HL7DatatypesText(FHL7Datatypes));
}

void TDomainDataType::ReadHL7DataTypes(const TRef<IJSONObject>& object) {
  const TRef<IJSONArray> names = object->ArraybyName("HL7Datatypes");
  if (!names) return;
  FHL7Datatypes = THL7Datatypes();
  for (int i = 0; i < names->GetCount(); ++i) {
    THL7Datatype member;
    if (HL7DatatypeFromName(Trim(JSONElementString(names, i)), member))
      FHL7Datatypes.Include(member);
  }
}

void TDomainDataType::WriteHL7DataTypes(const TRef<IJSONObject>& object) const {
  const TRef<IJSONArray> names = object->AddArray("HL7Datatypes");
  for (int i = 0; i < kHL7DatatypeCount; ++i)
    if (FHL7Datatypes.Contains(static_cast<THL7Datatype>(i)))
      names->Add(std::string(kHL7DatatypeNames[static_cast<std::size_t>(i)]));
}

TXMLNode* TDomainDataType::OwnElement(const TXMLNode* node) const {
  return node ? node->NodeByName(FRow->ElementName) : nullptr;
}

TRef<IJSONObject> TDomainDataType::OwnObject(const TRef<IJSONObject>& object) const {
  return object ? object->ObjectByName(FRow->ElementName) : TRef<IJSONObject>();
}

// ---------------------------------------------------------------------------------------------
// Shared routines

std::string ConstraintChildText(const TXMLNode* node, std::string_view name) {
  return node ? TADLBase::ExtractStringFromNode(node->NodeByName(name)) : std::string();
}

int ConstraintChildInteger(const TXMLNode* node, std::string_view name, int defaultValue) {
  return StrToIntDef(ConstraintChildText(node, name), defaultValue);
}

int ConstraintAttributeInteger(const TXMLNode* node, std::string_view name, int defaultValue) {
  return StrToIntDef(Trim(NodeAttribute(node, name)), defaultValue);
}

void AddConstraintChild(TXMLNode* node, std::string_view name, std::string_view text) {
  node->NodeNew(name)->SetValueAsString(text);
}

int ConstraintMemberInteger(const TRef<IJSONObject>& object, const std::string& name,
                            int defaultValue) {
  const TRef<IJSONValue> member = object->GetMember(name);
  if (!member) return defaultValue;
  double number = 0;
  try {
    number = member->GetasNumber();
  } catch (const Exception&) {
    return defaultValue;
  }
  if (!(number >= -2147483648.0 && number <= 2147483647.0)) return defaultValue;
  return static_cast<int>(number);
}

std::string ConstraintLinesText(const TStringList& lines) {
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) text += lines[i] + "\n";
  return text;
}

void SetConstraintLines(TStringList& lines, const std::string& text) {
  lines.Clear();
  if (!text.empty()) lines.SetText(text);
}

std::string ConstraintRealText(double value) {
  std::array<char, 64> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), result.ptr);
}

bool TryConstraintTextToReal(std::string_view text, double& value) {
  std::string trimmed = Trim(text);
  if (trimmed.find('.') == std::string::npos) {
    const std::size_t comma = trimmed.find(',');
    if (comma != std::string::npos && trimmed.find(',', comma + 1) == std::string::npos)
      trimmed[comma] = '.';
  }
  const char* begin = trimmed.data();
  const char* end = begin + trimmed.size();
  if (begin != end && *begin == '+') ++begin;
  if (begin == end) return false;
  double parsed = 0;
  const auto result = std::from_chars(begin, end, parsed);
  if (result.ec != std::errc() || result.ptr != end) return false;
  value = parsed;
  return true;
}

double ConstraintTextToReal(std::string_view text) {
  double value = 0;
  if (!TryConstraintTextToReal(text, value))
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return value;
}

}  // namespace halyard
