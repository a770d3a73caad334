// Fuzzed bytes read as an ADL file and as ADL text: the decoded text is UTF-8 without NUL, the
// dialect choice answers 1.1 or 1.2 for every text, and the 1.2 rewriting keeps the text's line
// ends (as many as it had) and leaves no use_node line with a comment or without its closing "/".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
  std::size_t start = 0;
  while (start < prepared.size()) {
    std::size_t end = prepared.find_first_of("\r\n", start);
    if (end == std::string::npos) end = prepared.size();
    const std::string_view line(prepared.data() + start, end - start);
    if (Trimmed(line).starts_with("use_node")) {
      Check(line.find("--") == std::string_view::npos);
      Check(line.ends_with("/"));
    }
    start = end + (prepared.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return 0;
}
