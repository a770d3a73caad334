// The pathology request list and the most-used tests.
#include "repository/ebAUSPathList.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <set>

#include "core/CharClass.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/Utf8.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "repository/UAUSPathListWrapperImplementation.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Entry n of this array and of kLabels describe the same field, and ParseIt pairs the two header
// lines by position. Change both together: an entry left out becomes a null pointer, from which no
// std::string can be built.
constexpr const char* kNames[kAusPathNamedFields] = {"key", "cod", "des", "ss",  "cc",  "syn",
                                                     "mcn", "grp", "qap", "rev", "sno", "frq"};
constexpr const char* kLabels[kAusPathNamedFields] = {
    "key",     "Code",         "Description", "Source or site", "Component or comment",
    "Synonym", "MBS Item num", "GRP",         "RCPA/ QAP",      "rev",
    "SNOMED",  "FRQ"};

// The date the two thyroid codes are added with.
constexpr const char* kThyroidCodesDate = "20080720";

// Quotes every value, needed or not; JoinAusPathLine quotes only the values that need it.
std::string QuotedLine(const std::vector<std::string>& values) {
  std::string line;
  for (std::size_t position = 0; position < values.size(); ++position) {
    if (position > 0) line += ',';
    line += QuoteAusPathValue(values[position]);
  }
  return line;
}

bool NeedsQuotes(const std::string& value) {
  return std::any_of(value.begin(), value.end(), [](char c) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and every
    // accented text would count as needing quotes.
    return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
  });
}

// Lines may have fewer values than there are named fields; what is missing reads as empty.
std::string ValueAt(const std::vector<std::string>& values, std::size_t position) {
  return position < values.size() ? values[position] : std::string();
}

[[noreturn]] void RaiseIndexError(std::int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// `text` in the form its letters compare in when case is ignored (the capital of each ASCII and
// Latin letter), into `out`; ill-formed bytes are kept as they are.
void FoldInto(std::string_view text, std::string& out) {
  // ASCII, the common case, is mapped byte by byte into place; the first other byte goes on by
  // code points.
  out.resize(text.size());
  std::size_t pos = 0;
  for (; pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80; ++pos)
    out[pos] = AsciiToUpper(text[pos]);
  // Cuts off the part not mapped yet. For "Na é" the first three bytes are in place, the text is
  // cut to length 3, and the folded "é" is appended below. Appending also lets a folded letter
  // differ in byte length from the original.
  out.resize(pos);
  while (pos < text.size()) {
    const char c = text[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += AsciiToUpper(c);
      ++pos;
      continue;
    }
    // Decoding moves pos on, so the start is kept to copy the bytes unchanged when they are no
    // valid code point.
    const std::size_t start = pos;
    bool valid = true;
    const char32_t codePoint = Utf8DecodeNext(text, pos, &valid);
    if (valid)
      Utf8Append(out, CodePointFold(codePoint));
    else
      out.append(text.substr(start, pos - start));
  }
}

TRef<IebStorage> GlobalSettings() {
  TRef<IebStorage> storage = Framework()->GlobalStorage();
  HALYARD_ASSERT(storage, "The framework has no global settings store");
  return storage;
}

}  // namespace

const std::string& AusPathNamesLine() {
  // Built at the first call and kept until the program ends, so the returned reference stays good.
  static const std::string line =
      QuotedLine(std::vector<std::string>(std::begin(kNames), std::end(kNames)));
  return line;
}

const std::string& AusPathLabelsLine() {
  static const std::string line =
      QuotedLine(std::vector<std::string>(std::begin(kLabels), std::end(kLabels)));
  return line;
}

std::vector<std::string> SplitAusPathLine(std::string_view line) {
  TStringList values;
  values.SetCommaText(line);
  return std::vector<std::string>(values.begin(), values.end());
}

std::string JoinAusPathLine(const std::vector<std::string>& values) {
  std::string line;
  for (std::size_t position = 0; position < values.size(); ++position) {
    if (position > 0) line += ',';
    const std::string& value = values[position];
    // A value such as "FT4" is written bare, while "Free T4" is quoted for its space. An empty
    // value is written as nothing between its commas.
    if (!NeedsQuotes(value)) {
      line += value;
      continue;
    }
    line += QuoteAusPathValue(value);
  }
  return line;
}

