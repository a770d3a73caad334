// Formatted-text escapes: the simple decode for short values, the full decode with layout
// commands and word wrap, and the encoder.
#include "hl7/er7/HL7FTConverter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#include <immintrin.h>
// The one-pass wrap reads 32 bytes at a time where the processor has the instructions, which it
// asks for when it runs.
#define HALYARD_FT_WIDE_BLOCKS 1
#define HALYARD_FT_WIDE __attribute__((target("avx2,popcnt")))
#endif

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "hl7/er7/HL7ByteBlocks.h"

namespace halyard {

namespace {

constexpr std::string_view kDefaultDelimitors = "|^~\\&";
constexpr std::string_view kCodes[] = {"SP", "BR", "FI", "NF", "IN", "TI", "SK", "CE", "H", "E",
                                       "S",  "T",  "R",  "F",  "N",  "X",  "Z",  "C",  "M"};
// Input at most this long without layout or hexadecimal codes takes the simple decode.
constexpr std::size_t kSimpleDecodeLimit = 79;
// The lowest column a wrapped line may break at.
constexpr int kLowestBreakColumn = 41;
#if defined(HALYARD_FT_WIDE_BLOCKS)
std::atomic<bool> FTWideBlocks{true};
#endif
constexpr int kMaximumContinuationIndent = 20;
// A hexadecimal character has at most this many digits (U+10FFFF).
constexpr int kMaximumHexDigits = 6;

#if defined(__SSE2__)
// The set bits of a 16-bit mask, without the library call a processor without the population
// count instruction would take.
inline int FTCountBits16(unsigned mask) {
  mask = mask - ((mask >> 1) & 0x5555u);
  mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
  mask = (mask + (mask >> 4)) & 0x0F0Fu;
  return static_cast<int>((mask + (mask >> 8)) & 0x1Fu);
}
#endif

std::string Located(const char* text, const std::string& errorMessage) {
  return std::string(text) + errorMessage;
}

bool IsAddressChar(char32_t ch) {
  return ch == '!' || (ch >= '#' && ch <= ';') || ch == '=' || (ch >= '?' && ch <= '[') ||
         ch == ']' || ch == '_' || (ch >= 'a' && ch <= 'z') || ch == '~';
}

// A character of decoded text as a code point: the text is UTF-32, or UTF-8 bytes (where a byte
// of 0x80 or more is only part of a character).
char32_t CodeOf(char32_t ch) {
  return ch;
}
char32_t CodeOf(char ch) {
  return static_cast<unsigned char>(ch);
}

template <class TChar>
bool StartsWithNoCase(std::basic_string_view<TChar> text, std::size_t pos,
                      std::string_view prefix) {
  if (pos > text.size() || text.size() - pos < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char32_t ch = CodeOf(text[pos + i]);
    if (ch > 0x7F || AsciiToUpper(static_cast<char>(ch)) != prefix[i]) return false;
  }
  return true;
}

template <class TChar>
bool StartsWebAddress(std::basic_string_view<TChar> text, std::size_t pos) {
  // Asked at every character: most are not an "h".
  if (pos >= text.size() || (CodeOf(text[pos]) != U'h' && CodeOf(text[pos]) != U'H')) return false;
  return StartsWithNoCase(text, pos, "HTTP://") || StartsWithNoCase(text, pos, "HTTPS://");
}

// Whether the text is well-formed UTF-8. Runs of ASCII are passed eight bytes at a time.
bool FTIsWellFormedUtf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (pos + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + pos, 8);
      if ((word & 0x8080808080808080u) == 0) {
        pos += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    bool valid = false;
    Utf8DecodeNext(text, pos, &valid);
    if (!valid) return false;
  }
  return true;
}

// Both conversions take ASCII, by far the most common text, byte by byte, writing through a
// pointer into room made beforehand.
std::u32string ToU32(std::string_view utf8) {
  std::u32string result(utf8.size(), U'\0');
  char32_t* out = result.data();
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {
      *out++ = byte;
      ++pos;
    } else {
      *out++ = Utf8DecodeNext(utf8, pos);
    }
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
  return result;
}

void AppendLine(std::string& out, const std::string& text) {
  out += text;
}

// Writes the UTF-8 form of a decoded character (one of ToU32 or of a hexadecimal escape, both
// Unicode scalar values) and returns the byte after it.
char* PutFTCharacter(char* next, char32_t ch) {
  if (ch > kMaxCodePoint || (ch >= 0xD800 && ch <= 0xDFFF)) ch = kReplacementCharacter;
  if (ch < 0x80) {
    *next++ = static_cast<char>(ch);
  } else if (ch < 0x800) {
    *next++ = static_cast<char>(0xC0 | (ch >> 6));
    *next++ = static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    *next++ = static_cast<char>(0xE0 | (ch >> 12));
    *next++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    *next++ = static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    *next++ = static_cast<char>(0xF0 | (ch >> 18));
    *next++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    *next++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    *next++ = static_cast<char>(0x80 | (ch & 0x3F));
  }
  return next;
}

void AppendLine(std::string& out, const std::u32string& text) {
  const std::size_t at = out.size();
  // Four bytes at most for each character; the room grows as a string's does.
  const std::size_t most = at + 4 * text.size();
  if (out.capacity() < most) out.reserve(std::max(2 * out.capacity(), most));
  out.resize(most);
  char* next = out.data() + at;
  for (char32_t ch : text) {
    if (ch < 0x80)
      *next++ = static_cast<char>(ch);
    else
      next = PutFTCharacter(next, ch);
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
}

// Whether an escape sequence of `input` is a character-set switch (\C..\ or \M..\), which only
// the full decode knows.
bool HoldsCharacterSetSwitch(std::string_view input, char escape) {
  std::size_t open = input.find(escape);
  while (open != std::string_view::npos) {
    std::size_t close = input.find(escape, open + 1);
    if (close == std::string_view::npos) return false;
    if (close > open + 1) {
      char code = AsciiToUpper(input[open + 1]);
      if (code == 'C' || code == 'M') return true;
    }
    open = input.find(escape, close + 1);
  }
  return false;
}

// The length of the well-formed UTF-8 sequence of two bytes or more at `pos`, or 0.
inline std::size_t MultiByteSequenceAt(std::string_view text, std::size_t pos) {
  return Utf8MultiByteSequenceLength(reinterpret_cast<const unsigned char*>(text.data()) + pos,
                                     text.size() - pos);
}

}  // namespace

int FTWordWrapMaximumCharacters() {
  if (IsFrameworkStopped()) return kFTWordWrapMaximumCharactersDefault;
  try {
    TRef<IebStorage> storage = Framework()->GlobalStorage();
    if (!storage) return kFTWordWrapMaximumCharactersDefault;
    int value = storage->ReadInteger(kCommonHL7SettingsSection, kFTWordWrapMaximumCharactersKey,
                                     kFTWordWrapMaximumCharactersDefault);
    // A line length below 1 would wrap every character onto a line of its own without end.
    return value < 1 ? kFTWordWrapMaximumCharactersDefault : value;
  } catch (const EFrameworkShutdown&) {
    return kFTWordWrapMaximumCharactersDefault;
  }
}

TFTConverter::TFTConverter(std::string_view delimitors, bool leaveBoldCode)
    : TFTConverter(delimitors, leaveBoldCode, FTWordWrapMaximumCharacters()) {}

TFTConverter::TFTConverter(std::string_view delimitors, bool leaveBoldCode, int lineLength)
    : FLineLength(lineLength < 1 ? kFTWordWrapMaximumCharactersDefault : lineLength),
      FLeaveBoldCodes(leaveBoldCode) {
  if (delimitors.size() < 5) delimitors = kDefaultDelimitors;
  FFieldChar = delimitors[0];
  FComponentChar = delimitors[1];
  FRepeatChar = delimitors[2];
  FEscChar = delimitors[3];
  FSubComponentChar = delimitors[4];
}

bool SegmentReadsWhole(std::string_view line, std::string_view delimitors, std::string& reason) {
  const std::string_view separators =
      delimitors.size() >= 5 ? delimitors : std::string_view(kDefaultDelimitors);
  const char escape = separators[3];
  std::string splitters;
  for (std::size_t index = 0; index < 5; ++index)
    if (index != 3) splitters += separators[index];
  // The reader takes the first three bytes as the name, wherever the first field begins.
  const std::string_view name = line.substr(0, 3);
  if (name.size() < 3 || name.find_first_of(separators) != std::string_view::npos) {
    reason = "the segment name \"" + std::string(name) + "\" holds a separator";
    return false;
  }
  std::size_t start = 0;
  if (line.starts_with("MSH") || line.starts_with("FHS") || line.starts_with("BHS")) {
    start = line.find(separators[0], 4);
    if (start == std::string_view::npos) return true;
    ++start;
  }
  TFTConverter converter(separators, true, kFTWordWrapMaximumCharactersDefault);
  std::string output;
  while (start <= line.size()) {
    std::size_t end = line.find_first_of(splitters, start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view value = line.substr(start, end - start);
    if (value.find(escape) != std::string_view::npos) {
      try {
        converter.decodeFTInto(value, false, output);
        converter.decodeFTInto(value, true, output);

      } catch (const Exception& e) {
        reason = e.Message();
        return false;
      }
    }
    start = end + 1;
  }
  return true;
}

std::string TFTConverter::SingleDecode(std::string_view input) {
  TFTConverter converter(kDefaultDelimitors, true);
  return converter.decodeFT(input, true);
}

// ---------------------------------------------------------------------------------------------
// Encoding

// Which bytes go out as they came: everything but line breaks, tabs, control characters, the
// highlight markers and the converter's separators. Long runs of them (a Base64 PDF of many
// megabytes, most prose) are found eight bytes at a time.
struct TFTConverter::TPlainScanner {
  static constexpr std::uint64_t kOnes = 0x0101010101010101u;
  static constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  bool Plain[256];
  std::uint64_t SeparatorWords[5];

  explicit TPlainScanner(const TFTConverter& owner) {
    const char separators[] = {owner.FEscChar, owner.FComponentChar, owner.FSubComponentChar,
                               owner.FFieldChar, owner.FRepeatChar};
    for (int byte = 0; byte < 256; ++byte) Plain[byte] = byte >= 0x20;
    for (char ch : separators) Plain[static_cast<unsigned char>(ch)] = false;
    for (int k = 0; k < 5; ++k)
      SeparatorWords[k] = kOnes * static_cast<unsigned char>(separators[k]);
#if defined(__SSE2__)
    for (int k = 0; k < 5; ++k) Special.Separators[k] = BroadcastByte(separators[k]);
#endif
  }
  bool IsPlain(char ch) const { return Plain[static_cast<unsigned char>(ch)]; }
  // Whether any of the eight bytes is not plain: a byte below 0x20, or a byte equal to a
  // separator (a zero byte once the separator is taken away). Both tests are exact.
  bool BlockHasSpecial(std::uint64_t word) const {
    std::uint64_t found = (word - kOnes * 0x20) & ~word;
    for (std::uint64_t separatorWord : SeparatorWords) {
      const std::uint64_t equal = word ^ separatorWord;
      found |= (equal - kOnes) & ~equal;
    }
    return (found & kHighBits) != 0;
  }
#if defined(__SSE2__)
  // The bytes of a block that are not plain, one bit each: a byte at most 0x1F, or one equal to
  // a separator.
  struct TSpecialBytes {
    __m128i Control = _mm_set1_epi8(0x1F);
    __m128i Separators[5];
    __m128i Vector(__m128i block) const {
      __m128i special = _mm_cmpeq_epi8(_mm_max_epu8(block, Control), Control);
      for (const __m128i& separator : Separators)
        special = _mm_or_si128(special, _mm_cmpeq_epi8(block, separator));
      return special;
    }
    unsigned Of(__m128i block) const {
      return static_cast<unsigned>(_mm_movemask_epi8(Vector(block)));
    }
  };
  // Made once with the scanner, for every run it finds.
  TSpecialBytes Special;
#endif
  // The end of the run of plain bytes that starts at `from`.
  std::size_t PlainRunEnd(std::string_view input, std::size_t from) const {
    const std::size_t size = input.size();
    std::size_t i = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has the instructions: the first byte of a
    // block that is not plain ends the run.
    for (; i + 16 <= size; i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input.data() + i));
      if (const unsigned found = Special.Of(block); found != 0)
        return i + static_cast<std::size_t>(__builtin_ctz(found));
    }
#endif
    for (std::uint64_t word; i + 8 <= size; i += 8) {
      std::memcpy(&word, input.data() + i, 8);
      if (BlockHasSpecial(word)) break;
    }
    while (i < size && IsPlain(input[i])) ++i;
    return i;
  }
};

