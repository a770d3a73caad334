// RTF tokens of any bytes: the spans laid end to end give the input exactly, and the readers'
// group state decodes the tokens into valid UTF-8 or refuses the nesting.
#include <string>

#include "FuzzSupport.h"
#include "core/Utf8.h"
#include "rtf/RTFGroupState.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  TRTFTokenizer tokenizer(source);
  TRTFToken token;
  std::size_t end = 0;
  TRTFGroupState state;
  std::string text;
  bool refused = false;
  while (tokenizer.Next(token)) {
    if (token.Offset != end || token.Length == 0) __builtin_trap();
    end += token.Length;
    if (refused) continue;
    try {
      if (state.Feed(token) == TRTFTokenUse::Control) text += state.TakeText();
    } catch (const Exception&) {
      refused = true;
    }
  }
  if (end != size) __builtin_trap();
  text += state.TakeText();
  if (!Utf8IsValid(text)) __builtin_trap();
  return 0;
}
