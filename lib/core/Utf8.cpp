// UTF-8 decoding follows the Unicode recommendation for ill-formed input: each maximal
// well-formed prefix of a broken sequence becomes one U+FFFD.
#include "core/Utf8.h"

#include <cstdint>
#include <cstring>

namespace halyard {

namespace {

inline unsigned char Byte(std::string_view text, std::size_t pos) {
  return static_cast<unsigned char>(text[pos]);
}

// Ill-formed bytes compare after every code point and among themselves by value.
constexpr char32_t kInvalidByteBase = kMaxCodePoint + 1;

}  // namespace

std::size_t LeadingASCIILength(std::string_view text) {
  std::size_t length = 0;
  for (; length + 8 <= text.size(); length += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + length, sizeof word);
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80) ++length;
  return length;
}

char32_t Utf8DecodeNext(std::string_view text, std::size_t& pos, bool* valid) {
  const unsigned char lead = Byte(text, pos);
  if (lead < 0x80) {
    ++pos;
    if (valid) *valid = true;
    return lead;
  }
  int trailCount;
  char32_t codePoint;
  // The range of the first continuation byte excludes overlong forms, surrogates and values
  // above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailCount = 1;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trailCount = 2;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trailCount = 3;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++pos;
    if (valid) *valid = false;
    return kReplacementCharacter;
  }
  std::size_t next = pos + 1;
  for (int trail = 0; trail < trailCount; ++trail) {
    if (next >= text.size() || Byte(text, next) < low || Byte(text, next) > high) {
      pos = next;
      if (valid) *valid = false;
      return kReplacementCharacter;
    }
    codePoint = (codePoint << 6) | (Byte(text, next) & 0x3F);
    ++next;
    low = 0x80;
    high = 0xBF;
  }
  pos = next;
  if (valid) *valid = true;
  return codePoint;
}

void Utf8Append(std::string& out, char32_t codePoint) {
  if (codePoint > kMaxCodePoint || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    codePoint = kReplacementCharacter;
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

std::string Utf8Encode(char32_t codePoint) {
  std::string out;
  Utf8Append(out, codePoint);
  return out;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    if (Byte(text, pos) < 0x80)
      ++pos;
    else
      Utf8DecodeNext(text, pos);
  }
  return count;
}

std::size_t Utf16Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (Byte(text, pos) < 0x80) {
      ++pos;
      ++count;
    } else {
      count += Utf8DecodeNext(text, pos) > 0xFFFF ? 2 : 1;
    }
  }
  return count;
}

bool Utf8IsValid(std::string_view text) {
  bool valid = true;
  for (std::size_t pos = 0; pos < text.size();) {
    if (Byte(text, pos) < 0x80) {
      ++pos;
      continue;
    }
    Utf8DecodeNext(text, pos, &valid);
    if (!valid) return false;
  }
  return true;
}

std::string Utf8Sanitize(std::string_view text) {
  if (Utf8IsValid(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t start = pos;
    bool valid;
    char32_t codePoint = Utf8DecodeNext(text, pos, &valid);
    if (valid)
      out.append(text.substr(start, pos - start));
    else
      Utf8Append(out, codePoint);
  }
  return out;
}

std::size_t Utf8Advance(std::string_view text, std::size_t bytePos, std::size_t codePoints) {
  std::size_t pos = bytePos;
  for (; codePoints > 0 && pos < text.size(); --codePoints) {
    if (Byte(text, pos) < 0x80)
      ++pos;
    else
      Utf8DecodeNext(text, pos);
  }
  return pos < text.size() ? pos : text.size();
}

std::string Utf8Truncate(std::string_view text, std::size_t maxCodePoints) {
  return std::string(text.substr(0, Utf8Advance(text, 0, maxCodePoints)));
}

std::size_t Utf8SafeCut(std::string_view text, std::size_t maxBytes) {
  if (maxBytes >= text.size()) return text.size();
  // Only a sequence that starts in the three bytes before the cut and continues up to it can be
  // split; a lead byte is never swallowed by an earlier sequence, so decoding from it is exact.
  const std::size_t lowest = maxBytes >= 3 ? maxBytes - 3 : 0;
  for (std::size_t start = maxBytes; start > lowest;) {
    --start;
    if (Utf8IsContinuationByte(text[start])) continue;
    std::size_t end = start;
    Utf8DecodeNext(text, end);
    return end > maxBytes ? start : maxBytes;
  }
  return maxBytes;
}

std::string Utf8TruncateBytes(std::string_view text, std::size_t maxBytes) {
  return std::string(text.substr(0, Utf8SafeCut(text, maxBytes)));
}

std::string Utf8Copy(std::string_view text, std::size_t start, std::size_t count) {
  if (start < 1) start = 1;
  const std::size_t from = Utf8Advance(text, 0, start - 1);
  const std::size_t to = Utf8Advance(text, from, count);
  return std::string(text.substr(from, to - from));
}

char32_t CodePointUpper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c < 0x100) {
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    return c;
  }
  if (c == 0x131) return 'I';
  if (c == 0x17F) return 'S';  // long s
  if (c < 0x138) return (c & 1) ? c - 1 : c;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return (c & 1) ? c - 1 : c;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
  return c;
}

