// Fuzzed comma text into the pathology request list and its row view: loading, selecting every
// row, filtering, code look-up, request items, writing a field and the stand-alone wrapper's
// comma text. Only the program's exceptions may come out; a row's values survive the list's
// own line writer and the wrapper's comma text unchanged.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/StrCase.h"
#include "repository/UAUSPathListWrapperImplementation.h"
#include "repository/ebAUSPathList.h"

using namespace halyard;

namespace {

// At most this many rows are walked per input, so that one input stays fast.
constexpr std::int32_t kRowsWalked = 64;

void CheckLineRoundTrip(const std::string& line) {
  const std::vector<std::string> values = SplitAusPathLine(line);
  // One empty value and no value are written alike (an empty line).
  if (values.size() == 1 && values[0].empty()) return;
  if (SplitAusPathLine(JoinAusPathLine(values)) != values) __builtin_trap();
}

void CheckWrapperRoundTrip(const std::vector<std::string>& values) {
  TRef<IAUSPathListWrapper> wrapper = NewAUSPathListWrapper();
  TAusPathList list;
  list.AddHeaders();
  std::vector<std::string> expected(values);
  expected.resize(kAusPathNamedFields);
  std::string line;
  for (std::size_t position = 0; position < expected.size(); ++position) {
    if (position > 0) line += ',';
    line += QuoteAusPathValue(expected[position]);
  }
  list.AddItem(line);
  list.ParseIt();
  TRef<IAUSPathListWrapper> rowView = NewAUSPathListWrapper(&list);
  wrapper->SetAsCSV(-1, rowView->GetAsCSV(0));
  if (wrapper->GetAsCSV(-1) != rowView->GetAsCSV(0)) __builtin_trap();
  list.SetItemIndex(0);
  for (std::int32_t position = 0; position < kAusPathNamedFields; ++position)
    if (list.GetFieldValue(position) != expected[static_cast<std::size_t>(position)])
      __builtin_trap();
}

void WalkRows(TAusPathList& list) {
  const std::int32_t rows = list.Count();
  for (std::int32_t row = 0; row < rows && row < kRowsWalked; ++row) {
    const TRef<TRequestItem> item = list.RequestItem(row);
    if (list.ItemIndex() != row) __builtin_trap();
    if (!item->Composite() && item->FullText() != list.ExtractItem(row)) __builtin_trap();
    const std::string code = list.GetFieldValue(apfCode);
    const std::int32_t found = list.CodeIndex(code);
    if (code == UpperCase(code) && (found < 0 || found > row)) __builtin_trap();
    (void)list.GetDisplayString(row);
    CheckLineRoundTrip(list.ExtractItem(row));
    CheckWrapperRoundTrip(SplitAusPathLine(list.ExtractItem(row)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string filter = fuzz::TakeText(input, 32);
  const std::string csv = fuzz::TakeText(input, 256);
  const std::int32_t position = input.ConsumeIntegralInRange<std::int32_t>(-2, 20);
  const std::string value = fuzz::TakeText(input, 32);
  const std::string text = input.ConsumeRemainingBytesAsString();

  TAusPathList list;
  list.LoadasString(text);
  if (!list.Filtered() && list.Count() != std::max(list.LineCount() - 2, 0)) __builtin_trap();
  WalkRows(list);
  fuzz::Guarded([&] { (void)list.GetMaxFieldLength(position); });
  fuzz::Guarded([&] { (void)list.GetFieldbyName(value); });

  list.SetFilter(filter);
  if (list.Count() > std::max(list.LineCount() - 2, 0)) __builtin_trap();
  WalkRows(list);
  list.AddFreeThyroidCodes();

  TRef<IAUSPathListWrapper> rowView = NewAUSPathListWrapper(&list);
  fuzz::Guarded([&] { rowView->SetAsCSV(0, csv); });
  fuzz::Guarded([&] {
    list.SetItemIndex(list.Count() > 0 ? 0 : -1);
    list.SetFieldValue(position < 0 ? 0 : position, value);
  });
  list.SetFilter("");
  WalkRows(list);

  TRef<IAUSPathListWrapper> record = NewAUSPathListWrapper();
  record->SetAsCSV(-1, csv);
  const std::string written = record->GetAsCSV(-1);
  TRef<IAUSPathListWrapper> copy = NewAUSPathListWrapper();
  copy->SetAsCSV(-1, written);
  if (copy->GetAsCSV(-1) != written) __builtin_trap();
  return 0;
}
