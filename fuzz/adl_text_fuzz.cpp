// Fuzzed bytes read as an ADL file and as ADL text: the decoded text is UTF-8 without NUL, the
// dialect choice answers 1.1 or 1.2 for every text, and the 1.2 rewriting keeps the text's line
// ends (as many as it had) and leaves every use_node line without its comment and trailing
// blanks, the line as it was up to there (the path reads with or without a "/" after its last
// node, so none is added).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "archetype/adl/ADLText.h"
#include "core/Encoding.h"

using namespace halyard;
using namespace halyard::adl;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

// CR LF, LF and a lone CR each count as one line end.
std::size_t LineEnds(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) ++count;
  }
  return count;
}

// The lines of `s` without their ends (CR LF, LF or a lone CR); a text ending in a line end has
// an empty last line.
std::vector<std::string_view> Lines(std::string_view s) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\n' && s[i] != '\r') continue;
    lines.push_back(s.substr(start, i - start));
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(s.substr(start));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = DecodeADLBytes(bytes);
  Check(text.find('\0') == std::string::npos);
  Check(DecodeTextStrict(text, teUTF8) == text);

  const TADLDialectChoice choice = ChooseADLDialect(text, "autodetect");
  Check(choice.Version == "1.1" || choice.Version == "1.2");

  const std::string prepared = PrepareADL12Text(text);
  Check(LineEnds(prepared) == LineEnds(text));
  const std::vector<std::string_view> before = Lines(text);
  const std::vector<std::string_view> after = Lines(prepared);
  Check(before.size() == after.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::string_view line = after[i];
    if (!Trimmed(line).starts_with("use_node")) continue;
    Check(line.find("--") == std::string_view::npos);
    Check(!line.ends_with(" "));
    // Past the first line (which may lose a byte-order mark) and where no empty value was
    // filled in, the line is the one read up to its comment, without the blanks that end it.
    if (i == 0 || before[i].find(" = <>") != std::string_view::npos) continue;
    std::string_view expected = before[i].substr(0, before[i].find("--"));
    while (expected.ends_with(" ")) expected.remove_suffix(1);
    Check(line == expected);
  }
  return 0;
}