char32_t CodePointLower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c < 0x100) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
  if (c == 0x130) return 'i';
  if (c == 0x178) return 0xFF;
  if (c < 0x138) return (c & 1) ? c : c + 1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return (c & 1) ? c : c + 1;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  return c;
}

char32_t CodePointFold(char32_t c) {
  if (c == 0x130 || c == 0x131) return c;
  return CodePointUpper(c);
}

namespace {

template <char32_t (*Map)(char32_t)>
std::string MapCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char byte = Byte(text, pos);
    if (byte < 0x80) {
      out += static_cast<char>(Map(byte));
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    bool valid;
    const char32_t codePoint = Utf8DecodeNext(text, pos, &valid);
    if (valid)
      Utf8Append(out, Map(codePoint));
    else
      out.append(text.substr(start, pos - start));
  }
  return out;
}

// The next comparison unit: a folded code point, or one ill-formed byte.
char32_t NextFolded(std::string_view text, std::size_t& pos) {
  const unsigned char byte = Byte(text, pos);
  if (byte < 0x80) {
    ++pos;
    return CodePointFold(byte);
  }
  const std::size_t start = pos;
  bool valid;
  const char32_t codePoint = Utf8DecodeNext(text, pos, &valid);
  if (valid) return CodePointFold(codePoint);
  pos = start + 1;
  return kInvalidByteBase + byte;
}

}  // namespace

std::string Utf8UpperCase(std::string_view text) {
  return MapCase<CodePointUpper>(text);
}

std::string Utf8LowerCase(std::string_view text) {
  return MapCase<CodePointLower>(text);
}

int Utf8CompareText(std::string_view a, std::string_view b) {
  std::size_t posA = 0, posB = 0;
  while (posA < a.size() && posB < b.size()) {
    const char32_t foldedA = NextFolded(a, posA);
    const char32_t foldedB = NextFolded(b, posB);
    if (foldedA != foldedB) return foldedA < foldedB ? -1 : 1;
  }
  if (posA < a.size()) return 1;
  if (posB < b.size()) return -1;
  return 0;
}

bool Utf8SameText(std::string_view a, std::string_view b) {
  return Utf8CompareText(a, b) == 0;
}

TUtf8CodePoints::Iterator::Iterator(std::string_view text, std::size_t offset)
    : FText(text), FOffset(offset), FNext(offset) {
  Load();
}

void TUtf8CodePoints::Iterator::Load() {
  if (FOffset >= FText.size()) {
    FOffset = FNext = FText.size();
    FCodePoint = 0;
    FValid = true;
    return;
  }
  FNext = FOffset;
  FCodePoint = Utf8DecodeNext(FText, FNext, &FValid);
}

TUtf8CodePoints::Iterator& TUtf8CodePoints::Iterator::operator++() {
  FOffset = FNext;
  Load();
  return *this;
}

TUtf8CodePoints::Iterator TUtf8CodePoints::Iterator::operator++(int) {
  Iterator before = *this;
  ++*this;
  return before;
}

}  // namespace halyard