// ---------------------------------------------------------------------------------------------
// TAusPathList

TAusPathList::TAusPathList() = default;
TAusPathList::~TAusPathList() = default;

// The file and stream loads end here as well, so each load replaces all lines and resets the
// fields, the sizes and the current row.
void TAusPathList::LoadasString(std::string_view text) {
  FParseList.SetText(text);
  ParseIt();
}

void TAusPathList::LoadFromFile(const std::string& fileName) {
  LoadasString(LoadFileToString(fileName));
}

void TAusPathList::LoadFromStream(TStream& stream) {
  // Reads from the stream's present position to its end, not from its start. A position beyond the
  // end counts as nothing left and loads empty text.
  const std::int64_t remaining = stream.Size() - stream.Position();
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(remaining, 0)), '\0');
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  LoadasString(DecodeBufferText(bytes, teWindows1252));
}

void TAusPathList::ParseIt() {
  // This index stays when the text lacks its two header lines. LineOfRow refuses it (row -100
  // would be line -98), so SetFieldValue raises instead of writing.
  FItemIndex = -100;
  FReadFieldSize = false;
  // A filter in force stays in force: its view is made again over the new lines, so that it
  // never names lines of the text loaded before.
  RebuildFilteredList();
  if (FParseList.Count() < 2) {
    FRecord.clear();
    return;
  }
  const std::vector<std::string> names = SplitAusPathLine(FParseList.Get(0));
  // The labels are read from line 1 whatever the filter; with no rows there are none, as
  // selecting row -1 of a list without rows reads nothing.
  std::vector<std::string> labels;
  if (FParseList.Count() > 2) labels = SplitAusPathLine(FParseList.Get(1));
  FFieldList.Clear();
  // Each entry has the form name=label, for example "cod=Code", so that GetFieldbyName can search
  // by name and LoadintoClientDatset can take the two apart. A name without a label gets an empty
  // one.
  for (std::size_t position = 0; position < names.size(); ++position)
    FFieldList.Add(names[position] + "=" + ValueAt(labels, position));
  FFieldSizes.assign(names.size(), 0);
  // Row -1 is the labels line, so index and record agree after a load.
  FItemIndex = -1;
  FRecord = std::move(labels);
}

std::int32_t TAusPathList::Count() const {
  if (FFiltered) return static_cast<std::int32_t>(FFilteredList.size());
  // The first two lines are headers and are not counted; the floor keeps a text with fewer lines
  // from giving a negative count.
  return std::max(FParseList.Count() - 2, 0);
}

std::int32_t TAusPathList::LineOfRow(std::int32_t row) const {
  if (FFiltered) {
    if (row < 0 || row >= static_cast<std::int32_t>(FFilteredList.size())) RaiseIndexError(row);
    return FFilteredList[static_cast<std::size_t>(row)];
  }
  // Computed in 64 bits, as adding 2 to the largest 32-bit row would overflow before the range
  // check.
  const std::int64_t line = static_cast<std::int64_t>(row) + 2;
  if (line < 0 || line >= FParseList.Count()) RaiseIndexError(static_cast<std::int32_t>(line));
  return static_cast<std::int32_t>(line);
}

void TAusPathList::SetItemIndex(std::int32_t value) {
  if (FFiltered) {
    // With a filter on, a negative index only moves the position and the record keeps its last
    // values. Without one, -2 and -1 read the header lines, and anything lower clears the record.
    // FItemIndex is set last, so a row that LineOfRow refuses changes nothing.
    if (value >= 0) {
      const std::int32_t line = LineOfRow(value);
      FRecord = SplitAusPathLine(FParseList.Get(line));
    }
    FItemIndex = value;
    return;
  }
  if (value >= -2 && FParseList.Count() > 2) {
    const std::int32_t line = LineOfRow(value);
    FRecord = SplitAusPathLine(FParseList.Get(line));
  } else {
    FRecord.clear();
  }
  FItemIndex = value;
}

std::string TAusPathList::GetFieldValue(std::int32_t index) const {
  // Reading is lenient: a negative or missing position gives empty text, while SetFieldValue
  // raises for a negative one.
  if (index < 0) return {};
  return ValueAt(FRecord, static_cast<std::size_t>(index));
}