bool TFTConverter::NeedsEncoding(std::string_view input) const {
  return TPlainScanner(*this).PlainRunEnd(input, 0) != input.size();
}

namespace {

// Makes room for `needed` more bytes after `out` in `result`, whose bytes up to `out` are the
// output so far; the new place of `out`.
char* GrowEncodeOutput(std::string& result, char* out, std::size_t needed) {
  const std::size_t used = static_cast<std::size_t>(out - result.data());
  result.resize(std::max(result.size() * 2, used + needed));
  return result.data() + used;
}

}  // namespace

std::string TFTConverter::encodeFT(std::string_view input) const {
  const TPlainScanner scanner(*this);
  const std::size_t size = input.size();
  const std::size_t firstSpecial = scanner.PlainRunEnd(input, 0);
  if (firstSpecial == size) return std::string(input);
  // Every byte goes straight to its place in the result, which is grown only where a run or an
  // escape would not fit; a block of sixteen bytes may be written whole before its first byte
  // that is not plain is known, the room after the output taking the rest.
  constexpr std::size_t kSlack = 16;
  std::string result;
  result.resize(size + size / 4 + kSlack);
  char* out = result.data();
  char* limit = out + result.size();
  const auto room = [&result](char*& at, char*& end, std::size_t needed) {
    if (static_cast<std::size_t>(end - at) >= needed) return;
    at = GrowEncodeOutput(result, at, needed);
    end = result.data() + result.size();
  };
  std::memcpy(out, input.data(), firstSpecial);
  out += firstSpecial;
#if defined(__SSE2__)
  // The scanner's block test (TSpecialBytes::Of) written out over locals: through its array of
  // separators the loop below keeps them in memory and runs about a quarter slower.
  const __m128i control = _mm_set1_epi8(0x1F);
  const __m128i separator0 = scanner.Special.Separators[0];
  const __m128i separator1 = scanner.Special.Separators[1];
  const __m128i separator2 = scanner.Special.Separators[2];
  const __m128i separator3 = scanner.Special.Separators[3];
  const __m128i separator4 = scanner.Special.Separators[4];
#endif
  // Columns of the current line, for tab stops: one for each character (not each byte). The
  // plain characters from `columnsFrom` on are counted only when a tab needs the column.
  std::size_t linePosition = 0;
  std::size_t columnsFrom = 0;
  std::size_t i = firstSpecial;
  for (;;) {
    const char ch = input[i];
    // The escape's letters (at most three), none for a tab or the line feed of a CR LF pair.
    char code[3] = {};
    std::size_t letters = 1;
    if (ch == '\r' || (ch == '\n' && (i == 0 || input[i - 1] != '\r'))) {
      code[0] = '.';
      code[1] = 'b';
      code[2] = 'r';
      letters = 3;
      // A new line starts after the escape.
      linePosition = static_cast<std::size_t>(0) - 5;
      // The line feed of a CR LF pair is passed over with its CR.
      if (ch == '\r' && i + 1 < size && input[i + 1] == '\n') ++i;
      columnsFrom = i + 1;
    } else if (ch == '\n') {
      letters = 0;
    } else if (ch == kFTHighlightOn) {
      code[0] = 'H';
    } else if (ch == kFTHighlightOff) {
      code[0] = 'N';
    } else if (ch == FEscChar) {
      code[0] = 'E';
    } else if (ch == FComponentChar) {
      code[0] = 'S';
    } else if (ch == FSubComponentChar) {
      code[0] = 'T';
    } else if (ch == FFieldChar) {
      code[0] = 'F';
    } else if (ch == FRepeatChar) {
      code[0] = 'R';
    } else if (ch == '\t') {
      letters = 0;
      for (std::size_t k = columnsFrom; k < i; ++k)
        if (scanner.IsPlain(input[k]) && !Utf8IsContinuationByte(input[k])) ++linePosition;
      columnsFrom = i + 1;
      const std::size_t spaces = 8 - linePosition % 8;
      room(out, limit, kSlack);
      std::memset(out, ' ', spaces);
      out += spaces;
      linePosition += spaces;
    } else {
      // Any other control character as its code, so that it reads back whatever else the value
      // holds (a decode drops raw control characters). Every other byte is plain or was escaped
      // above.
      static constexpr char kHex[] = "0123456789ABCDEF";
      code[0] = 'X';
      code[1] = kHex[(ch >> 4) & 0xF];
      code[2] = kHex[ch & 0xF];
      letters = 3;
    }
    if (letters != 0) {
      room(out, limit, kSlack);
      out[0] = FEscChar;
      std::memcpy(out + 1, code, 3);
      out[letters + 1] = FEscChar;
      out += letters + 2;
      linePosition += letters + 2;
    }
    if (++i == size) break;
    // The run of plain bytes up to the next one to escape.
#if defined(__SSE2__)
    bool special = false;
    for (; i + 16 <= size; i += 16, out += 16) {
      room(out, limit, kSlack);
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input.data() + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
      __m128i found = _mm_cmpeq_epi8(_mm_max_epu8(block, control), control);
      found = _mm_or_si128(found, _mm_cmpeq_epi8(block, separator0));
      found = _mm_or_si128(found, _mm_cmpeq_epi8(block, separator1));
      found = _mm_or_si128(found, _mm_cmpeq_epi8(block, separator2));
      found = _mm_or_si128(found, _mm_cmpeq_epi8(block, separator3));
      found = _mm_or_si128(found, _mm_cmpeq_epi8(block, separator4));
      if (const auto bits = static_cast<unsigned>(_mm_movemask_epi8(found)); bits != 0) {
        const auto plain = static_cast<std::size_t>(__builtin_ctz(bits));
        i += plain;
        out += plain;
        special = true;
        break;
      }
    }
    if (special) continue;
#endif
    const std::size_t runEnd = scanner.PlainRunEnd(input, i);
    room(out, limit, runEnd - i);
    std::memcpy(out, input.data() + i, runEnd - i);
    out += runEnd - i;
    i = runEnd;
    if (i == size) break;
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
  return result;
}

// The wrap of text that decodes to itself, as the full decode makes it: a line that has reached
// the line length breaks before the next character that is no space, after the last space,
// comma, hyphen or full stop up to the line length and from column 41 on (or past the line's
// leading spaces), else at the line length; the rest of the line begins the next one, and the
// character that made the break follows it without making another. A line that begins with a
// line length of spaces never breaks.
//
// The text is read once, in blocks of 32 or sixteen bytes: each block is checked (plain bytes,
// well-formed UTF-8, no web address) and its characters counted towards the end of the line, so
// that a line is looked at only where it breaks, and the output written where it was made room
// for once.
struct TFTConverter::TPlainWrap {
  // The characters needed once the wrap has ended: no count reaches it.
  static constexpr std::size_t kNoMoreLines = SIZE_MAX;
  // Where the blocks read end when the text is not taken.
  static constexpr std::size_t kNotTaken = SIZE_MAX;
  // The set bits of each byte value.
  static constexpr auto kBitCounts = [] {
    std::array<unsigned char, 256> counts{};
    for (unsigned byte = 0; byte < 256; ++byte)
      counts[byte] = static_cast<unsigned char>(std::popcount(byte));
    return counts;
  }();

  const TPlainScanner Scanner;
  const std::string_view Input;
  // Where the next output byte goes.
  char* Out;
  const std::size_t LineLength;
  const char LineBreak[5];
  // The end of the text without its trailing spaces: a line whose full length reaches it is the
  // last.
  std::size_t ContentEnd;
  std::size_t LineStart = 0;
  // The characters that made the breaks whose lines are being read again, the last first.
  std::size_t Waiting[16];
  std::size_t WaitingCount = 0;
  bool Refused = false;

  TPlainWrap(const TFTConverter& owner, std::string_view input, char* output)
      : Scanner(owner),
        Input(input),
        Out(output),
        LineLength(static_cast<std::size_t>(owner.FLineLength)),
        LineBreak{owner.FEscChar, '.', 'b', 'r', owner.FEscChar},
        ContentEnd(input.size()) {
    while (ContentEnd > 0 && input[ContentEnd - 1] == ' ') --ContentEnd;
  }

  static bool IsBreak(char ch) {
    return ch == ' ' || ch == ',' || ch == '-' || ch == '.';
  }
  static std::size_t CountBits(unsigned mask) {
    return static_cast<std::size_t>(kBitCounts[mask & 0xFFu] + kBitCounts[mask >> 8 & 0xFFu]);
  }

  // Whether a web address, as the decode finds one, has its "://" at `colon`.
  bool WebAddressAt(std::size_t colon) const {
    if (Input.substr(colon, 3) != "://") return false;
    return (colon >= 4 && StartsWebAddress(Input, colon - 4)) ||
           (colon >= 5 && StartsWebAddress(Input, colon - 5));
  }

  // Ends the line that is full at `full` (the first byte past its line length). Returns the
  // characters from `full` on that fill the next line, or kNoMoreLines when the rest of the text
  // is the last line.
  [[gnu::always_inline]] std::size_t EndLine(std::size_t full) {
    if (full >= ContentEnd) return kNoMoreLines;
    const char* text = Input.data();
    // The line breaks as the first character from `full` on that is no space comes, unless that
    // one made a break before and waits to be added after it as it came (the rest of the line
    // it broke being read again first). The one that comes is the next to wait.
    std::size_t coming = full;
    for (;;) {
      while (coming < ContentEnd && text[coming] == ' ') ++coming;
      while (WaitingCount > 0 && Waiting[WaitingCount - 1] < coming) --WaitingCount;
      if (WaitingCount == 0 || Waiting[WaitingCount - 1] != coming) break;
      --WaitingCount;
      ++coming;
    }
    if (coming >= ContentEnd) return kNoMoreLines;
    // A deeper nest of breaks read again than this is left to the general decode.
    if (WaitingCount == std::size(Waiting)) {
      Refused = true;
      return kNoMoreLines;
    }
    Waiting[WaitingCount++] = coming;
    std::size_t leadingSpaces = 0;
    while (text[LineStart + leadingSpaces] == ' ') ++leadingSpaces;
    const std::size_t lowest =
        std::max(static_cast<std::size_t>(kLowestBreakColumn), leadingSpaces + 1);
    std::size_t cut = full;
    // The characters of the line after the cut.
    std::size_t after = 0;
    bool found = false;
#if defined(__SSE2__)
    // The last break before the full line is most often among its last sixteen bytes: whether
    // it is a character of the search is told by the characters after it.
    if (lowest <= LineLength && full - LineStart >= 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + full - 16));
      const __m128i breaks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')),
                                                       _mm_cmpeq_epi8(block, _mm_set1_epi8(','))),
                                          _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('-')),
                                                       _mm_cmpeq_epi8(block, _mm_set1_epi8('.'))));
      if (const auto found16 = static_cast<unsigned>(_mm_movemask_epi8(breaks)); found16 != 0) {
        const auto last = static_cast<unsigned>(31 - __builtin_clz(found16));
        const auto continuations = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmplt_epi8(block, _mm_set1_epi8(static_cast<char>(0xC0)))));
        const std::size_t charsAfter = 15 - last - CountBits(continuations >> (last + 1));
        if (charsAfter <= LineLength - lowest) {
          cut = full - 16 + last + 1;
          after = charsAfter;
          found = true;
        }
        return Ended(cut, after, found, leadingSpaces);
      }
    }
