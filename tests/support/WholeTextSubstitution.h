// The character-set substitution worked out over each message's text as a whole, one character
// at a time: what the decorator's reply is checked against, in the tests and by a fuzz target.
#pragma once

#include <string>
#include <string_view>

#include "core/StrCase.h"
#include "core/Utf8.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/calls/HL7Combo.h"
#include "modifiers/DisplayDecorators.h"
#include "util/UnicodeCharMap.h"

namespace halyard {

// The substitution one character at a time: each decoded on its own and written as its
// look-alike (delimiters as their escapes, carriage returns dropped) or as its own bytes.
inline std::string SubstitutedOneByOne(std::string_view text, TTransliterationTarget target) {
  std::string delimiters = "|^~\\&";
  if (text.size() >= 8 && text.starts_with("MSH")) delimiters = std::string(text.substr(3, 5));
  std::string out;
  std::string replacement;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t character = Utf8DecodeNext(text, pos);
    if (character < 0x80 || !TryGetTransliteration(target, character, replacement)) {
      out.append(text.substr(start, pos - start));
      continue;
    }
    for (char c : replacement) {
      const std::size_t delimiter = delimiters.find(c);
      if (delimiter != std::string::npos)
        out += std::string{delimiters[3], "FSRET"[delimiter], delimiters[3]};
      else if (c != '\r')
        out += c;
    }
  }
  return out;
}

// The substitution over each message's text as a whole: the text put together, substituted one
// character at a time, passed through the target's set when not all ASCII, parsed again and
// every segment of the parse copied.
class TWholeTextSubstitution
    : public TDecoratorOf<TWholeTextSubstitution, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Substitute over the whole text"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override {
    THL7MsgTranslator& source = *translator;
    std::string charset;
    if (source.GetCount() > 0 && source.GetSegmentName(0) == "MSH")
      if (TRef<IMSH> msh = Supports<IMSH>(source.GetSegment(0)))
        if (msh->Character_Set_count() > 0) charset = msh->GetCharacter_Set(0);
    TTransliterationTarget target = ttASCII;
    if (charset.empty() || SameText(charset, "ASCII")) {
      target = ttASCII;
    } else if (SameText(charset, "8859/1")) {
      target = ttISO8859_1;
    } else if (SameText(charset, "Windows-1252")) {
      target = ttWindows1252;
    } else {
      CopyCurrentMessage(source);
      return;
    }
    std::string text = SubstitutedOneByOne(source.ExtractCurrentMessage(), target);
    if (LeadingASCIILength(text) != text.size()) text = RoundTripThroughCharset(target, text);
    THL7Combo scratch;
    scratch.LoadFromString(std::move(text));
    CopyCurrentMessage(scratch.HL7Decoder());
  }
};

}  // namespace halyard