void TAusPathList::SetFieldValue(std::int32_t index, const std::string& value) {
  if (index < 0) RaiseIndexError(index);
  // The line first, so that a row that designates none changes nothing.
  const std::int32_t line = LineOfRow(FItemIndex);
  // The change is made on a copy, and FRecord is replaced only after the line is stored. A short
  // record is first lengthened with empty values. A filtered view is not rebuilt, so row numbers
  // stay valid even if the edited line no longer matches.
  std::vector<std::string> record = FRecord;
  if (static_cast<std::int32_t>(record.size()) <= index)
    record.resize(static_cast<std::size_t>(index) + 1);
  record[static_cast<std::size_t>(index)] = value;
  FParseList.Put(line, JoinAusPathLine(record));
  FRecord = std::move(record);
}

std::string TAusPathList::GetFieldbyName(std::string_view name) const {
  // An unknown name raises, whereas a known field that the current row is too short to hold reads
  // as empty.
  const int position = FFieldList.IndexOfName(name);
  if (position < 0) throw EListError(kUnknownFieldError);
  return GetFieldValue(position);
}

void TAusPathList::CalculateFieldSizes() {
  // Sizes are the longest value per named field over the rows in view, header lines excluded.
  // Values beyond the named fields are ignored.
  FFieldSizes.assign(static_cast<std::size_t>(FFieldList.Count()), 0);
  const std::int32_t rows = Count();
  for (std::int32_t row = 0; row < rows; ++row) {
    const std::vector<std::string> values = SplitAusPathLine(FParseList.Get(LineOfRow(row)));
    for (std::size_t position = 0; position < FFieldSizes.size() && position < values.size();
         ++position)
      FFieldSizes[position] =
          std::max(FFieldSizes[position], static_cast<std::int32_t>(Utf8Length(values[position])));
  }
  FReadFieldSize = true;
}

std::int32_t TAusPathList::GetMaxFieldLength(std::int32_t index) {
  // Measured at the first request only, since it splits every row; ParseIt and SetFieldList clear
  // the flag so that the next request measures again.
  if (!FReadFieldSize) CalculateFieldSizes();
  if (index < 0 || index >= static_cast<std::int32_t>(FFieldSizes.size())) RaiseIndexError(index);
  return FFieldSizes[static_cast<std::size_t>(index)];
}

std::string TAusPathList::GetDisplayString(std::int32_t index) {
  // Asking for the text also makes the row the current one.
  SetItemIndex(index);
  return GetFieldValue(apfKey) + '\t' + GetFieldValue(apfDescription);
}

bool TAusPathList::LineMatchesFilter(const std::string& line,
                                     const std::string& foldedFilter) const {
  // The search covers the whole line as stored, commas and quotes included, not one field. The
  // buffer is kept per thread so that its memory is reused from line to line; foldedFilter must
  // already be folded.
  thread_local std::string folded;
  FoldInto(line, folded);
  return folded.find(foldedFilter) != std::string::npos;
}

void TAusPathList::RebuildFilteredList() {
  FFilteredList.clear();
  if (!FFiltered) return;
  std::string foldedFilter;
  FoldInto(FFilter, foldedFilter);
  // Lines are taken in ascending order, so the view keeps the order of the list. An empty filter
  // with the view on, as PopulateFilteredList leaves it, takes every row.
  for (std::int32_t line = 2; line < FParseList.Count(); ++line)
    if (foldedFilter.empty() || LineMatchesFilter(FParseList.Get(line), foldedFilter))
      FFilteredList.push_back(line);
}

void TAusPathList::SetFilter(const std::string& value) {
  // The same filter again keeps the view and the current row. The flag is still set, because
  // PopulateFilteredList may have turned the view on while the filter is empty.
  if (value == FFilter) {
    FFiltered = !FFilter.empty();
    return;
  }
  FFilter = value;
  FFiltered = !FFilter.empty();
  RebuildFilteredList();
  // Must follow the rebuild, since row 0 is looked up in the new view. With the filter removed the
  // view is empty, and -1 selects the labels line.
  SetItemIndex(FFilteredList.empty() ? -1 : 0);
}

