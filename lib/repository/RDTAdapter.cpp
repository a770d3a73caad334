// Sortable tables of RDT rows.
#include "repository/RDTAdapter.h"

#include <filesystem>
#include <functional>

#include "core/SysUtils.h"
#include "hl7/IERRGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The field is an integer; -1 reads as not one.
bool RDTFieldIsNumber(const std::string& text) {
  // The fallback is itself the marker, so text that fails to convert and the number -1 both come
  // back as -1; "0" and "-2" pass.
  return StrToInt64Def(text, -1) != -1;
}

// Detects whether the column holds integers, writing "0" into its empty fields; with only
// empty fields the flag keeps its value.
void DetectNumberColumn(std::int32_t rows, std::int32_t position,
                        const std::function<TRef<IRDT>(std::int32_t)>& row, bool& numberColumn) {
  // The scan stops at the first value that is not an integer. Empty fields before that row have
  // then already become "0", while those after it stay empty.
  for (std::int32_t i = 0; i < rows; ++i) {
    TRef<IRDT> rdt = row(i);
    if (!rdt) continue;  // another segment between the first row and the last
    const std::string value = Trim(rdt->GetField_Value(position));
    if (value.empty()) {
      rdt->SetField_Value(position, "0");
      continue;
    }
    if (!RDTFieldIsNumber(value)) {
      numberColumn = false;
      return;
    }
    numberColumn = true;
  }
}

// Returns a negative, zero or positive result, with `order` 1 for ascending and -1 for descending.
// As text "10" comes before "9", because only the first characters decide; as numbers 9 comes
// before 10.
int CompareRDTFields(const std::string& a, const std::string& b, bool numberColumn, int order) {
  if (numberColumn) {
    const std::int64_t left = StrToInt64(a);
    const std::int64_t right = StrToInt64(b);
    if (left == right) return 0;
    return left > right ? order : -order;
  }
  const int compared = a.compare(b);
  // Reduced to -1, 0 or 1 before the multiplication, so `order` changes nothing but the sign.
  return (compared < 0 ? -1 : compared > 0 ? 1 : 0) * order;
}

