/*
 * Cuts UTF-8 text into words for spell checking, tells which words the options exempt, and maps
 * options to names and back. SplitSpellWords walks the text once by code point and records byte
 * offsets and lengths, with marks for a following period and for repetition. It takes every letter
 * or digit run outside skipped addresses. SpellWordIgnored and HasDualCapitals then judge a single
 * word, and the former shares IsWordLetter with the splitter. Nothing here keeps state between
 * calls.
 */
#include "spelling/SpellWords.h"

#include <array>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/Utf8.h"

namespace halyard {

namespace {

// Indexed by the numeric value of TSpellOption, so the order must match the enumeration; both name
// functions rely on it.
constexpr std::array<const char*, kSpellOptionCount> kOptionNames = {
    "soUpcase",       "soNumbers",     "soPrimaryOnly", "soRepeated",     "soDUalCaps",
    "soLiveSpelling", "soLiveCorrect", "soInternet",    "soAbbreviations"};

TSpellOptions OptionsOf(std::initializer_list<TSpellOption> list) {
  TSpellOptions options;
  for (TSpellOption option : list) options.Set(option, true);
  return options;
}

// Letters of any script: the ASCII letters and the code points from U+00C0 on, less the
// multiplication and division signs, the punctuation, symbol and ideographic-punctuation
// blocks, the private-use area, the variation selectors and the emoji and pictograph planes.
bool IsWordLetter(char32_t c) {
  if (c < 0x80) return IsAsciiLetter(static_cast<char>(c));
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xE000 && c <= 0xF8FF) return false;
  if (c >= 0xFE00 && c <= 0xFE0F) return false;
  if (c >= 0x1F000 && c <= 0x1FAFF) return false;
  // U+FFFD is Unicode's replacement character, so it separates words.
  return c != 0xFFFD;
}

bool IsApostrophe(char32_t c) {
  return c == '\'' || c == 0x2019;
}

bool IsBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == 0xA0;
}

// Blanks may stand between a word and its repetition; the line and page breaks added here may not.
bool IsSpace(char32_t c) {
  return IsBlank(c) || c == '\r' || c == '\n' || c == '\f';
}

// A stretch without blanks that an address reader would take: a scheme, "www." or an e-mail
// address.
bool LooksLikeInternetAddress(std::string_view chunk) {
  if (chunk.find("://") != std::string_view::npos) return true;
  if (chunk.size() > 4 && CompareText(chunk.substr(0, 4), "www.") == 0) return true;
  const std::size_t at = chunk.find('@');
  return at != std::string_view::npos && at > 0 &&
         chunk.find('.', at + 1) != std::string_view::npos;
}

}  // namespace

TSpellOptions AvailableSpellOptions() {
  return OptionsOf({TSpellOption::soUpcase, TSpellOption::soNumbers, TSpellOption::soPrimaryOnly,
                    TSpellOption::soRepeated, TSpellOption::soDUalCaps});
}

// Live spelling, live correction, internet and abbreviations are on here though absent from
// AvailableSpellOptions.
TSpellOptions DefaultSpellOptions() {
  return OptionsOf({TSpellOption::soLiveSpelling, TSpellOption::soLiveCorrect,
                    TSpellOption::soInternet, TSpellOption::soAbbreviations,
                    TSpellOption::soRepeated, TSpellOption::soDUalCaps});
}

std::string SpellOptionName(TSpellOption option) {
  return kOptionNames[static_cast<std::size_t>(option)];
}

// Leaves `option` untouched when the name is unknown.
bool SpellOptionFromName(std::string_view name, TSpellOption& option) {
  for (std::size_t index = 0; index < kOptionNames.size(); ++index)
    if (CompareText(name, kOptionNames[index]) == 0) {
      option = static_cast<TSpellOption>(index);
      return true;
    }
  return false;
}

