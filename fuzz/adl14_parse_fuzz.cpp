// Fuzzed text through the reader as every caller uses it (the dialect detected, published ADL 1.4
// archetypes among the seeds); what a parse gives writes ADL that parses again and writes the
// same text (ADLParseFuzzSupport.h).
#include "ADLParseFuzzSupport.h"
#include "archetype/adl/ADLText.h"

namespace {

halyard::TRef<halyard::adl::IArchetype> ParseDetected(const std::string& text) {
  return halyard::adl::ParseADL(text, halyard::adl::kADLAutodetect);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return halyard::adl::FuzzADLParse(&ParseDetected, true, data, size);
}
