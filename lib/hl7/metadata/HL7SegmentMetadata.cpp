/*
 * Keeps a segment kind's field paths in two forms: a sorted list of "tag:name" texts, each
 * carrying its branch index, and a hash map from the lower-cased name to its tags and indexes.
 * RegisterPaths and SetMetadata change the list and then call Reindex, since FieldMetadataIndex
 * reads only the map while FilteredMetadata walks the list. Plain values travel between the
 * catalogues and their callers in TSimpleHL7DataType, and a value of another kind raises
 * EInvalidCast where text is needed.
 */
#include "hl7/metadata/HL7SegmentMetadata.h"

#include <algorithm>
#include <array>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr int kDataTypeCount = kEnumCount<THL7DataType>;
constexpr const char* kInterfaceNotSupported = "Interface not supported";

// -1 when `name` names no member.
int DataTypeOrdinal(std::string_view name) {
  for (int ordinal = 0; ordinal < kDataTypeCount; ++ordinal)
    if (SameText(name, HL7DataTypeNames[ordinal])) return ordinal;
  return -1;
}

// Whole items are compared, so "m" matches "M,MALE" but "MA" does not. With that list the items
// start at 0 and 2; the next start, 7, exceeds the length 6 and ends the loop.
bool InCommaList(const std::string& text, std::string_view items) {
  std::size_t start = 0;
  while (start <= items.size()) {
    std::size_t end = items.find(',', start);
    if (end == std::string_view::npos) end = items.size();
    if (SameText(text, items.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

// The list's object slot carries the number itself, not an address, so it must never be
// dereferenced or freed. MetadataIndexOf reverses the cast.
void* IndexObject(int index) {
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(index));
}

}  // namespace

THL7DataType StrToDataType(std::string_view name) {
  const int ordinal = DataTypeOrdinal(name);
  // The cast below depends on this call not returning, because -1 is no member of the enumeration.
  if (ordinal < 0)
    AssertionFailed((kDidNotFindDatatype + std::string(name)).c_str(), __FILE__, __LINE__);
  return static_cast<THL7DataType>(ordinal);
}

std::string DataTypeName(THL7DataType dataType) {
  return HL7DataTypeNames[static_cast<std::size_t>(dataType)];
}

std::string SexToText(const std::string& sex, const std::string& maleText,
                      const std::string& femaleText) {
  if (sex.empty()) return {};
  if (InCommaList(sex, "M,MALE,MAN,BOY")) return maleText;
  if (InCommaList(sex, "F,FEMALE,WOMAN,GIRL")) return femaleText;
  return {};
}

// ---- Text carrier

TSimpleHL7DataType::TSimpleHL7DataType(const std::string& value, const std::string& header)
    : FValue(!value.empty() && !header.empty() ? header + " " + value : value) {}

TRef<IHL7SimpleTypes> TSimpleHL7DataType::CreateValued(const std::string& value,
                                                       const std::string& header) {
  return MakeRef<TSimpleHL7DataType>(value, header);
}

std::string TSimpleHL7DataType::GetSimpleTypeValue(bool) {
  return FValue;
}

void TSimpleHL7DataType::SetSimpleTypeValue(const std::string& value) {
  // Replaces the whole text, including any header the constructor joined to it.
  FValue = value;
}

// ---- What the generated catalogues use

TRef<IInterface> MetadataText(const std::string& text) {
  return TSimpleHL7DataType::CreateValued(text, {});
}

void RaiseMetadataCast() {
  throw EInvalidCast(kInterfaceNotSupported);
}

std::string MetadataTextOf(const TRef<IInterface>& value) {
  TRef<IHL7SimpleTypes> text = Supports<IHL7SimpleTypes>(value);
  if (!text) RaiseMetadataCast();
  return text->GetSimpleTypeValue(false);
}

std::string ScratchSegmentText(const std::string& segmentName) {
  // MSH carries the field separator and the encoding characters in its first two fields, so its
  // text must define them; "PID" simply becomes "PID|".
  return segmentName == "MSH" ? "MSH|^~\\&" : segmentName + "|";
}

void RaiseSegmentNotPresent(const std::string& segmentName) {
  throw EHL7ParameterError("Segment not present: %s", TArgs{segmentName});
}

// ---- Base

TSegmentMetadataBase::TSegmentMetadataBase(IHL7MetadataModel* editingModel) : FModel(editingModel) {
  HALYARD_ASSERT(editingModel != nullptr, kAssertionFailure);
  // Set while the list is still empty, so that the paths registered by the derived constructor are
  // already added under these rules.
  FMetadata.SetCaseSensitive(false);
  FMetadata.SetDuplicates(dupIgnore);
  FMetadata.SetSorted(true);
}

TSegmentMetadataBase::~TSegmentMetadataBase() = default;

int TSegmentMetadataBase::MetadataIndexOf(const TStringList& paths, int position) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(paths.Objects(position)));
}

