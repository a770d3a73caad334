#include "util/UnicodeCharMap.h"

#include <array>
#include <map>
#include <set>

#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/Utf8.h"

namespace halyard {

namespace {

// In table order; a character met again keeps its first replacement.
constexpr std::array<TUnicodeCharMap, 65> kUnicodeCharMapTable = {{
    {0x02DC, "~"},        {0x00A6, "|"},
    {0x20AC, "E"},        {0x2026, "..."},
    {0x02C6, "^"},        {0x2030, "(0/00)"},
    {0x0152, "OE"},       {0x2122, "(TM)"},
    {0x0153, "oe"},       {0x00A3, "L"},
    {0x00A9, "(C)"},      {0x00AB, "<<"},
    {0x00AE, "(R)"},      {0x00B0, "(degree)"},
    {0x00B1, "+/-"},      {0x00B4, "'"},
    {0x00B5, "u"},        {0x00BB, ">>"},
    {0x00BC, "(1/4)"},    {0x00BD, "(1/2)"},
    {0x00BE, "(3/4)"},    {0x00E6, "ae"},
    {0x00D7, "*"},        {0x00F0, "d"},
    {0x00F7, "/"},        {0x00FE, "b"},
    {0x2002, ""},         {0x215B, "(1/8)"},
    {0x2150, "(1/7)"},    {0x2151, "(1/9)"},
    {0x2152, "(1/10)"},   {0x2153, "(1/3)"},
    {0x2154, "(2/3)"},    {0x2155, "(1/5)"},
    {0x2156, "(2/5)"},    {0x2157, "(3/5)"},
    {0x2158, "(4/5)"},    {0x2159, "(1/6)"},
    {0x215A, "(5/6)"},    {0x215B, "(1/8)"},
    {0x215C, "(3/8)"},    {0x215D, "(5/8)"},
    {0x215E, "(7/8)"},    {0x221A, "SQUARE ROOT"},
    {0x221E, "INFINITY"}, {0x2248, "ALMOST EQUAL TO"},
    {0x2260, "NOT EQUAL TO"}, {0x2261, "IDENTICAL TO"},
    {0x2264, "<="},       {0x2265, ">="},
    {0x2070, "^0"},       {0x00B9, "^1"},
    {0x00B2, "^2"},       {0x00B3, "^3"},
    {0x2074, "^4"},       {0x2075, "^5"},
    {0x2076, "^6"},       {0x2077, "^7"},
    {0x2078, "^8"},       {0x2079, "^9"},
    {0x207A, "^+"},       {0x207B, "^-"},
    {0x207C, "^="},       {0x263A, ":-)"},
    {0x263B, ":-)"},
}};

constexpr std::array<TTextEncoding, 3> kTransliterationEncodings = {teASCII, teWindows1252,
                                                                     teLatin1};

using TransliterationMap = std::map<char32_t, std::string_view>;

// The characters a code page can hold are those its 256 byte values decode to.
TransliterationMap BuildTransliterationMap(TTextEncoding encoding) {
  std::string allBytes;
  for (int byte = 0; byte < 256; ++byte) allBytes.push_back(static_cast<char>(byte));
  const std::string decoded = DecodeText(allBytes, encoding);
  std::set<char32_t> held;
  for (char32_t codePoint : TUtf8CodePoints(decoded)) held.insert(codePoint);
  TransliterationMap map;
  for (const TUnicodeCharMap& record : kUnicodeCharMapTable) {
    if (!held.contains(record.u)) map.emplace(record.u, record.s);
  }
  return map;
}

const TransliterationMap& TransliterationMapOf(TTransliterationTarget target) {
  static const std::array<TransliterationMap, 3> maps = {
      BuildTransliterationMap(kTransliterationEncodings[0]),
      BuildTransliterationMap(kTransliterationEncodings[1]),
      BuildTransliterationMap(kTransliterationEncodings[2])};
  return maps.at(static_cast<std::size_t>(target));
}

// -1 for an empty text, a digit that is not hexadecimal, or more than eight digits.
long long ParseRTFHexDigits(std::string_view digits) {
  if (digits.empty() || digits.size() > 8) return -1;
  long long value = 0;
  for (char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

bool TryGetTransliteration(TTransliterationTarget target, char32_t character,
                           std::string& replacement) {
  const TransliterationMap& map = TransliterationMapOf(target);
  auto found = map.find(character);
  if (found == map.end()) {
    replacement.clear();
    return false;
  }
  replacement.assign(found->second);
  return true;
}

bool HasTransliteration(TTransliterationTarget target, char32_t character) {
  return TransliterationMapOf(target).contains(character);
}

bool AnyTransliterationHolds(char c) {
  for (const TUnicodeCharMap& record : kUnicodeCharMapTable)
    if (record.s.find(c) != std::string_view::npos) return true;
  return false;
}

bool NeedsTransliteration(TTransliterationTarget target, std::string_view text) {
  const TransliterationMap& map = TransliterationMapOf(target);
  for (char32_t codePoint : TUtf8CodePoints(text)) {
    if (map.contains(codePoint)) return true;
  }
  return false;
}

std::string TransliterateText(TTransliterationTarget target, std::string_view text) {
  const TransliterationMap& map = TransliterationMapOf(target);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    bool valid = true;
    const char32_t codePoint = Utf8DecodeNext(text, pos, &valid);
    auto found = valid ? map.find(codePoint) : map.end();
    if (found != map.end()) out.append(found->second);
    else out.append(text.substr(start, pos - start));
  }
  return out;
}

std::string RoundTripThroughCharset(TTransliterationTarget target, std::string_view text) {
  const TTextEncoding encoding = kTransliterationEncodings.at(static_cast<std::size_t>(target));
  return DecodeText(EncodeText(text, encoding), encoding);
}

std::string RTFHexEscapeToText(std::string_view AHexDigits, bool APerformSubstitutions) {
  try {
    const long long value = ParseRTFHexDigits(AHexDigits);
    // An unreadable escape stands for no character; its low byte (255) would put a letter in.
    if (value < 0) return {};
    if ((value >= 0 && value <= 12) || (value >= 14 && value <= 31) || value == 127) return {};
    const std::string character =
        DecodeText(std::string(1, static_cast<char>(value & 0xFF)), teANSI);
    if (!APerformSubstitutions) return character;
    std::size_t pos = 0;
    std::string replacement;
    if (!character.empty() &&
        TryGetTransliteration(ttASCII, Utf8DecodeNext(character, pos), replacement)) {
      return replacement;
    }
    return RoundTripThroughCharset(ttASCII, character);
  } catch (...) {
    PassOnOutOfMemory();
    return {};
  }
}

}  // namespace halyard