#endif
    if (lowest <= LineLength) {
      std::size_t pos = full;
      for (std::size_t back = 1; back <= LineLength - lowest + 1; ++back) {
        do --pos;
        while (Utf8IsContinuationByte(text[pos]));
        if (IsBreak(text[pos])) {
          cut = pos + 1;
          after = back - 1;
          found = true;
          break;
        }
      }
    }
    return Ended(cut, after, found, leadingSpaces);
  }

  // The line ends at `cut`, `after` characters before the byte where it is full, after a break
  // when `found`.
  [[gnu::always_inline]] std::size_t Ended(std::size_t cut, std::size_t after, bool found,
                                           std::size_t leadingSpaces) {
    if (!found && LineLength <= leadingSpaces) return kNoMoreLines;
    Put(cut);
    std::memcpy(Out, LineBreak, sizeof LineBreak);
    Out += sizeof LineBreak;
    return LineLength - after;
  }

  // Writes the text from the line's start up to `end`, which starts the next line. Sixteen bytes
  // at a time where they are there to read: the room holds sixteen bytes more than the output.
  void Put(std::size_t end) {
    const std::size_t length = end - LineStart;
    const char* from = Input.data() + LineStart;
#if defined(__SSE2__)
    if (Input.size() - LineStart >= (length + 15) / 16 * 16) {
      for (std::size_t k = 0; k < length; k += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    } else
#endif
    {
      std::memcpy(Out, from, length);
    }
    Out += length;
    LineStart = end;
  }

  // Ends the lines that fill up in the block at `pos`, whose characters start at the bits of
  // `starts`, `needed` more filling the current line. Returns those needed after the block.
  [[gnu::noinline]] std::size_t EndLines(std::size_t pos, unsigned starts, std::size_t needed) {
    for (;;) {
      const std::size_t count = CountBits(starts);
      if (count <= needed) return needed - count;
      unsigned rest = starts;
      for (std::size_t k = needed; k > 0; --k) rest &= rest - 1;
      const auto at = static_cast<unsigned>(__builtin_ctz(rest));
      needed = EndLine(pos + at);
      if (needed == kNoMoreLines) return needed;
      // The next line's count starts at the full line's first byte.
      starts &= ~0u << at;
    }
  }

  // Checks and counts the block of sixteen bytes at `bytes`, which stand for the text's bytes
  // from `pos` on: only those of `live` are the text's. `owed`: the continuation bytes at the
  // block's start of a sequence that began before, then those at the next one's. False when the
  // text is not taken.
  [[gnu::always_inline]] bool Block(const char* bytes, std::size_t pos, unsigned live,
                                    unsigned& owed, std::size_t& needed) {
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i special = Scanner.Special.Vector(block);
    const __m128i colons = _mm_cmpeq_epi8(block, _mm_set1_epi8(':'));
    if (const unsigned stops =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(special, colons))) & live;
        stops != 0) {
      if ((static_cast<unsigned>(_mm_movemask_epi8(special)) & live) != 0) return false;
      for (unsigned colon = stops; colon != 0; colon &= colon - 1)
        if (WebAddressAt(pos + static_cast<unsigned>(__builtin_ctz(colon)))) return false;
    }
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block)) & live;
    unsigned continuations = 0;
    if ((high | owed) != 0) {
      // Continuation bytes (0x80 to 0xBF) are the signed bytes below 0xC0; they must be exactly
      // those the leads ask for (a lead from 0xE0 on asks for two, from 0xF0 on for three; the
      // last may end in the next block). The leads whose sequences have a narrower range, or
      // none, are checked whole.
      auto bytesAbove = [&](int byte) {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpgt_epi8(block, _mm_set1_epi8(static_cast<char>(byte)))));
      };
      continuations = static_cast<unsigned>(_mm_movemask_epi8(
                          _mm_cmplt_epi8(block, _mm_set1_epi8(static_cast<char>(0xC0))))) &
                      live;
      const unsigned leads = high & ~continuations;
      const unsigned three = bytesAbove(0xDF) & leads;
      const unsigned four = bytesAbove(0xEF) & leads;
      const unsigned expected = owed | leads << 1 | three << 2 | four << 3;
      if ((expected & 0xFFFFu) != continuations) return false;
      owed = expected >> 16;
      const __m128i narrow =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xE0))),
                                    _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xED)))),
                       _mm_cmpeq_epi8(_mm_and_si128(block, _mm_set1_epi8(static_cast<char>(0xFE))),
                                      _mm_set1_epi8(static_cast<char>(0xC0))));
      for (unsigned rare = (four | static_cast<unsigned>(_mm_movemask_epi8(narrow))) & live;
           rare != 0; rare &= rare - 1)
        if (MultiByteSequenceAt(Input, pos + static_cast<unsigned>(__builtin_ctz(rare))) == 0)
          return false;
    }
