// Fuzzed text through the ADL 1.2 parser: a parse ends in a whole archetype or an exception, and a
// parsed archetype writes ADL that parses again and writes the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "archetype/adl/ADLParse.h"
#include "util/ebStringBuffer.h"

using namespace halyard;
using namespace halyard::adl;

namespace {

std::string Written(IArchetype& archetype) {
  TStringBuffer sb(4096, 4096);
  archetype.asADL(&sb);
  return sb.Data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IArchetype> archetype;
  try {
    archetype = ParseADL12(text);
  } catch (const std::exception&) {
    return 0;
  }
  const std::string first = Written(*archetype);
  std::string second;
  try {
    second = Written(*ParseADL12(first));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "written text does not parse: %s\n%s\n", e.what(), first.c_str());
    std::abort();
  }
  if (second != first) {
    std::fprintf(stderr, "written text changed:\n%s\n---\n%s\n", first.c_str(), second.c_str());
    std::abort();
  }
  return 0;
}
