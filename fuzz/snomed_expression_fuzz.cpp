// Fuzzed text through the SNOMED CT expression parser: a text that parses prints (without
// names, so no concept is looked up) a text that parses again and prints the same.
#include <string>

#include "FuzzSupport.h"
#include "terminology/SnomedCTParser.h"
#include "terminology/ebSnomedGrammar.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (RegisterSnomedCTParser(), true);
  (void)started;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Guarded([&] {
    TRef<IebSnomedUtterance> parsed = ParseSnomedExpression(text, "");
    if (!parsed) return;
    const std::string printed = parsed->asSnomedGrammar(false);
    TRef<IebSnomedUtterance> again = ParseSnomedExpression(printed, "");
    if (!again || again->asSnomedGrammar(false) != printed) __builtin_trap();
  });
  return 0;
}