#else
    unsigned continuations = 0;
    for (unsigned k = 0; k < 16 && (live >> k & 1u) != 0; ++k) {
      const char ch = bytes[k];
      if (!Scanner.IsPlain(ch) || (ch == ':' && WebAddressAt(pos + k))) return false;
      if (Utf8IsContinuationByte(ch)) {
        continuations |= 1u << k;
      } else if (static_cast<unsigned char>(ch) >= 0x80) {
        const std::size_t length = MultiByteSequenceAt(Input, pos + k);
        if (length == 0) return false;
        owed |= ((1u << (length - 1)) - 1) << (k + 1);
      }
    }
    if ((owed & 0xFFFFu) != continuations) return false;
    owed >>= 16;
#endif
    const unsigned starts = ~continuations & live;
    const std::size_t count = CountBits(starts);
    if (count <= needed)
      needed -= count;
    else
      needed = EndLines(pos, starts, needed);
    return true;
  }

#if defined(HALYARD_FT_WIDE_BLOCKS)
  // The bytes the wide road stops at, as two tables of sixteen bytes (the separators, control
  // characters and the colon): a byte is one of them when the entry of its high four bits and
  // that of its low four bits share a bit. Each high half of them has a bit of its own: they are
  // ASCII, so there are at most eight.
  alignas(16) unsigned char HighHalves[16] = {};
  alignas(16) unsigned char LowHalves[16] = {};

  void MakeStopTables(const TFTConverter& owner) {
    auto add = [&](unsigned char byte) {
      const unsigned bit = 1u << (byte >> 4);
      HighHalves[byte >> 4] = static_cast<unsigned char>(bit);
      LowHalves[byte & 0xF] = static_cast<unsigned char>(LowHalves[byte & 0xF] | bit);
    };
    for (int byte = 0; byte < 0x20; ++byte) add(static_cast<unsigned char>(byte));
    for (char ch : {owner.FEscChar, owner.FComponentChar, owner.FSubComponentChar, owner.FFieldChar,
                    owner.FRepeatChar, ':'})
      add(static_cast<unsigned char>(ch));
  }

  // The `needed`-th character start of `starts` (from 0, fewer than its set bits).
  HALYARD_FT_WIDE static unsigned NthStart(unsigned starts, std::size_t needed) {
    // Halving the bits where it lies, without a branch to guess.
    unsigned at = 0;
    for (unsigned width : {16u, 8u, 4u, 2u, 1u}) {
      const auto below = static_cast<std::size_t>(__builtin_popcount(starts & ((1u << width) - 1)));
      const bool above = needed >= below;
      needed -= above ? below : 0;
      starts >>= above ? width : 0;
      at += above ? width : 0;
    }
    return at;
  }

  // As EndLines for a block of 32 bytes.
  HALYARD_FT_WIDE std::size_t EndWideLines(std::size_t pos, unsigned starts, std::size_t needed) {
    for (;;) {
      const auto count = static_cast<std::size_t>(__builtin_popcount(starts));
      if (count <= needed) return needed - count;
      const unsigned at = NthStart(starts, needed);
      needed = EndLine(pos + at);
      if (needed == kNoMoreLines) return needed;
      starts &= ~0u << at;
    }
  }

  // As Block for the whole blocks of 32 bytes from `pos` on; returns where they end, or
  // kNotTaken.
  HALYARD_FT_WIDE std::size_t WideBlocks(std::size_t pos, unsigned& owed, std::size_t& needed) {
    const std::size_t size = Input.size();
    const __m256i highTable =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(HighHalves)));
    const __m256i lowTable =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(LowHalves)));
    const __m256i halfMask = _mm256_set1_epi8(0x0F);
    for (; pos + 32 <= size; pos += 32) {
      const __m256i block =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Input.data() + pos));
      const __m256i kinds = _mm256_and_si256(
          _mm256_shuffle_epi8(highTable, _mm256_and_si256(_mm256_srli_epi16(block, 4), halfMask)),
          _mm256_shuffle_epi8(lowTable, _mm256_and_si256(block, halfMask)));
      if (!_mm256_testz_si256(kinds, kinds)) {
        for (std::size_t k = pos; k < pos + 32; ++k) {
          const char ch = Input[k];
          if (!Scanner.IsPlain(ch) || (ch == ':' && WebAddressAt(k))) return kNotTaken;
        }
      }
      const auto high = static_cast<unsigned>(_mm256_movemask_epi8(block));
      unsigned continuations = 0;
      if ((high | owed) != 0) {
        // As in Block.
        continuations = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), block)));
        const unsigned leads = high & ~continuations;
        const unsigned three = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(
                                   block, _mm256_set1_epi8(static_cast<char>(0xDF))))) &
                               leads;
        const unsigned four = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(
                                  block, _mm256_set1_epi8(static_cast<char>(0xEF))))) &
                              leads;
        const std::uint64_t expected =
            owed | std::uint64_t{leads} << 1 | std::uint64_t{three} << 2 | std::uint64_t{four} << 3;
        if (static_cast<unsigned>(expected) != continuations) return kNotTaken;
        owed = static_cast<unsigned>(expected >> 32);
        const __m256i narrow = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(0xE0))),
                            _mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(0xED)))),
            _mm256_cmpeq_epi8(_mm256_and_si256(block, _mm256_set1_epi8(static_cast<char>(0xFE))),
                              _mm256_set1_epi8(static_cast<char>(0xC0))));
        for (unsigned rare = four | static_cast<unsigned>(_mm256_movemask_epi8(narrow)); rare != 0;
             rare &= rare - 1)
          if (MultiByteSequenceAt(Input, pos + static_cast<unsigned>(__builtin_ctz(rare))) == 0)
            return kNotTaken;
      }
      const unsigned starts = ~continuations;
      const auto count = static_cast<std::size_t>(__builtin_popcount(starts));
      if (count <= needed)
        needed -= count;
      else
        needed = EndWideLines(pos, starts, needed);
    }
    return pos;
  }