void TAusPathList::PopulateFilteredList() {
  FFilteredList.clear();
  for (std::int32_t line = 2; line < FParseList.Count(); ++line) FFilteredList.push_back(line);
  FFiltered = true;
}

std::string TAusPathList::ExtractItem(std::int32_t index) const {
  return FParseList.Get(LineOfRow(index));
}

void TAusPathList::AddItem(const std::string& item) {
  // Only the line is added: no field is parsed, and a filtered view does not show the line until
  // it is rebuilt.
  FParseList.Add(item);
}

void TAusPathList::AddHeaders() {
  FParseList.Add(AusPathNamesLine());
  FParseList.Add(AusPathLabelsLine());
}

void TAusPathList::Delete(std::int32_t index) {
  if (FFiltered) throw EAssertionFailed(kFilteredDeleteError);
  FParseList.Delete(LineOfRow(index));
}

void TAusPathList::Clear() {
  // The header lines go too, so a load or AddHeaders has to come before new rows.
  FParseList.Clear();
  // The view of a filter in force names no line any more.
  RebuildFilteredList();
}

// The target loses the rows it had, and its field list is filled by the load. A list without both
// header lines passes on the standard ones.
void TAusPathList::CloneStructure(TAusPathList& target) const {
  if (FParseList.Count() < 2) {
    target.LoadasString(AusPathNamesLine() + "\r\n" + AusPathLabelsLine());
    return;
  }
  target.LoadasString(FParseList.Get(0) + "\r\n" + FParseList.Get(1));
}

std::int32_t TAusPathList::CodeIndex(const std::string& code) const {
  // Only the code asked for is capitalised; the codes in the list are compared as they stand. The
  // search covers the rows in view and returns the first match as a row number, not a line.
  const std::string upper = UpperCase(code);
  const std::int32_t rows = Count();
  for (std::int32_t row = 0; row < rows; ++row) {
    const std::vector<std::string> values = SplitAusPathLine(FParseList.Get(LineOfRow(row)));
    if (ValueAt(values, apfCode) == upper) return row;
  }
  return -1;
}

void TAusPathList::AddCode(const std::string& code, const std::string& description,
                           const std::string& hl7Date) {
  std::vector<std::string> values(apfDate + 1);
  values[apfCode] = code;
  values[apfDescription] = description;
  values[apfDate] = hl7Date;
  AddItem(QuotedLine(values));
}

void TAusPathList::AddCode(const TRef<IHL7CE>& ce, const std::string& synonym) {
  std::vector<std::string> values(apfSynonym + 1);
  // Without a coded entry the row holds the synonym alone. The coding system's name goes into the
  // component field, where RowCodingScheme looks for it.
  if (ce) {
    values[apfCode] = ce->GetIdentifier();
    values[apfDescription] = ce->GetText();
    values[apfComponentOrComment] = ce->GetNameOfCodingSystem();
  }
  values[apfSynonym] = synonym;
  AddItem(QuotedLine(values));
}

void TAusPathList::AddComposite(const std::string& code, const std::string& description,
                                const std::string& hl7Date, const std::string& compositeCodes) {
  // Sized by the position of the composite codes, which therefore has to be the highest position
  // written here. Positions not set stay empty.
  std::vector<std::string> values(apfCompositeCodes + 1);
  values[apfCode] = code;
  values[apfDescription] = description;
  values[apfDate] = hl7Date;
  values[apfCompositeMarker] = kCompositeMarker;
  values[apfCompositeCodes] = compositeCodes;
  AddItem(QuotedLine(values));
}

void TAusPathList::AddFreeThyroidCodes() {
  // A list without "UEC" is left unchanged. The two codes are tested separately, so a list that
  // has one gets just the other, and a second call finds both and adds nothing.
  if (CodeIndex("UEC") == -1) return;
  if (CodeIndex("FT4") == -1) AddCode("FT4", "Free T4", kThyroidCodesDate);
  if (CodeIndex("FT3") == -1) AddCode("FT3", "Free T3", kThyroidCodesDate);
}

