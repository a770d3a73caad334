// UTF-8 text at the level of code points: decoding and encoding, counting, cutting without
// splitting a sequence, and case conversion of the Latin letters.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace halyard {

// Stands in for every ill-formed sequence when text is decoded.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

// True for the bytes 0x80-0xBF, which never start a sequence.
inline bool Utf8IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length of the well-formed sequence of two bytes or more at `p` (`available` bytes
// readable), or 0: for a lead byte below 128, an ill-formed sequence, or one cut short. The range
// of the first continuation byte excludes overlong forms, surrogates and values above U+10FFFF.
inline std::size_t Utf8MultiByteSequenceLength(const unsigned char* p, std::size_t available) {
  const unsigned char lead = p[0];
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (available < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  return length;
}

// Decodes the code point that starts at byte `pos` and moves `pos` past it. An ill-formed
// sequence gives U+FFFD and moves past its longest well-formed prefix (at least one byte), so a
// damaged sequence never swallows the character after it. `valid` (when given) tells which case it
// was. `pos` must be below text.size().
char32_t Utf8DecodeNext(std::string_view text, std::size_t& pos, bool* valid = nullptr);

// Appends the UTF-8 form of `codePoint`; surrogates and values above U+10FFFF append U+FFFD.
void Utf8Append(std::string& out, char32_t codePoint);
std::string Utf8Encode(char32_t codePoint);

// Number of code points; each ill-formed sequence counts as one (the U+FFFD it decodes to).
std::size_t Utf8Length(std::string_view text);
// The bytes of the ASCII stretch `text` starts with, read eight at a time.
std::size_t LeadingASCIILength(std::string_view text);
// Number of UTF-16 code units the text takes: two for a code point above U+FFFF, one for any
// other (an ill-formed sequence counts as the one U+FFFD it decodes to). Limits that other
// programs count in UTF-16 characters are measured with it.
std::size_t Utf16Length(std::string_view text);
bool Utf8IsValid(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD.
std::string Utf8Sanitize(std::string_view text);

// Byte offset reached from `bytePos` after moving over `codePoints` code points (text.size() when
// the text ends first).
std::size_t Utf8Advance(std::string_view text, std::size_t bytePos, std::size_t codePoints);
// The first `maxCodePoints` code points.
std::string Utf8Truncate(std::string_view text, std::size_t maxCodePoints);
// The longest prefix of at most `maxBytes` bytes that ends on a sequence boundary, and its length.
std::size_t Utf8SafeCut(std::string_view text, std::size_t maxBytes);
std::string Utf8TruncateBytes(std::string_view text, std::size_t maxBytes);
// Up to `count` code points from code point `start` (1-based, as the classic Copy).
std::string Utf8Copy(std::string_view text, std::size_t start, std::size_t count);

// Simple (one-to-one) case mapping of ASCII, the Latin-1 Supplement and Latin Extended-A; every
// other code point maps to itself. "ß" has no one-letter capital and stays; "ÿ" and "Ÿ" (U+0178)
// pair up; dotless "ı" capitalises to "I" and dotted "İ" lowers to "i", as Unicode maps them.
char32_t CodePointUpper(char32_t codePoint);
char32_t CodePointLower(char32_t codePoint);
// The form two code points are compared in when case is ignored: the capital, except that "ı"
// and "İ" keep their own identity (neither equals "i" nor "I").
char32_t CodePointFold(char32_t codePoint);

// Case conversion of UTF-8 text; ill-formed bytes are copied unchanged.
std::string Utf8UpperCase(std::string_view text);
std::string Utf8LowerCase(std::string_view text);
// <0, 0 or >0 comparing code point by code point after CodePointFold. On ASCII text it orders as
// CompareText; ill-formed bytes order after every code point, by byte value.
int Utf8CompareText(std::string_view a, std::string_view b);
bool Utf8SameText(std::string_view a, std::string_view b);

// The code points of a UTF-8 text for a range-for loop; each ill-formed sequence yields U+FFFD.
class TUtf8CodePoints {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const char32_t*;
    using reference = char32_t;

    Iterator() = default;
    Iterator(std::string_view text, std::size_t offset);

    char32_t operator*() const { return FCodePoint; }
    // Byte offset and byte length of the current sequence in the text.
    std::size_t Offset() const { return FOffset; }
    std::size_t Size() const { return FNext - FOffset; }
    bool Valid() const { return FValid; }

    Iterator& operator++();
    Iterator operator++(int);
    bool operator==(const Iterator& other) const { return FOffset == other.FOffset; }

   private:
    void Load();

    std::string_view FText;
    std::size_t FOffset = 0;
    std::size_t FNext = 0;
    char32_t FCodePoint = 0;
    bool FValid = true;
  };

  explicit TUtf8CodePoints(std::string_view text) : FText(text) {}
  Iterator begin() const { return Iterator(FText, 0); }
  Iterator end() const { return Iterator(FText, FText.size()); }

 private:
  std::string_view FText;
};

}  // namespace halyard
