// Plain-text look-alikes for characters that ASCII, Windows-1252 or ISO 8859-1 cannot hold
// ("(C)" for the copyright sign, "<=" for less-than-or-equal...), and the decoding of RTF
// hexadecimal escapes ("\'e9") into text.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

// The character set a text is made to fit; callers pass it as a small integer in this order.
enum TTransliterationTarget { ttASCII = 0, ttWindows1252 = 1, ttISO8859_1 = 2 };

// One record of the replacement table: a character and its replacement (possibly empty).
struct TUnicodeCharMap {
  char32_t u;
  std::string_view s;
};

// True and the replacement when the target's map holds `character`; otherwise false and an empty
// replacement.
bool TryGetTransliteration(TTransliterationTarget target, char32_t character,
                           std::string& replacement);
bool HasTransliteration(TTransliterationTarget target, char32_t character);
// Whether the replacement of any character, for any target, holds `c`.
bool AnyTransliterationHolds(char c);
// True as soon as one character of the UTF-8 text is in the target's map.
bool NeedsTransliteration(TTransliterationTarget target, std::string_view text);
// Every character in the target's map replaced by its look-alike; everything else, ill-formed
// bytes included, copied unchanged.
std::string TransliterateText(TTransliterationTarget target, std::string_view text);
// The text encoded into the target's code page and decoded again: a character the code page
// cannot hold comes back as '?'.
std::string RoundTripThroughCharset(TTransliterationTarget target, std::string_view text);

// The text of an RTF hexadecimal escape, given the characters after "\'". The byte is read in the
// system ANSI code page; control characters other than carriage return give the empty text, and
// so do digits that are not hexadecimal. With `APerformSubstitutions` the character is made to fit
// ASCII (look-alike, else '?').
std::string RTFHexEscapeToText(std::string_view AHexDigits, bool APerformSubstitutions);

}  // namespace halyard