std::string TAusPathList::RowCodingScheme() const {
  // The scheme set for the whole list wins over the row's own, and the default comes last. The
  // row's scheme is read from the current record, so the row has to be selected first, as
  // RequestItem does.
  if (!FCodingScheme.empty()) return FCodingScheme;
  std::string scheme = GetFieldValue(apfComponentOrComment);
  if (!scheme.empty()) return scheme;
  return kAusPathCodingScheme;
}

TRef<TRequestItem> TAusPathList::RequestItem(std::int32_t index) {
  SetItemIndex(index);
  TRef<TRequestItem> item;
  if (GetFieldValue(apfCompositeMarker) != kCompositeMarker)
    item = TRequestItem::CreateValued(GetFieldValue(apfCode), GetFieldValue(apfDescription),
                                      RowCodingScheme(), ExtractItem(index));
  else
    item = TRequestItem::CreateComposite(GetFieldValue(apfCode), GetFieldValue(apfDescription),
                                         GetFieldValue(apfCompositeCodes));
  // rtAll is the type for a source that none of the tests below recognises. The general conversion
  // is tried first, and "path" and "radiol" are looked at only when it fails.
  item->SetHL7OrderRequestType(THL7OrderRequestType::rtAll);
  const std::string source = NewAUSPathListWrapper(this)->GetSourceOrSite(index);
  THL7OrderRequestType type = THL7OrderRequestType::rtAll;
  if (TextToOrderRequestType(source, type))
    item->SetHL7OrderRequestType(type);
  else if (SameText(source, "path"))
    item->SetHL7OrderRequestType(THL7OrderRequestType::rtLaboratory);
  else if (SameText(source, "radiol"))
    item->SetHL7OrderRequestType(THL7OrderRequestType::rtRadiology);
  return item;
}

void TAusPathList::LoadintoClientDatset(const std::string& fileName, TAusPathTable& table) const {
  // The file is read into a list of its own, so this list's rows, filter and current row are
  // untouched.
  TAusPathList source;
  source.LoadFromFile(fileName);
  source.CalculateFieldSizes();
  table = TAusPathTable();
  const TStringList& fields = source.FieldList();
  // The sizes were just measured for the same field list, so each position has one. A column with
  // no text in any row still gets a width of 1.
  for (int position = 0; position < fields.Count(); ++position)
    table.Columns.push_back({fields.Names(position), fields.ValueFromIndex(position),
                             std::max(source.FFieldSizes[static_cast<std::size_t>(position)], 1)});
  const std::int32_t rows = source.Count();
  for (std::int32_t row = 0; row < rows; ++row) {
    const std::vector<std::string> values = SplitAusPathLine(source.ExtractItem(row));
    std::vector<std::string>& cells = table.Rows.emplace_back();
    // Each row gets exactly one cell per column: short rows are filled with empty cells and extra
    // values are dropped.
    for (std::size_t position = 0; position < table.Columns.size(); ++position)
      cells.push_back(ValueAt(values, position));
  }
  table.RecNo = table.Rows.empty() ? -1 : 0;
}

void TAusPathList::SetFieldList(const TStringList& value) {
  FFieldList.Clear();
  FFieldList.AddStrings(value);
  // The measured sizes belong to the old fields, so they are zeroed and marked for measuring
  // again.
  FFieldSizes.assign(static_cast<std::size_t>(FFieldList.Count()), 0);
  FReadFieldSize = false;
}

// ---------------------------------------------------------------------------------------------
// TAusPathMRUList

TAusPathMRUList::TAusPathMRUList(const TAusPathList* masterList, std::int32_t maxEntries) {
  if (!masterList) return;
  // Has to come before the entries are added, since it replaces all lines; it also fills the field
  // list that CountPosition relies on. Without a master list the object stays empty, headers
  // included.
  masterList->CloneStructure(*this);
  TStringList entries;
  {
    TRef<IFramework> framework = Framework();
    TSyncBracket bracket(framework->StorageSync(), false);
    GlobalSettings()->ReadSectionValues(kAusPathMRUSection, entries);
  }
  // SaveToFramework writes the most used entries first, so this cut drops the least used ones as
  // long as the store returns them in the order written.
  for (int entry = 0; entry < entries.Count() && entry < maxEntries; ++entry)
    AddItem(entries.ValueFromIndex(entry));
}