#endif

  bool Run(bool wide) {
    const std::size_t size = Input.size();
    std::size_t pos = 0;
    unsigned owed = 0;
    std::size_t needed = LineLength;
#if defined(HALYARD_FT_WIDE_BLOCKS)
    if (wide && size >= 32) {
      pos = WideBlocks(0, owed, needed);
      if (pos == kNotTaken) return false;
    }
#else
    (void)wide;
#endif
    for (; pos + 16 <= size; pos += 16)
      if (!Block(Input.data() + pos, pos, 0xFFFFu, owed, needed)) return false;
    if (pos < size) {
      char last[16];
      std::memset(last, 'a', sizeof last);
      std::memcpy(last, Input.data() + pos, size - pos);
      if (!Block(last, pos, (1u << (size - pos)) - 1, owed, needed)) return false;
    }
    if (owed != 0 || Refused) return false;
    Put(size);
    return true;
  }
};

bool SetFTWrapWideBlocks(bool allowed) {
#if defined(HALYARD_FT_WIDE_BLOCKS)
  return FTWideBlocks.exchange(allowed);
#else
  (void)allowed;
  return false;
#endif
}

std::size_t TFTConverter::WrappedPlainTextRoom(std::size_t inputSize) const {
  const auto lineLength = static_cast<std::size_t>(FLineLength);
  const auto lowestBreak = static_cast<std::size_t>(kLowestBreakColumn);
  // Every line but the last holds at least the lowest break column or the line length. The
  // writes of sixteen bytes go up to fifteen bytes past the output.
  return inputSize + 5 * (inputSize / std::min(lineLength, lowestBreak) + 1) + 16;
}

bool TFTConverter::EncodeWrappedPlainText(std::string_view input, std::string& output) const {
  output.clear();
  return AppendWrappedPlainText(input, output);
}

bool TFTConverter::AppendWrappedPlainText(std::string_view input, std::string& output) const {
  const std::size_t before = output.size();
  for (char separator : {FEscChar, FComponentChar, FSubComponentChar, FFieldChar, FRepeatChar})
    if (static_cast<unsigned char>(separator) >= 0x80) return false;
  output.resize(before + WrappedPlainTextRoom(input.size()));
  TPlainWrap wrap(*this, input, output.data() + before);
#if defined(HALYARD_FT_WIDE_BLOCKS)
  static const bool processorHasWideBlocks = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  }();
  const bool wide = processorHasWideBlocks && FTWideBlocks;
  if (wide) wrap.MakeStopTables(*this);
#else
  const bool wide = false;
#endif
  const bool taken = wrap.Run(wide);
  output.resize(taken ? static_cast<std::size_t>(wrap.Out - output.data()) : before);
  return taken;
}

// ---------------------------------------------------------------------------------------------
// Decoding

std::string TFTConverter::decodeFT(std::string_view input, bool wordWrap,
                                   std::string_view errorLocation) {
  std::string output;
  decodeFTInto(input, wordWrap, output, errorLocation);
  return output;
}

void TFTConverter::decodeFTInto(std::string_view input, bool wordWrap, std::string& output,
                                std::string_view errorLocation) {
  // The output is made apart when it would overlap the input.
  if (!input.empty() && !output.empty() && input.data() < output.data() + output.size() &&
      output.data() < input.data() + input.size()) {
    output = decodeFT(input, wordWrap, errorLocation);
    return;
  }
  if (input.empty() || (input.size() == 1 && input[0] == FEscChar)) {
    output.clear();
    return;
  }
  bool hasEscape = input.find(FEscChar) != std::string_view::npos;
  if (!hasEscape) {
    // A character takes at most four bytes: text of four bytes a column or more is long enough.
    const auto lineLength = static_cast<std::size_t>(FLineLength);
    if (!wordWrap || input.size() < lineLength ||
        (input.size() < 4 * lineLength && Utf8Length(input) < lineLength)) {
      output.assign(input);
      return;
    }
  }
  std::string errorMessage;
  if (!errorLocation.empty()) errorMessage = " (" + std::string(errorLocation) + ")";
  if (hasEscape && input.size() <= kSimpleDecodeLimit) {
    const char layout[] = {FEscChar, '.'};
    const char hex[] = {FEscChar, 'X'};
    const char local[] = {FEscChar, 'Z'};
    if (input.find(std::string_view(layout, 2)) == std::string_view::npos &&
        input.find(std::string_view(hex, 2)) == std::string_view::npos &&
        input.find(std::string_view(local, 2)) == std::string_view::npos &&
        !HoldsCharacterSetSwitch(input, FEscChar) && Utf8Length(input) <= kSimpleDecodeLimit)
      return SimpleDecode(input, errorMessage, output);
  }
  if (!wordWrap && QuickDecode(input, output)) return;
  output = FullDecode(input, wordWrap, errorMessage);
}

std::string TFTConverter::decodeFTGeneral(std::string_view input, bool wordWrap,
                                          std::string_view errorLocation) {
  std::string errorMessage;
  if (!errorLocation.empty()) errorMessage = " (" + std::string(errorLocation) + ")";
  return FullDecode(input, wordWrap, errorMessage);
}

void TFTConverter::SimpleDecode(std::string_view input, const std::string& errorMessage,
                                std::string& result) const {
  result.clear();
  result.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] != FEscChar) {
      result += input[i];
      continue;
    }
    if (i + 2 >= input.size() || input[i + 2] != FEscChar)
      throw EFTInvalidTerminalEscapeCodes(Located("Invalid terminal escape codes", errorMessage));
    switch (AsciiToUpper(input[i + 1])) {
      case 'H':
        result += kFTHighlightOn;
        break;
      case 'E':
        result += FEscChar;
        break;
      case 'S':
        result += FComponentChar;
        break;
      case 'T':
        result += FSubComponentChar;
        break;
      case 'R':
        result += FRepeatChar;
        break;
      case 'F':
        result += FFieldChar;
        break;
      case 'N':
        result += kFTHighlightOff;
        break;
      default:
        throw EFTInvalidSimpleEscapeCode(Located("Invalid simple escape code", errorMessage));
    }
    i += 2;
  }
}

