// String-list CommaText and DelimitedText with random delimiters, quote characters and strict
// mode; comma text read back from what the list wrote gives the same items.
#include <string>

#include "FuzzSupport.h"
#include "core/StringList.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  char delimiter = input.ConsumeIntegral<char>();
  char quote = input.ConsumeIntegral<char>();
  bool strict = input.ConsumeBool();
  std::string text = input.ConsumeRemainingBytesAsString();

  TStringList list;
  list.SetCommaText(text);
  std::string written = list.CommaText();
  TStringList again;
  again.SetCommaText(written);
  if (again.Count() != list.Count()) __builtin_trap();
  for (int i = 0; i < list.Count(); ++i)
    if (again[i] != list[i]) __builtin_trap();

  TStringList custom;
  custom.SetDelimiter(delimiter);
  custom.SetQuoteChar(quote);
  custom.SetStrictDelimiter(strict);
  custom.SetDelimitedText(text);
  custom.SetDelimitedText(custom.DelimitedText());
  custom.SetText(text);
  custom.Text();
  return 0;
}