std::vector<TSpellWord> SplitSpellWords(std::string_view text, bool skipInternet) {
  std::vector<TSpellWord> words;
  std::size_t pos = 0;
  // The word before, and whether only blanks came after it.
  std::string lastWord;
  bool onlyBlanksSinceLast = false;
  while (pos < text.size()) {
    std::size_t next = pos;
    const char32_t c = Utf8DecodeNext(text, next);
    if (IsSpace(c)) {
      if (!IsBlank(c)) onlyBlanksSinceLast = false;
      pos = next;
      continue;
    }
    if (skipInternet) {
      std::size_t end = pos;
      while (end < text.size()) {
        std::size_t after = end;
        if (IsSpace(Utf8DecodeNext(text, after))) break;
        end = after;
      }
      if (LooksLikeInternetAddress(text.substr(pos, end - pos))) {
        pos = end;
        // Forgetting the word before keeps words on either side of an address from counting as a
        // repetition.
        lastWord.clear();
        continue;
      }
    }
    // A code point beyond ASCII is replaced by 0 before the cast, which would otherwise cut U+2030
    // down to 0x30, the digit "0".
    if (!IsWordLetter(c) && !IsAsciiDigit(static_cast<char>(c < 0x80 ? c : 0))) {
      onlyBlanksSinceLast = false;
      pos = next;
      continue;
    }
    // A word: letters and digits, an apostrophe only between two of them.
    const std::size_t start = pos;
    std::size_t end = next;
    while (end < text.size()) {
      std::size_t after = end;
      const char32_t d = Utf8DecodeNext(text, after);
      if (IsWordLetter(d) || (d < 0x80 && IsAsciiDigit(static_cast<char>(d)))) {
        end = after;
        continue;
      }
      if (IsApostrophe(d) && after < text.size()) {
        std::size_t beyond = after;
        const char32_t e = Utf8DecodeNext(text, beyond);
        // Only a letter after the apostrophe carries the word on: "don't" stays whole, while
        // "dogs' " ends at the "s".
        if (IsWordLetter(e)) {
          end = beyond;
          continue;
        }
      }
      break;
    }
    TSpellWord word;
    word.Offset = start;
    word.Length = end - start;
    // The period stays outside the length: "etc." gives length 3 with Period set.
    word.Period = end < text.size() && text[end] == '.';
    const std::string_view spelling = text.substr(start, end - start);
    // "the the" marks the second word, but "the, the" does not, since the comma cleared the flag.
    word.Repeat = onlyBlanksSinceLast && !lastWord.empty() && Utf8SameText(lastWord, spelling);
    words.push_back(word);
    lastWord.assign(spelling);
    onlyBlanksSinceLast = true;
    pos = end;
  }
  return words;
}

bool HasDualCapitals(std::string_view word) {
  std::size_t pos = 0;
  char32_t c[3] = {0, 0, 0};
  for (int index = 0; index < 3; ++index) {
    if (pos >= word.size()) return false;
    c[index] = Utf8DecodeNext(word, pos);
  }
  // Beyond ASCII, a letter must also differ from its other case, so a letter without case is
  // neither upper nor lower.
  const auto upper = [](char32_t ch) {
    return ch < 0x80 ? IsAsciiUpper(static_cast<char>(ch))
                     : Utf8UpperCase(Utf8Encode(ch)) == Utf8Encode(ch) &&
                           Utf8LowerCase(Utf8Encode(ch)) != Utf8Encode(ch);
  };
  const auto lower = [](char32_t ch) {
    return ch < 0x80 ? IsAsciiLower(static_cast<char>(ch))
                     : Utf8LowerCase(Utf8Encode(ch)) == Utf8Encode(ch) &&
                           Utf8UpperCase(Utf8Encode(ch)) != Utf8Encode(ch);
  };
  // Only the first three characters count: "THe" is true, "THE" and "The" are false.
  return upper(c[0]) && upper(c[1]) && lower(c[2]);
}

bool SpellWordIgnored(std::string_view word, const TSpellOptions& options) {
  if (options.Has(TSpellOption::soNumbers))
    for (char ch : word)
      if (IsAsciiDigit(ch)) return true;
  if (options.Has(TSpellOption::soUpcase)) {
    bool letters = false;
    bool allCapitals = true;
    for (std::size_t pos = 0; pos < word.size();) {
      const std::size_t start = pos;
      const char32_t c = Utf8DecodeNext(word, pos);
      // Digits and apostrophes have no say, so "DON'T" counts as all capitals.
      if (!IsWordLetter(c)) continue;
      letters = true;
      const std::string_view one = word.substr(start, pos - start);
      if (Utf8UpperCase(one) != one) allCapitals = false;
    }
    // Without a letter, as in "2024", the word is not taken for capitals.
    if (letters && allCapitals) return true;
  }
  return false;
}

}  // namespace halyard