bool TFTConverter::QuickDecode(std::string_view input, std::string& output) const {
  const char escape = FEscChar;
  auto ascii = [](char ch) { return static_cast<unsigned char>(ch) < 0x80; };
  output.reserve(input.size());
  // Characters beyond ASCII take the general decode (as UTF-8 text).
  if (!ascii(escape) || !ascii(FFieldChar) || !ascii(FComponentChar) || !ascii(FRepeatChar) ||
      !ascii(FSubComponentChar))
    return false;
  output.clear();
  std::size_t i = 0;
  while (i < input.size()) {
    // The run of text up to the next escape, less control characters (the general decode
    // drops them).
    std::size_t end = input.find(escape, i);
    if (end == std::string_view::npos) end = input.size();
    std::size_t from = i;
    while (i < end) {
      const auto ch = static_cast<unsigned char>(input[i]);
      if (ch >= 0x80) {
        // A well-formed sequence reads back as the same bytes; an ill-formed one becomes U+FFFD
        // in the general decode.
        bool valid = false;
        Utf8DecodeNext(input, i, &valid);
        if (!valid) return false;
        continue;
      }
      if (ch <= 31) {
        output.append(input.data() + from, i - from);
        from = i + 1;
      }
      ++i;
    }
    output.append(input.data() + from, end - from);
    if (end == input.size()) break;
    const std::size_t close = input.find(escape, i + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view raw = input.substr(i + 1, close - i - 1);
    i = close + 1;
    if (raw.empty()) continue;
    // The code's letters, read as the general decode reads them: its number and dots are
    // ignored by the codes taken here; character sets, hexadecimal and local text are not
    // taken.
    const char first = AsciiToUpper(raw[0]);
    if (first == 'C' || first == 'M' || first == 'X' || first == 'Z') return false;
    char code[2];
    std::size_t letters = 0;
    for (char c : raw) {
      if (IsAsciiLetter(c)) {
        if (letters == 2) return false;
        code[letters++] = AsciiToUpper(c);
      } else if (!(c == '+' || c == '-' || c == '.' || IsAsciiDigit(c))) {
        return false;
      }
    }
    if (letters == 2) {
      if (code[0] != 'B' || code[1] != 'R') return false;
      // A line break; without word wrap and indents it only ends the line.
      output += "\r\n";
      continue;
    }
    if (letters != 1) return false;
    switch (code[0]) {
      case 'H':
        if (FLeaveBoldCodes) output += kFTHighlightOn;
        break;
      case 'N':
        if (FLeaveBoldCodes) output += kFTHighlightOff;
        break;
      case 'E':
        output += FEscChar;
        break;
      case 'S':
        output += FComponentChar;
        break;
      case 'T':
        output += FSubComponentChar;
        break;
      case 'R':
        output += FRepeatChar;
        break;
      case 'F':
        output += FFieldChar;
        break;
      default:
        return false;
    }
  }
  return true;
}

template <class TChar>
struct TFTConverter::TDecodeState {
  static constexpr bool kBytes = std::is_same_v<TChar, char>;
  using TText = std::basic_string<TChar>;
  using TView = std::basic_string_view<TChar>;

  const TFTConverter& Owner;
  // The input as UTF-32; for bytes, the input with ill-formed sequences replaced (empty when it
  // has none).
  const TText Storage;
  const TView Input;
  const TChar Escape;
  const std::string& ErrorMessage;
  const bool WordWrap;
  const int LineLength;  // INT_MAX without word wrap
  std::string Output;
  TText Line;
  std::size_t LineChars = 0;  // characters of Line, for bytes
  std::size_t Cursor = 0;     // 0-based position in Input
  int Indent = 0;
  int LineCursor = 0;
  int WordwrapIndent = 0;
  bool FillWrap = true;
  bool CentreNextLine = false;
  bool IsCentred = false;
  int URLStart = -1;  // columns, 1-based
  int URLEnd = -1;
  bool OnlySpacesKnown = false;
  const std::size_t Budget;  // in characters of Output and Line together

  TDecodeState(const TFTConverter& owner, std::string_view input, const std::string& errorMessage,
               bool wordWrap)
      : Owner(owner),
        Storage(MakeStorage(input)),
        Input(InputView(input)),
        Escape(static_cast<TChar>(static_cast<unsigned char>(owner.FEscChar))),
        ErrorMessage(errorMessage),
        WordWrap(wordWrap),
        LineLength(wordWrap ? owner.FLineLength : INT_MAX),
        Budget(FTDecodeOutputBudget(input.size(), owner.FLineLength)) {
    // Wrapped lines are at least as long as the lowest break column: room for their line ends.
    Output.reserve(input.size() + (wordWrap ? input.size() / 16 : 0) + 16);
    Line.reserve(std::min<std::size_t>(input.size(), static_cast<std::size_t>(owner.FLineLength)) +
                 16);
  }

  static TText MakeStorage(std::string_view input) {
    if constexpr (kBytes)
      return FTIsWellFormedUtf8(input) ? TText() : Utf8Sanitize(input);
    else
      return ToU32(input);
  }
  TView InputView(std::string_view input) const {
    if constexpr (kBytes)
      return Storage.empty() ? input : TView(Storage);
    else
      return Storage;
  }
  void Put(char32_t ch) {
    if constexpr (kBytes) {
      if (ch < 0x80)
        Line.push_back(static_cast<char>(ch));
      else
        Utf8Append(Line, ch);
      ++LineChars;
    } else {
      Line.push_back(ch);
    }
  }

  // The bytes of a well-formed UTF-8 character from its first byte.
  static std::size_t SequenceLength(TChar lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
  }
  // The character at `pos` of well-formed text, and the position after it.
  static char32_t NextChar(TView text, std::size_t& pos) {
    if constexpr (kBytes) {
      const auto byte = static_cast<unsigned char>(text[pos]);
      if (byte < 0x80) {
        ++pos;
        return byte;
      }
      return Utf8DecodeNext(text, pos);
    } else {
      return text[pos++];
    }
  }
  // The characters of well-formed text.
  static std::size_t CharCount(TView text) {
    if constexpr (kBytes) {
      std::size_t count = 0;
      for (char byte : text) count += !Utf8IsContinuationByte(byte);
      return count;
    } else {
      return text.size();
    }
  }
  // The position in Line of its character `column` (0-based; the end for LineLen()).
  std::size_t LinePosition(std::size_t column) const {
    if constexpr (kBytes) {
      if (LineChars == Line.size()) return column;
      std::size_t pos = 0;
      for (; column > 0; --column) pos += SequenceLength(Line[pos]);
      return pos;
    } else {
      return column;
    }
  }
  void AppendToLine(TView text) {
    Line.append(text);
    if constexpr (kBytes) LineChars += CharCount(text);
  }
  void AppendSpaces(std::size_t count) {
    Line.append(count, TChar(' '));
    if constexpr (kBytes) LineChars += count;
  }
  // Keeps the first `columns` characters of the line.
  void CutLine(std::size_t columns) {
    Line.resize(LinePosition(columns));
    if constexpr (kBytes) LineChars = columns;
  }

  // In characters.
  int LineLen() const {
    if constexpr (kBytes)
      return static_cast<int>(LineChars);
    else
      return static_cast<int>(Line.size());
  }
  bool URLStarted() const { return URLStart != -1; }
  bool BusyProcessingURL() const { return URLStart != -1 && URLEnd == -1; }
  bool IsPositionInURL(int column) const {
    return URLStart != -1 && column >= URLStart && (URLEnd == -1 || column <= URLEnd);
  }
  void CheckForURLStart(TView text, std::size_t index) {
    if (!URLStarted() && StartsWebAddress(text, index)) {
      URLStart = LineLen() + 1;
      URLEnd = -1;
    }
  }
  void CheckForURLEnd(char32_t ch) {
    if (BusyProcessingURL() && !IsAddressChar(ch)) URLEnd = LineLen();
  }
  // Bounded by the configured line length, whatever this call's wrapping.
  int Clamped(int count) const { return std::min(count, Owner.FLineLength); }

  void AddSpaces(int count) {
    for (int i = 0; i < count; ++i) AddChar(U' ');
  }

  bool OverBudget() const {
    return Output.size() + static_cast<std::size_t>(LineLen()) > Budget;
  }

  // The budget is spent: the line so far and the rest of the input as it was received.
  void KeepRestAsText() {
    AppendLine(Output, Line);
    Line.clear();
    LineChars = 0;
    AppendLine(Output, TText(Input.substr(Cursor)));
    Cursor = Input.size();
  }

  void Run() {
    while (Cursor < Input.size()) {
      if (OverBudget()) {
        KeepRestAsText();
        break;
      }
      if (!WordWrap) {
        // Unwrapped, a plain character only extends the line (web addresses matter only to
        // wrapping): the run up to the next escape is added at once, less control characters.
        std::size_t end = Input.find(Escape, Cursor);
        if (end == TView::npos) end = Input.size();
        while (Cursor < end) {
          std::size_t stop = Cursor;
          while (stop < end && CodeOf(Input[stop]) > 31) ++stop;
          const TView run = Input.substr(Cursor, stop - Cursor);
          Line.append(run);
          if constexpr (kBytes) {
            const std::size_t chars = CharCount(run);
            LineChars += chars;
            LineCursor += static_cast<int>(chars);
          } else {
            LineCursor += static_cast<int>(run.size());
          }
          Cursor = stop < end ? stop + 1 : stop;
        }
        if (Cursor < Input.size()) EscapeSequence();
        continue;
      }
      if (AddPlainRun()) continue;
      CheckForURLStart(Input, Cursor);
      if (Input[Cursor] == Escape) {
        EscapeSequence();
      } else {
        const char32_t ch = NextChar(Input, Cursor);
        if (ch > 31) AddChar(ch);
      }
    }
    bool onlyIndent = Indent != 0 && LineLen() == std::max(Indent, 0) &&
                      std::all_of(Line.begin(), Line.end(), [](TChar c) { return c == TChar(' '); });
    if (!onlyIndent) AppendLine(Output, Line);
  }

  // Adds the run of plain characters at the cursor that fits the rest of the line, all at once:
  // what the character path would do with each of them, as no wrap, no web address start or end
  // and no budget check falls inside it. False when there is no such run.
  bool AddPlainRun() {
    if (BusyProcessingURL()) return false;
    const std::size_t used = Output.size() + static_cast<std::size_t>(LineLen());
    std::size_t room = used < Budget ? Budget - used : 0;
    if (FillWrap) {
      const int length = LineLen();
      room = std::min<std::size_t>(room, length < LineLength ? LineLength - length : 0);
    }
    // Control characters are dropped, and an "h" may start a web address: the character path
    // takes them.
    auto ends = [this](TChar unit) {
      const char32_t ch = CodeOf(unit);
      return ch <= 31 || unit == Escape || ch == U'h' || ch == U'H';
    };
    std::size_t stop = Cursor;
    std::size_t chars = 0;
    if constexpr (kBytes) {
      // A character of several bytes never ends a run (all its bytes are 0x80 or more): the
      // characters are counted by their first bytes, the run stopping before one when the room
      // is full.
      const std::size_t size = Input.size();
      bool ended = false;
#if defined(__SSE2__)
      // Sixteen bytes at a time while none of them ends the run and their characters fit.
      const __m128i control = _mm_set1_epi8(0x1F);
      const __m128i escape = BroadcastByte(Escape);
      const __m128i lower = _mm_set1_epi8('h');
      const __m128i upper = _mm_set1_epi8('H');
      const __m128i firstLead = _mm_set1_epi8(static_cast<char>(0xC0));
      while (stop + 16 <= size) {
        const __m128i block =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(Input.data() + stop));
        __m128i special = _mm_cmpeq_epi8(_mm_max_epu8(block, control), control);
        special = _mm_or_si128(special, _mm_cmpeq_epi8(block, escape));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(block, lower));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(block, upper));
        const int specials = _mm_movemask_epi8(special);
        if (specials == 0) {
          // Continuation bytes (0x80 to 0xBF) are the signed bytes below 0xC0.
          const int continuations = _mm_movemask_epi8(_mm_cmplt_epi8(block, firstLead));
          const auto starts = static_cast<std::size_t>(16 - FTCountBits16(continuations));
          if (chars + starts <= room) {
            chars += starts;
            stop += 16;
            continue;
          }
        }
        // The run ends in this block. In a block of ASCII, one byte a character, it ends at the
        // first byte that ends it or does not fit, whichever comes first.
        if (_mm_movemask_epi8(block) == 0) {
          const auto taken = std::min<std::size_t>(
              specials == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(specials)),
              room - chars);
          chars += taken;
          stop += taken;
          ended = true;
        }
        break;
      }
