// Word wrap and text tables with random texts and widths.
#include <string>

#include "FuzzSupport.h"
#include "core/StringList.h"
#include "util/ebStringBuffer.h"
#include "util/ebTable.h"
#include "util/ebWordwrapText.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The range takes in zero and negative widths as well as usable ones; an exhausted input gives
  // the minimum, -2.
  int lineLength = input.ConsumeIntegralInRange<int>(-2, 300);
  std::string text = fuzz::TakeText(input, 512);
  fuzz::Guarded([&] { WordwrapText(text, lineLength); });
  fuzz::Guarded([&] {
    TCharSet exclude;
    exclude.set(2);
    exclude.set(3);
    TStringList lines;
    CreateWordwrapper(text, exclude, lineLength)->Execute(lines, input.ConsumeBool());
  });

  int width = input.ConsumeIntegralInRange<int>(-2, 300);
  fuzz::Guarded([&] {
    TRef<ITextTable> table = CreateTextTable();
    int rows = input.ConsumeIntegralInRange<int>(0, 6);
    for (int r = 0; r < rows; ++r) {
      TRef<ITextRow> row = table->AddRow();
      int cells = input.ConsumeIntegralInRange<int>(0, 6);
      // Each row draws its own cell count, so rows can be empty or of unequal length.
      for (int c = 0; c < cells; ++c) row->AddCell()->SetValue(fuzz::TakeText(input, 48));
    }
    table->GetasText(width);
    // The row check also protects the range: with no rows it would be 0 to -1, and
    // FuzzedDataProvider aborts when the minimum exceeds the maximum. Laying out again afterwards
    // exercises the table with a row gone, possibly its only one.
    if (table->RowCount() > 0) table->DeleteRow(input.ConsumeIntegralInRange<int>(0, rows - 1));
    table->GetasText(width);
  });
  return 0;
}
