// Compiler and machine message lines against an editor's text: the position reader and the
// "Fix Gello Source" rule never crash, and every position they give lies inside the text.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "gello_ui/ide/GelloMessageLines.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string line = input.ConsumeRandomLengthString(512);
  const std::string text = input.ConsumeRemainingBytesAsString();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const std::vector<int> lengths = GelloLineLengths(text);
  if (lengths.size() != lines.size()) __builtin_trap();

  const TGelloMessageLine message = ParseMessageLine(line, static_cast<int>(lines.size()));
  if (message.Length < 0) __builtin_trap();
  if (const auto range = MessageTextRange(lengths, message)) {
    if (range->Position < 0 || range->Length < 0) __builtin_trap();
    if (static_cast<std::size_t>(range->Position) + static_cast<std::size_t>(range->Length) > text.size())
      __builtin_trap();
  }
  if (const auto fix = GelloSourceFix(line, lines)) {
    if (fix->Position < 0 || static_cast<std::size_t>(fix->Position) > text.size()) __builtin_trap();
    if (message.Kind != kGelloMessageSuggestion) __builtin_trap();
  }
  return 0;
}