#endif
      for (; !ended && stop < size; ++stop) {
        if (Utf8IsContinuationByte(Input[stop])) continue;
        if (chars == room || ends(Input[stop])) break;
        ++chars;
      }
      LineChars += chars;
    } else {
      const std::size_t limit = Cursor + std::min(room, Input.size() - Cursor);
      for (; stop < limit && !ends(Input[stop]); ++stop) {
      }
      chars = stop - Cursor;
    }
    if (stop == Cursor) return false;
    Line.append(Input.data() + Cursor, stop - Cursor);
    LineCursor += static_cast<int>(chars);
    Cursor = stop;
    return true;
  }

  void EscapeSequence() {
    std::size_t close = Input.find(Escape, Cursor + 1);
    if (close == TView::npos) {
      // An escape that is never closed is kept as text: dropping the rest would lose the value.
      // Wrapped under a deep indent every character may make a line, so the budget holds here
      // too.
      while (Cursor < Input.size()) {
        if (OverBudget()) return KeepRestAsText();
        const char32_t ch = NextChar(Input, Cursor);
        if (ch > 31) AddChar(ch);
      }
      return;
    }
    TView raw = Input.substr(Cursor + 1, close - Cursor - 1);
    Cursor = close + 1;
    if (raw.empty()) return;
    std::string code;
    int number = 0;
    char32_t first = CodeOf(raw[0]);
    char firstUpper = first <= 0x7F ? AsciiToUpper(static_cast<char>(first)) : '\0';
    if (firstUpper == 'C' || firstUpper == 'M' || firstUpper == 'X' || firstUpper == 'Z') {
      code = std::string(1, firstUpper);
      bool character = firstUpper == 'X';
      // A character is at most six digits and a Unicode scalar value; the numbers of the
      // ignored codes are checked for their digits only.
      if (character && raw.size() - 1 > static_cast<std::size_t>(kMaximumHexDigits))
        throw EFTInvalidDataInHexField(Located("Invalid data in Hex Field", ErrorMessage));
      for (std::size_t i = 1; i < raw.size(); ++i) {
        char32_t ch = CodeOf(raw[i]);
        int digit = ch <= 0x7F ? HexDigitValue(static_cast<char>(ch)) : -1;
        if (digit < 0)
          throw EFTInvalidDataInHexField(Located("Invalid data in Hex Field", ErrorMessage));
        if (character) number = number * 16 + digit;
      }
      if (character && (number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)))
        throw EFTInvalidDataInHexField(Located("Invalid data in Hex Field", ErrorMessage));
    } else {
      std::string numberText;
      for (std::size_t i = 0; i < raw.size();) {
        const char32_t ch = NextChar(raw, i);
        char c = ch <= 0x7F ? static_cast<char>(ch) : '\0';
        if (ch <= 0x7F && IsAsciiLetter(c)) {
          code += AsciiToUpper(c);
        } else if (c == '+' || c == '-' || (ch <= 0x7F && IsAsciiDigit(c))) {
          numberText += c;
        } else if (c == '.') {
        } else {
          std::string shown;
          Utf8Append(shown, ch);
          throw EFTInvalidEscapeSequence("Invalid escape sequence found \"\\" + shown + "\"");
        }
      }
      if (!TryStrToInt(numberText, number)) number = 1;
    }
    // Compared a character at a time: the codes are one or two letters.
    auto found = std::find_if(std::begin(kCodes), std::end(kCodes), [&](std::string_view known) {
      if (known.size() != code.size()) return false;
      for (std::size_t i = 0; i < known.size(); ++i)
        if (known[i] != code[i]) return false;
      return true;
    });
    if (found == std::end(kCodes))
      throw EFTInvalidFormatCode("Invalid escape sequence format code \"." + code + "\"");
    Execute(static_cast<TFormattedText>(found - std::begin(kCodes)), number);
  }

  void Execute(TFormattedText code, int number) {
    switch (code) {
      case TFormattedText::ftSkipLine: {
        if (number <= 0)
          throw EFTOnlyForwardLineSkipsAllowed(
              Located("Only forward line skips are allowed", ErrorMessage));
        int column = LineCursor;
        for (int i = 0, lines = std::min(number, kFTMaximumLineSkip); i < lines && !OverBudget();
             ++i)
          LineBreak();
        while (LineCursor < column && !OverBudget()) AddChar(U' ');
        break;
      }
      case TFormattedText::ftBreak:
        LineBreak();
        break;
      case TFormattedText::ftFillWrap:
        FillWrap = true;
        break;
      case TFormattedText::ftNoFillWrap:
        FillWrap = false;
        break;
      case TFormattedText::ftIndent:
        if (number > 0) {
          number = Clamped(number);
          // Never as deep as a whole line: every character would then wrap onto a line of its own.
          Indent = std::min(Indent + number, Owner.FLineLength - 1);
          if (LineCursor == 0) AppendSpaces(static_cast<std::size_t>(number));
        } else {
          if (-static_cast<long long>(number) > LineLen())
            throw EFTCannotIndentToNegativeNumber(
                Located("You cannot indent to a negative number", ErrorMessage));
          Indent += number;
        }
        break;
      case TFormattedText::ftTempIndent:
        if (LineCursor == 0) {
          if (number > 0) {
            AppendSpaces(static_cast<std::size_t>(Clamped(number)));
          } else {
            const auto length = static_cast<std::size_t>(LineLen());
            std::size_t cut = std::min<std::size_t>(length, -static_cast<long long>(number));
            CutLine(length - cut);
          }
        }
        break;
      case TFormattedText::ftSkipRight:
        HALYARD_ASSERT(number >= 0, "Can only add positive spaces");
        AddSpaces(Clamped(number));
        break;
      case TFormattedText::ftCentreNextLine:
        CentreNextLine = true;
        LineBreak();
        break;
      case TFormattedText::ftHighlight:
        if (Owner.FLeaveBoldCodes) AddChar(static_cast<char32_t>(kFTHighlightOn));
        break;
      case TFormattedText::ftNormal:
        if (Owner.FLeaveBoldCodes) AddChar(static_cast<char32_t>(kFTHighlightOff));
        break;
      case TFormattedText::ftEscape:
        AddChar(static_cast<unsigned char>(Owner.FEscChar));
        break;
      case TFormattedText::ftComponent:
        AddChar(static_cast<unsigned char>(Owner.FComponentChar));
        break;
      case TFormattedText::ftSubComponent:
        AddChar(static_cast<unsigned char>(Owner.FSubComponentChar));
        break;
      case TFormattedText::ftRepeat:
        AddChar(static_cast<unsigned char>(Owner.FRepeatChar));
        break;
      case TFormattedText::ftField:
        AddChar(static_cast<unsigned char>(Owner.FFieldChar));
        break;
      case TFormattedText::ftHexadecimal:
        if (number > 0) AddChar(static_cast<char32_t>(number));
        break;
      case TFormattedText::ftLocal:
      case TFormattedText::ftSingleByte:
      case TFormattedText::ftMultiByte:
        break;
    }
  }

  // Ends the line. A break made by a command takes the spaces that follow it in the input as the
  // indent of wrapped continuation lines.
  void LineBreak(bool fromCommand = true) {
    if (fromCommand) {
      int spaces = 0;
      for (std::size_t i = Cursor; i < Input.size() && Input[i] == TChar(' '); ++i) ++spaces;
      WordwrapIndent = std::min(spaces, kMaximumContinuationIndent);
    }
    if (IsCentred && WordWrap && LineLen() <= LineLength - 2)
      Line.insert(0, static_cast<std::size_t>((LineLength - LineLen()) / 2), TChar(' '));
    AppendLine(Output, Line);
    Output += "\r\n";
    OnlySpacesKnown = false;
    Line.assign(static_cast<std::size_t>(std::max(Indent, 0)), TChar(' '));
    LineChars = Line.size();
    IsCentred = CentreNextLine;
    CentreNextLine = false;
    LineCursor = 0;
    URLStart = -1;
    URLEnd = -1;
  }

  // Only spaces stand between the input cursor and a line skip or break command.
  bool OnlySpacesLeft() {
    if (OnlySpacesKnown) return true;
    std::size_t pos = Cursor;
    while (pos < Input.size() && Input[pos] == TChar(' ')) ++pos;
    if (pos >= Input.size() || Input[pos] != Escape) return false;
    std::size_t close = Input.find(Escape, pos + 1);
    if (close == TView::npos || close == pos + 1) return false;
    std::string code;
    for (std::size_t i = pos + 1; i < close; ++i) {
      if (CodeOf(Input[i]) > 0x7F) return false;
      code += AsciiToUpper(static_cast<char>(Input[i]));
    }
    if (!code.empty() && code[0] == '.') code.erase(0, 1);
    OnlySpacesKnown = code == "SP" || code == "BR";
    return OnlySpacesKnown;
  }

  void AddChar(char32_t ch) {
    if (kBytes && !WordWrap) {
      // Unwrapped, nothing but the line changes.
      Put(ch);
      ++LineCursor;
      return;
    }
    CheckForURLEnd(ch);
    if (FillWrap && !BusyProcessingURL() && LineLen() >= LineLength) {
      if (ch != U' ') {
        WrapLine();
      } else if (OnlySpacesLeft()) {
        ++LineCursor;
        return;
      }
    }
    Put(ch);
    ++LineCursor;
  }

  void WrapLine() {
    int leadingSpaces = 0;
    while (leadingSpaces < LineLen() && Line[static_cast<std::size_t>(leadingSpaces)] == TChar(' '))
      ++leadingSpaces;
    // A break inside the leading indent would leave the line as long as it was.
    int lowest = std::max(kLowestBreakColumn, leadingSpaces + 1);
    int breakColumn = 0;
    // The line is read from its end: `end` is where the character of `column` ends. The breaking
    // characters are ASCII, so for bytes the first byte of each character tells.
    std::size_t end = Line.size();
    std::size_t cut = 0;
    int column = LineLen();
    auto back = [&] {
      --end;
      if constexpr (kBytes)
        while (end > 0 && Utf8IsContinuationByte(Line[end])) --end;
    };
    for (const int highest = std::min(LineLength, LineLen()); column > highest; --column) back();
    for (; column >= lowest; --column) {
      const std::size_t after = end;
      back();
      char32_t ch = CodeOf(Line[end]);
      if ((ch == U' ' || ch == U',' || ch == U'-' || ch == U'.') && !IsPositionInURL(column)) {
        breakColumn = column;
        cut = after;
        break;
      }
    }
    if (breakColumn == 0) {
      if (!URLStarted()) {
        if (LineLength <= leadingSpaces) return;
        breakColumn = LineLength;
      } else {
        breakColumn = URLEnd + 1;
      }
    }
    breakColumn = std::min(breakColumn, LineLen());
    const int restChars = LineLen() - breakColumn;
    if (cut == 0) cut = LinePosition(static_cast<std::size_t>(breakColumn));
    TText rest = Line.substr(cut);
    Line.resize(cut);
    LineChars = static_cast<std::size_t>(breakColumn);
    LineBreak(false);
    if (LineLen() + restChars + WordwrapIndent < LineLength)
      AppendSpaces(static_cast<std::size_t>(WordwrapIndent));
    const TView restView(rest);
    // Where the rest fits the new line within the budget and cannot start a web address (the
    // break has ended any), the character path would only append it: it is taken at once.
    const auto restSize = static_cast<std::size_t>(restChars);
    if (!URLStarted() && Output.size() + static_cast<std::size_t>(LineLen()) + restSize <= Budget &&
        LineLen() + restChars <= LineLength &&
        std::none_of(restView.begin(), restView.end(),
                     [](TChar unit) { return unit == TChar('h') || unit == TChar('H'); })) {
      Line.append(restView);
      LineChars += restSize;
      LineCursor += restChars;
      return;
    }
    for (std::size_t i = 0, done = 0; i < restView.size(); ++done) {
      // Under a deep indent each character of the rest may wrap onto a line of its own: past the
      // budget the rest stays on this line as it is.
      if (OverBudget()) {
        Line.append(restView.substr(i));
        LineChars += static_cast<std::size_t>(restChars) - done;
        LineCursor += restChars - static_cast<int>(done);
        return;
      }
      CheckForURLStart(restView, i);
      AddChar(NextChar(restView, i));
    }
  }
};