void TSegmentMetadataBase::RegisterPaths(const TMetadataPathEntry* entries, int count) {
  FMetadata.SetCapacity(FMetadata.Count() + count);
  for (int i = 0; i < count; ++i)
    FMetadata.AddObject(entries[i].Path, IndexObject(entries[i].Index));
  Reindex();
}

// The own list is cleared before copying, so `paths` must not be the list that Metadata() of this
// same object returns.
void TSegmentMetadataBase::SetMetadata(const TStringList& paths) {
  FMetadata.Clear();
  for (int i = 0; i < paths.Count(); ++i) FMetadata.AddObject(paths[i], paths.Objects(i));
  Reindex();
}

void TSegmentMetadataBase::Reindex() {
  FByName.clear();
  for (int position = 0; position < FMetadata.Count(); ++position) {
    const std::string& path = FMetadata[position];
    // The first colon ends the tag: "dtHL7ST:Placer_Order_Number.EntityIdentifier" splits at
    // position 7 and is filed under "placer_order_number.entityidentifier". Paths without a colon
    // or with an unknown tag stay in the list but cannot be looked up by name.
    const std::size_t colon = path.find(':');
    if (colon == std::string::npos) continue;
    const int ordinal = DataTypeOrdinal(std::string_view(path).substr(0, colon));
    if (ordinal < 0) continue;
    auto& found = FByName[LowerCase(std::string_view(path).substr(colon + 1))];
    found.emplace_back(ordinal, MetadataIndexOf(FMetadata, position));
  }
  // The list runs alphabetically by tag text, whereas FieldMetadataIndex takes the first match and
  // promises the enumeration's order, so each name's entries are sorted by ordinal.
  for (auto& [name, entries] : FByName)
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

int TSegmentMetadataBase::FieldMetadataIndex(THL7DataTypes dataTypes,
                                             const std::string& fieldName) const {
  auto found = FByName.find(LowerCase(fieldName));
  if (found != FByName.end()) {
    const bool all = dataTypes.Contains(THL7DataType::dtHL7All);
    for (const auto& [ordinal, index] : found->second)
      if (all || dataTypes.Contains(static_cast<THL7DataType>(ordinal))) return index;
    // Reached when none of the requested tags names the field. A field registered under dtHL7ST is
    // then still found, even though the caller did not ask for that tag.
    for (const auto& [ordinal, index] : found->second)
      if (ordinal == static_cast<int>(THL7DataType::dtHL7ST)) return index;
  }
  AssertionFailed((kInvalidDatatypeForField + fieldName).c_str(), __FILE__, __LINE__);
}

void TSegmentMetadataBase::FilteredMetadata(THL7DataTypes dataTypes, TStringList& list) const {
  const bool all = dataTypes.Contains(THL7DataType::dtHL7All);
  for (int position = 0; position < FMetadata.Count(); ++position) {
    const std::string& path = FMetadata[position];
    const std::size_t colon = path.find(':');
    HALYARD_ASSERT(colon != std::string::npos, kAssertionFailure);
    // Stricter than Reindex: an unknown tag is an assertion failure here, even when every path is
    // wanted.
    const THL7DataType tag = StrToDataType(std::string_view(path).substr(0, colon));
    if (all || dataTypes.Contains(tag)) list.Add(std::string_view(path).substr(colon + 1));
  }
}

}  // namespace halyard
