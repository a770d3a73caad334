// Typed structured-numeric text through the split into the components of an HL7 SN.
// Properties: no crash; either the one error "Double separator in SN value" with the SN left as
// it was, or four components that together hold exactly the comparator characters, the digits
// and dots (before and after the separator) and at most one separator of the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "hl7/types/HL7Contrns.h"
#include "vmr/ebGelloArchetype.h"

using namespace halyard;
using namespace halyard::HL7_v2_VMR_V1;

namespace {

bool SnIsSeparator(char c) { return c == '+' || c == '-' || c == ':'; }
bool SnIsComparator(char c) { return c == '<' || c == '=' || c == '>'; }
bool SnIsNumber(char c) { return c == '.' || (c >= '0' && c <= '9'); }

void SnRequire(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto sn = MakeRef<TDefaultSN>();
  sn->SetComparator(text);
  sn->SetNum1("n1");
  sn->SetSeparator("s");
  sn->SetNum2("n2");
  std::size_t separators = 0;
  std::string comparator;
  std::string before;
  std::string after;
  for (const char c : text) {
    if (SnIsSeparator(c)) {
      ++separators;
    } else if (SnIsComparator(c)) {
      comparator += c;
    } else if (SnIsNumber(c)) {
      (separators ? after : before) += c;
    }
  }
  try {
    ParseSNValue(TRef<IHL7SN>(sn.get()));
  } catch (const Exception& e) {
    SnRequire(e.Message() == kDoubleSNSeparator && separators >= 2);
    SnRequire(sn->GetComparator() == text && sn->GetNum1() == "n1" && sn->GetSeparator() == "s" &&
              sn->GetNum2() == "n2");
    return 0;
  }
  SnRequire(separators <= 1);
  SnRequire(sn->GetComparator() == comparator);
  SnRequire(sn->GetNum1() == before);
  SnRequire(sn->GetNum2() == after);
  SnRequire(sn->GetSeparator().size() == separators);
  SnRequire(separators == 0 || SnIsSeparator(sn->GetSeparator()[0]));
  return 0;
}