std::string TFTConverter::FullDecode(std::string_view input, bool wordWrap,
                                     const std::string& errorMessage) {
  // The text is decoded as UTF-8 bytes unless the escape character is beyond ASCII (it then
  // stands for that code point, which only the UTF-32 form holds as one unit).
  if (static_cast<unsigned char>(FEscChar) < 0x80) {
    TDecodeState<char> state(*this, input, errorMessage, wordWrap);
    state.Run();
    return std::move(state.Output);
  }
  TDecodeState<char32_t> state(*this, input, errorMessage, wordWrap);
  state.Run();
  return std::move(state.Output);
}

// ---------------------------------------------------------------------------------------------
// Marker routines

std::string RemoveFTMarkerChars(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char ch : text)
    if (ch != kFTHighlightOn && ch != kFTHighlightOff && !(ch >= '\x0E' && ch <= '\x12'))
      result += ch;
  return result;
}

std::string BalanceBoldCodes(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 1);
  bool highlighted = false;
  for (char ch : text) {
    if (ch == kFTHighlightOn) {
      if (highlighted) continue;
      highlighted = true;
    } else if (ch == kFTHighlightOff) {
      if (!highlighted) continue;
      highlighted = false;
    }
    result += ch;
  }
  if (highlighted) result += kFTHighlightOff;
  return result;
}

}  // namespace halyard
