// The mobile-number rules on outside text: the normalised form is digits only and never longer
// than the text, the pattern answers within its bounds, and the subscriber part is a tail of the
// text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/CharClass.h"
#include "hl7/util/HL7MobileNumbers.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string digits = NormaliseMobileNumber(text);
  if (digits.size() > text.size()) std::abort();
  for (char c : digits)
    if (!IsAsciiDigit(c)) std::abort();
  if (IsAustralianMobileNumber(text)) {
    // A mobile number holds at most "+61", the brackets and blanks around nine digits.
    if (text.size() > 20) std::abort();
    if (NormaliseMobileNumber(text).empty()) std::abort();
  }
  const std::string subscriber = MobileNumberSubscriberPart(text);
  if (!subscriber.empty() && !text.ends_with(subscriber)) std::abort();
  return 0;
}