// In-place quicksort: the middle row of each range as pivot, Hoare partitioning, recursion on
// the left part and a loop on the right.
void QuickSortRows(std::vector<std::string>& keys, std::int32_t low, std::int32_t high,
                   const std::function<int(const std::string&, const std::string&)>& compare,
                   const std::function<void(std::int32_t, std::int32_t)>& swap) {
  // Keys {3,1,2}: the pivot is 1, the scans stop at 3 and 1, and the swap gives {1,3,2} with i=1
  // and j=0. The loop goes on with low=1, where pivot 3 swaps the last two to {1,2,3}. Rows with
  // equal keys may change their order.
  while (low < high) {
    std::int32_t i = low;
    std::int32_t j = high;
    // A copy, because the swaps below can move another key into the middle slot while the scans
    // still compare with this one.
    const std::string pivot = keys[(low + high) / 2];
    do {
      while (compare(keys[i], pivot) < 0) ++i;
      while (compare(keys[j], pivot) > 0) --j;
      if (i <= j) {
        if (i != j) {
          std::swap(keys[i], keys[j]);
          // The caller's rows must follow each key swap, or keys[i] would no longer belong to row
          // i.
          swap(i, j);
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (low < j) QuickSortRows(keys, low, j, compare, swap);
    // After partitioning, i is past j and the keys below i are no greater than the pivot, so just
    // the range from i upwards is left for this loop.
    low = i;
  }
}

void LoadAdapterFile(THL7ComboBase& combo, const std::string& fileName) {
  // With an error code `exists` does not throw; a check that fails counts as a missing file and
  // raises the same error.
  std::error_code error;
  if (!std::filesystem::exists(fileName, error))
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(),
                                      "File \"%s\" does not exist", {fileName});
  combo.LoadFromFile(fileName);
}

std::vector<std::string> MessageLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each line ends at a carriage return: "A\rB\r" gives "A" and "B" with no empty line at the end,
  // while "A\r\rB" keeps the empty line in the middle. WriteLine and Sort use the position in this
  // list as a segment index.
  while (start < text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  // Every line gets its own terminator, the last one included, even if the text it was split from
  // had none there.
  for (const std::string& line : lines) text += line + "\r";
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TRDTAdapter

TRef<TRDTAdapter> TRDTAdapter::CreateFromCombo(THL7ComboBase& combo) {
  TRef<TRDTAdapter> adapter = MakeRef<TRDTAdapter>();
  THL7MsgTranslator& translator = combo.HL7Decoder();
  const std::int32_t count = translator.GetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const std::string name = translator.GetSegmentName(i);
    if (name == "RDT") {
      // A segment that does not offer the row interface is left out, so no null row comes in from
      // the message.
      if (TRef<IRDT> row = Supports<IRDT>(translator.GetSegment(i))) adapter->FRDT.push_back(row);
    } else if (name == "RDF") {
      adapter->FRDF = Supports<IRDF>(translator.GetSegment(i));
    } else if (name == "ERR") {
      adapter->FERR = Supports<IERR>(translator.GetSegment(i));
    }
  }
  return adapter;
}

TRef<TRDTAdapter> TRDTAdapter::CreateFromFile(const std::string& fileName) {
  THL7ComboBase combo;
  LoadAdapterFile(combo, fileName);
  return CreateFromCombo(combo);
}

TRef<TRDTAdapter> TRDTAdapter::CreateFromString(const std::string& message) {
  THL7ComboBase combo;
  combo.LoadFromString(message);
  return CreateFromCombo(combo);
}

// `at` checks the range; a negative index turns into a huge unsigned one and raises too.
TRef<IRDT> TRDTAdapter::GetRDT(std::int32_t index) { return FRDT.at(index); }

void TRDTAdapter::SetRDT(std::int32_t index, const TRef<IRDT>& value) { FRDT.at(index) = value; }

void TRDTAdapter::SetSortPosition(std::int32_t value) {
  // FSortPosition starts at -1, so the first choice of a column sorts. Choosing the same column
  // again after rows were added does not; that takes a call to Sort.
  if (value != FSortPosition) Sort(value, true);
}

void TRDTAdapter::SetReverse(bool value) {
  FReverse = value;
  FSortOrder = value ? -1 : 1;
}

void TRDTAdapter::Sort(std::int32_t fieldIndex, bool checkIfIsNumberColumn) {
  FSortPosition = fieldIndex;
  const auto rows = static_cast<std::int32_t>(FRDT.size());
  // Runs before the keys are read, so that they include the "0" written into empty fields. Without
  // the check, FNumberColumn keeps the result of an earlier sort.
  if (checkIfIsNumberColumn)
    DetectNumberColumn(rows, FSortPosition, [this](std::int32_t i) { return FRDT[i]; },
                       FNumberColumn);
  if (rows == 0) return;
  std::vector<std::string> keys;
  // Each field is read once up front; the comparisons then work on these copies, while the second
  // callback swaps the rows along with them.
  for (const TRef<IRDT>& row : FRDT) keys.push_back(row->GetField_Value(FSortPosition));
  QuickSortRows(
      keys, 0, rows - 1,
      [this](const std::string& a, const std::string& b) {
        return CompareRDTFields(a, b, FNumberColumn, FSortOrder);
      },
      [this](std::int32_t i, std::int32_t j) { std::swap(FRDT[i], FRDT[j]); });
}

// ---------------------------------------------------------------------------------------------
// TRDTAdapterLite

TRef<TRDTAdapterLite> TRDTAdapterLite::CreateFromCombo(THL7ComboBase& combo) {
  TRef<TRDTAdapterLite> adapter = MakeRef<TRDTAdapterLite>();
  adapter->SetHL7Translator(combo);
  return adapter;
}

TRef<TRDTAdapterLite> TRDTAdapterLite::CreateFromFile(const std::string& fileName) {
  TRef<TRDTAdapterLite> adapter = MakeRef<TRDTAdapterLite>();
  adapter->FHL7Combo->LoadFromFile(fileName);
  return adapter;
}

TRef<TRDTAdapterLite> TRDTAdapterLite::CreateFromString(const std::string& message) {
  TRef<TRDTAdapterLite> adapter = MakeRef<TRDTAdapterLite>();
  adapter->FHL7Combo->LoadFromString(message);
  return adapter;
}

void TRDTAdapterLite::SetHL7Translator(THL7ComboBase& source) {
  FInitialised = false;
  // The message goes across as text, so later changes to the source do not reach the held copy.
  // The flag is cleared because the segment positions found earlier belong to the old message.
  FHL7Combo->LoadFromString(source.AsString());
}

TRef<IRDTAdapter> TRDTAdapterLite::AsRDTAdapter() {
  return TRDTAdapter::CreateFromCombo(*FHL7Combo);
}

void TRDTAdapterLite::WriteLine(std::int32_t index, const std::string& line, bool insert) {
  // The edit is made on the message text and the whole message is then parsed again. That can move
  // segments, so FInitialised is cleared at the end and the next Refresh has to find the positions
  // anew.
  std::vector<std::string> lines = MessageLines(FHL7Combo->AsString());
  // An index past the last line appends, whether inserting or replacing.
  if (index >= static_cast<std::int32_t>(lines.size())) {
    lines.push_back(line);
  } else if (insert) {
    lines.insert(lines.begin() + index, line);
  } else {
    // The new content under the old segment's name.
    const std::string oldName = lines[index].substr(0, lines[index].find('|'));
    // Replacing "RDT|1|2" with "rdt|9" gives "RDT|9". A new line without a bar leaves the old name
    // alone; the size stands in for npos, which `substr` would reject.
    lines[index] = oldName + line.substr(line.find('|') == std::string::npos ? line.size()
                                                                              : line.find('|'));
  }
  FHL7Combo->LoadFromString(JoinLines(lines));
  FInitialised = false;
}

void TRDTAdapterLite::Add(const TRef<IRDT>& rdt) {
  Refresh();
  const std::string line = THL7ComboBase::SegmentString("RDT", rdt);
  // With rows at segments 3 to 5 the new line goes in at 6. Without rows the index is the segment
  // count, which puts it at the end.
  const std::int32_t at = FEndRDTIndex < 0 ? HL7Translator().GetCount() : FEndRDTIndex + 1;
  WriteLine(at, line, true);
}

void TRDTAdapterLite::Clear() {
  Refresh();
  if (FStartRDTIndex < 0) return;
  // Goes from the last row down, so that a deletion does not shift the segments still to be
  // deleted.
  for (std::int32_t i = FEndRDTIndex; i >= FStartRDTIndex; --i) HL7Translator().DeleteSegment(i);
  FInitialised = false;
}

TRef<IRDF> TRDTAdapterLite::GetRDF() {
  Refresh();
  return FRDFIndex < 0 ? nullptr : Supports<IRDF>(HL7Translator().GetSegment(FRDFIndex));
}

TRef<IERR> TRDTAdapterLite::GetERR() {
  Refresh();
  return FERRIndex < 0 ? nullptr : Supports<IERR>(HL7Translator().GetSegment(FERRIndex));
}

TRef<IRDT> TRDTAdapterLite::GetRDT(std::int32_t index) {
  Refresh();
  if (FStartRDTIndex < 0) return nullptr;
  // The index counts segments from the first RDT, so another segment standing between the rows
  // uses up an index and gives null.
  return Supports<IRDT>(HL7Translator().GetSegment(FStartRDTIndex + index));
}

std::int32_t TRDTAdapterLite::GetRowCount() {
  Refresh();
  // Both ends count: a first row at 3 and a last one at 5 make 3 rows.
  return FStartRDTIndex < 0 ? 0 : FEndRDTIndex - FStartRDTIndex + 1;
}

void TRDTAdapterLite::SetRDF(const TRef<IRDF>& value) {
  Refresh();
  if (FRDFIndex < 0) return;
  WriteLine(FRDFIndex, THL7ComboBase::SegmentString("RDF", value), false);
}

void TRDTAdapterLite::SetRDT(std::int32_t index, const TRef<IRDT>& value) {
  Refresh();
  if (FStartRDTIndex < 0) return;
  WriteLine(FStartRDTIndex + index, THL7ComboBase::SegmentString("RDT", value), false);
}

void TRDTAdapterLite::SetSortPosition(std::int32_t value) {
  if (value != FSortPosition) Sort(value, true);
}

void TRDTAdapterLite::SetReverse(bool value) {
  FReverse = value;
  FSortOrder = value ? -1 : 1;
}

void TRDTAdapterLite::Sort(std::int32_t fieldIndex, bool checkIfIsNumberColumn) {
  Refresh();
  FSortPosition = fieldIndex;
  const std::int32_t rows = GetRowCount();
  if (checkIfIsNumberColumn)
    DetectNumberColumn(rows, FSortPosition, [this](std::int32_t i) { return GetRDT(i); },
                       FNumberColumn);
  if (rows == 0) return;
  std::vector<std::string> keys;
  for (std::int32_t i = 0; i < rows; ++i) {
    TRef<IRDT> row = GetRDT(i);
    // A segment that is no row still gets a key, which keeps keys[i] in step with the line at
    // first + i.
    keys.push_back(row ? row->GetField_Value(FSortPosition) : std::string());
  }
  // The row segments swap places inside the held message.
  std::vector<std::string> lines = MessageLines(FHL7Combo->AsString());
  const std::int32_t first = FStartRDTIndex;
  QuickSortRows(
      keys, 0, rows - 1,
      [this](const std::string& a, const std::string& b) {
        return CompareRDTFields(a, b, FNumberColumn, FSortOrder);
      },
      [&](std::int32_t i, std::int32_t j) { std::swap(lines[first + i], lines[first + j]); });
  // The new order exists only in `lines` until this load puts it into the held message.
  FHL7Combo->LoadFromString(JoinLines(lines));
  FInitialised = false;
}

}  // namespace halyard