// The use count is stored just past the last named field: with 12 fields it is at position 12.
// Lines saved under another number of fields would have their count looked for in the wrong place.
std::int32_t TAusPathMRUList::CountPosition() const {
  return FieldList().Count();
}

void TAusPathMRUList::EntryChosen(const std::string& code, const std::string& record) {
  const auto position = static_cast<std::size_t>(CountPosition());
  // Goes through the lines and not the rows, so an entry hidden by a filter is still found and
  // counted.
  for (std::int32_t line = 2; line < LineCount(); ++line) {
    std::vector<std::string> values = SplitAusPathLine(Line(line));
    if (ValueAt(values, apfCode) != code) continue;
    // A line without a count is taken as 0 and becomes 1; a stored "3" becomes "4".
    const std::int64_t uses = DecimalOrZero(ValueAt(values, position));
    if (values.size() <= position) values.resize(position + 1);
    values[position] = std::to_string(uses + 1);
    // The range is tested first because LineOfRow raises for an index outside it, and the index is
    // -1 when no row is chosen.
    const bool current =
        ItemIndex() >= 0 && ItemIndex() < Count() && LineOfRow(ItemIndex()) == line;
    ReplaceLine(line, JoinAusPathLine(values));
    // The current record stays the current row's.
    if (current) SetItemIndex(ItemIndex());
    return;
  }
  // First use of this code: the record is lengthened if needed, and whatever stood at the count
  // position is replaced by 1.
  std::vector<std::string> values = SplitAusPathLine(record);
  if (values.size() <= position) values.resize(position + 1);
  values[position] = "1";
  AddItem(JoinAusPathLine(values));
}

void TAusPathMRUList::SaveToFramework() {
  TRef<IFramework> framework = Framework();
  TRef<IebStorage> settings = GlobalSettings();
  if (LineCount() <= 2) {
    {
      TSyncBracket bracket(framework->StorageSync(), true);
      settings->EraseSection(kAusPathMRUSection);
      // Written out, or the old entries would come back at the next start.
      settings->UpdateFile();
    }
    SetItemIndex(-1);
    return;
  }
  const auto position = static_cast<std::size_t>(CountPosition());
  struct TRanked {
    std::string Uses;
    std::int32_t Line;
  };
  std::vector<TRanked> ranked;
  for (std::int32_t line = 2; line < LineCount(); ++line) {
    std::string uses = ValueAt(SplitAusPathLine(Line(line)), position);
    // Counts are compared as text, so they are padded to 8 digits: "9" becomes "00000009" and
    // sorts below "00000012", while unpadded it would sort above "12". The order holds for counts
    // of up to 8 digits.
    if (uses.size() < 8) uses.insert(0, 8 - uses.size(), '0');
    ranked.push_back({std::move(uses), line});
  }
  // Sorted with the fewest uses first and written from the back below. The stable sort keeps equal
  // counts in line order, so of those the later line is written first.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const TRanked& a, const TRanked& b) { return a.Uses < b.Uses; });

  TSyncBracket bracket(framework->StorageSync(), true);
  // Erased before writing, so that entries no longer in the list, and names used by an earlier
  // save, do not remain.
  settings->EraseSection(kAusPathMRUSection);
  // Entries are named by the row's key, but the load reads only their values: a row whose key is
  // empty, repeats one already written or holds the "=" that separates name from value gets a
  // name of its own, so that no row overwrites another or reads back changed.
  std::set<std::string, TextLess> names;
  for (auto entry = ranked.rbegin(); entry != ranked.rend(); ++entry) {
    const std::string& line = Line(entry->Line);
    std::string key = ValueAt(SplitAusPathLine(line), apfKey);
    // Only the entry's name loses the "="; the line itself is stored unchanged.
    key.erase(std::remove(key.begin(), key.end(), '='), key.end());
    std::string name = key;
    // Three rows with the keys "5", "5" and an empty one are written as "5", "5#1" and "#1".
    for (int suffix = 1; name.empty() || names.count(name) > 0; ++suffix)
      name = key + "#" + std::to_string(suffix);
    names.insert(name);
    settings->WriteString(kAusPathMRUSection, name, line);
  }
  settings->UpdateFile();
}

}  // namespace halyard
