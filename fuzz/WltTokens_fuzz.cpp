// The token, number and hexadecimal helpers of the protocol units over any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "wlt/wltHex.h"
#include "wlt/wltUtil.h"

// Cuts the input into a separator, a word and a text, runs the single-call helpers on them, then
// splits a copy of the text into tokens until nothing is left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  FuzzedDataProvider input(data, size);
  char sep = input.ConsumeIntegral<char>();
  std::string word = fuzz::TakeText(input, 32);
  std::string text = input.ConsumeRemainingBytesAsString();
  (void)StrToIntLenient(text);
  (void)HexToInt(text);
  if (HexToInt(IntToHex8(static_cast<std::int32_t>(text.size()))) !=
      static_cast<std::int32_t>(text.size()))
    __builtin_trap();
  (void)TokenIndex(word, text, sep);
  (void)TrimBlanks(text);
  (void)TrimControlAnsi(text);
  if (AsciiLowerCase(text).size() != text.size()) __builtin_trap();
  std::string rest = text;
  while (!rest.empty()) {
    std::size_t before = rest.size();
    std::string token = wlt::FetchToken(rest, sep);
    // Each call has to shorten the remainder, even when no separator is left; this bounds the loop
    // at one token per byte of text.
    if (rest.size() >= before) __builtin_trap();
    if (token.find(sep) != std::string::npos) __builtin_trap();
  }
  std::string reply = text;
  (void)LeadingNumber(reply);
  return 0;
}
