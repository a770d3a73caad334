// Plain paragraphs into formatted text, character by character as the RTF writer and the RTF
// reader together would take them.
#include "convert/ParagraphFT.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "convert/RTF2QD.h"
#include "convert/RTFSections.h"
#include "core/CharClass.h"
#include "core/Encoding.h"
#include "core/Utf8.h"
#include "util/ConfigList.h"
#include "util/UnicodeCharMap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halyard::rtf2hl7 {

namespace {

constexpr std::string_view kParagraphFTRewritten = "u8226 ?";
constexpr std::string_view kParagraphFTHeaderEnd = "//endheader";
constexpr int kParagraphFTMaxEmpty = 3;

// Printable ASCII (0x20 to 0x7E), which both sides of the RTF leave as it is.
constexpr bool IsParagraphFTPlain(char16_t unit) { return unit >= 0x20 && unit < 0x7F; }

// Four UTF-16 units read as one little-endian word are all printable ASCII. Below 0x80 a unit
// under 0x20 borrows into its top bit when 0x20 is taken away, and only 0x7F carries into bit 7
// when 1 is added.
bool IsParagraphFTPlainQuad(std::uint64_t units) {
  constexpr std::uint64_t kOnes = 0x0001000100010001ull;
  if ((units & 0xFF80FF80FF80FF80ull) != 0) return false;
  return (((units - 0x20 * kOnes) & 0x8000800080008000ull) |
          ((units + kOnes) & 0x0080008000800080ull)) == 0;
}

// The words of the RTF of plain paragraphs that the converter leaves to the reader: one of them in
// the settings' words to skip would take a run's group, or the whole document, away.
constexpr std::string_view kParagraphFTReaderWords[] = {
    "rtf",  "ansi",   "ansicpg", "deff",  "f",   "fnil", "fcharset", "red", "green",
    "blue", "pagebb", "li",      "ri",    "fi",  "sb",   "sa",       "fs",  "b",
    "i",    "ul",     "strike",  "super", "sub", "cf",   "highlight"};

bool SkipsParagraphFTWords(const std::string& skipGroups) {
  TConfigList words;
  words.ReadLine(skipGroups, " ;,:|");
  for (int i = 0; i < words.Count(); ++i) {
    std::string word = words[i];
    for (char& c : word) c = AsciiToLower(c);
    for (const std::string_view used : kParagraphFTReaderWords) {
      if (word == used) return true;
    }
  }
  return false;
}

constexpr bool kParagraphFTLittleEndian = std::endian::native == std::endian::little;

// Code points of UTF-8 text: the bytes that are not continuation bytes.
std::size_t ParagraphFTCodePoints(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

TParagraphFTWriter::TParagraphFTWriter(const TRTFReaderSettings& settings, int lineLength)
    : FUsable(!SkipsParagraphFTWords(settings.SkipGroups)),
      FSubstitutions(settings.PerformCharSubstitutions),
      FLineLength(lineLength) {}

bool TParagraphFTWriter::Run(std::u16string_view text, bool bold) {
  // A bold run's group switches bold on after its "{" and off at its "}", even when its text
  // comes to nothing.
  if (bold) {
    FOut += '\x02';
    ++FCodePoints;
  }
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    p = AppendPlain(p, end);
    if (p == end) break;
    const char16_t unit = *p++;
    if (unit < 0x80) {
      if (unit == u'\t') return false;
      // A line feed is "\line"; other control characters are not written.
      if (unit == u'\n') EndSection(true);
      continue;
    }
    if (unit == 0x2028) {  // the line separator, written as a line feed
      EndSection(true);
      continue;
    }
    if (unit == 0xFFFC) continue;  // the object replacement character is left out
    if (unit >= 0xD800 && unit <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
      // Two "\u" words, joined again by the reader.
      const char32_t character = 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (*p++ - 0xDC00);
      Utf8Append(FOut, character);
      ++FCodePoints;
      continue;
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      // UTF-8 has no lone surrogate; the document's UTF-8 holds "?" instead.
      FOut += '?';
      ++FCodePoints;
      continue;
    }
    AppendCharacter(unit);
  }
  if (bold) {
    FOut += '\x03';
    ++FCodePoints;
  }
  return true;
}

// Printable ASCII from `begin` on, up to the first other unit, which it returns.
const char16_t* TParagraphFTWriter::AppendPlain(const char16_t* begin, const char16_t* end) {
  const std::size_t at = FOut.size();
  FOut.resize(at + static_cast<std::size_t>(end - begin));
  char* const start = FOut.data() + at;
  char* out = start;
  const char16_t* p = begin;
#if defined(__SSE2__)
  // Sixteen units checked and narrowed together. Compared as signed, units from 0x8000 are below
  // 0x20 too.
  const __m128i low = _mm_set1_epi16(0x20);
  const __m128i high = _mm_set1_epi16(0x7E);
  for (; end - p >= 16; p += 16, out += 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    const __m128i outside =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(first, low), _mm_cmpgt_epi16(first, high)),
                     _mm_or_si128(_mm_cmplt_epi16(second, low), _mm_cmpgt_epi16(second, high)));
    if (_mm_movemask_epi8(outside) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, second));
  }
