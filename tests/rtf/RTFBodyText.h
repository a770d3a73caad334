// The body text our group state reads from a document, for the tests of lib/rtf.
#pragma once

#include <string>
#include <string_view>

#include "rtf/RTFGroupState.h"

namespace halyard {

// What the state collects outside every destination, taken as a reader takes it: before braces
// and control words, so the bytes of one character stay together.
inline std::string RTFBodyText(std::string_view source, TRTFGroupState& state) {
  TRTFTokenizer tokenizer(source);
  TRTFToken token;
  std::string body;
  while (tokenizer.Next(token)) {
    const bool textToken =
        token.Kind == TRTFTokenKind::Text || token.Kind == TRTFTokenKind::HexByte;
    if (!textToken && state.HasText()) {
      std::string text = state.TakeText();
      if (state.Destination().empty()) body += text;
    }
    state.Feed(token);
  }
  if (state.Destination().empty()) body += state.TakeText();
  return body;
}

inline std::string RTFBodyText(std::string_view source) {
  TRTFGroupState state;
  return RTFBodyText(source, state);
}

}  // namespace halyard
