// Fuzzed text through the ADL 1.1 parser (ADLParseFuzzSupport.h); the written ADL 1.2 is parsed
// again and writes the same text.
#include "ADLParseFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return halyard::adl::FuzzADLParse(&halyard::adl::ParseADL11, true, data, size);
}