#endif
  if constexpr (kParagraphFTLittleEndian) {
    // Four units checked and narrowed together: the low bytes of the word's lanes.
    for (; end - p >= 4; p += 4, out += 4) {
      std::uint64_t units;
      std::memcpy(&units, p, sizeof units);
      if (!IsParagraphFTPlainQuad(units)) break;
      const std::uint64_t pairs = (units | (units >> 8)) & 0x0000FFFF0000FFFFull;
      const auto bytes = static_cast<std::uint32_t>(pairs | (pairs >> 16));
      std::memcpy(out, &bytes, sizeof bytes);
    }
  }
  for (; p < end && IsParagraphFTPlain(*p); ++p) *out++ = static_cast<char>(*p);
  const auto written = static_cast<std::size_t>(out - start);
  FOut.resize(at + written);
  FCodePoints += written;
  return p;
}

// A character of the basic plane past ASCII: a Windows-1252 escape where the code page has it,
// else "\u".
void TParagraphFTWriter::AppendCharacter(char32_t character) {
  std::string text;
  if (unsigned char byte = 0; CodePointToWindows1252(character, byte)) {
    const char digits[2] = {HexDigit(byte >> 4, THexCase::Lower),
                            HexDigit(byte & 0xF, THexCase::Lower)};
    text = RTFHexEscapeToText(std::string_view(digits, 2), FSubstitutions);
  } else {
    text = RTFUnicodeCharacterText(character, FSubstitutions);
  }
  FOut += text;
  FCodePoints += ParagraphFTCodePoints(text);
}

void TParagraphFTWriter::EndSection(bool lineFollows) {
  if (ParagraphTextHasOutput(std::string_view(FOut).substr(FStart))) {
    EndLeftParagraph(FOut, FStart, FCodePoints, FLineLength, lineFollows);
    FHadOutput = true;
    FEmptyCount = 0;
    FEmptyStart = FOut.size();
  } else if (FHadOutput && FEmptyCount < kParagraphFTMaxEmpty) {
    EndLeftParagraph(FOut, FStart, FCodePoints, FLineLength, lineFollows);
    ++FEmptyCount;
  } else {
    FOut.resize(FStart);
  }
  FStart = FOut.size();
  FCodePoints = 0;
}

// The text "u8226 ?" of a run stays in the formatted text whole: the blank before a word is never
// taken out. A "?" that a substitution gave only sends a document the way through RTF.
bool TParagraphFTWriter::Rewritten() const {
  const char* const begin = FOut.data();
  const char* const end = begin + FOut.size();
  const auto anchor = kParagraphFTRewritten.size() - 1;
  for (const char* from = begin + anchor; from < end; ++from) {
    from = static_cast<const char*>(std::memchr(from, '?', static_cast<std::size_t>(end - from)));
    if (from == nullptr) return false;
    if (std::string_view(from - anchor, anchor) == kParagraphFTRewritten.substr(0, anchor)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> TParagraphFTWriter::Finish() {
  EndSection(false);
  // Empty paragraphs after the last one with output are not written.
  if (FEmptyCount > 0) FOut.resize(FEmptyStart);
  if (Rewritten()) return std::nullopt;
  const std::size_t header = FOut.find(kParagraphFTHeaderEnd);
  if (header != std::string::npos) FOut.erase(0, header + kParagraphFTHeaderEnd.size());
  return std::move(FOut);
}

}  // namespace halyard::rtf2hl7
