// Fuzzed text through the ADL 1.2 parser; what a parse gives writes ADL that parses again and
// writes the same text (ADLParseFuzzSupport.h).
#include "ADLParseFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return halyard::adl::FuzzADLParse(&halyard::adl::ParseADL12, true, data, size);
}
