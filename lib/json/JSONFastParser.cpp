// Reading well-formed JSON text in one pass. The values read wait on one stack until their
// container closes, which then takes them all at once, with their texts, into one piece of memory
// made for exactly their number.
#include "json/JSONFastParser.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/CharClass.h"
#include "core/Utf8.h"
#include "core/Exception.h"
#include "json/JSONTextConvert.h"
#include "json/JSONValues.h"
#include "util/ParseArena.h"

namespace halyard {

namespace {

// Blank space between tokens: tab, line feed, form feed, carriage return and blank.
[[gnu::always_inline]] constexpr bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
}

// The digits "\u" takes: lower-case only.
constexpr bool IsEscapeHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f');
}

// Objects with more members than this have their names checked for repeats by sorting a copy.
constexpr std::size_t kFilteredNames = 24;

// Strings and number texts up to this length are kept inline in their container; longer ones
// are objects of their own from the start.
constexpr std::size_t kInlineLimit = 0xFFFFFFFFu;

// A container's tree is fetched ahead for its writer at most this far before its object.
constexpr std::uintptr_t kTreeHintLimit = 4096;

// Without an exponent a number of this many characters lies between 1e-300 and 1e300, and with
// a two-digit exponent one of a third of them does too: far inside the double's range.
constexpr std::size_t kPlainNumberLength = 300;

class TFastReader {
 public:
  explicit TFastReader(std::string_view text) : FP(text.data()), FEnd(text.data() + text.size()) {}
  // Releases what a declined read still holds.
  ~TFastReader();
  TFastReader(const TFastReader&) = delete;
  TFastReader& operator=(const TFastReader&) = delete;

  TRef<IJSONValue> Read();

 private:
  // A string read: its value is the body as it stands (Plain), or the unescaped token.
  struct TStringToken {
    std::string_view Text;  // from the opening to the closing quote, both included
    bool Plain;
  };

  // A member name as read: its body in the text, escaped or not.
  struct TName {
    const char* Data;
    std::uint32_t Length;
    bool Escaped;
  };

  // An open container: it is made when it closes, in one piece with its entries and texts, right
  // after what it holds, so that a tree lies in memory about in the order it is written.
  struct TFrame {
    bool IsObject;
    std::size_t First;      // its first value's place in FValues
    std::size_t FirstName;  // its first name's place in FNames
    std::size_t TextsBefore;  // FTextBytes when it opened
    // The lowest address of the values it holds and of what they hold.
    std::uintptr_t Low;
  };

  // Makes sure the next value read has its place on the stack, before it is read: placing it
  // then cannot fail.
  void EnsurePlace() {
    if (FTop == FValues.size()) FValues.resize(std::max<std::size_t>(64, 2 * FValues.size()));
  }
  void Place(const TJSONSlotParts& value) {
    if (FOpen.empty()) {
      FRoot = value;
      return;
    }
    FValues[FTop++] = value;
    if (value.Kind != TJSONSlot::kObject) {
      FTextBytes += value.Length;
    } else {
      std::uintptr_t& low = FOpen.back().Low;
      low = std::min(low, reinterpret_cast<std::uintptr_t>(value.Object) - value.Length);
    }
  }
  [[gnu::always_inline]] void SkipBlanks() {
    while (FP < FEnd && IsBlank(static_cast<unsigned char>(*FP))) ++FP;
  }
  // The common case (a short string without escapes) inline; any other string out of line.
  [[gnu::always_inline]] inline bool ReadString(TStringToken& token);
  [[gnu::noinline]] bool ReadAnyString(TStringToken& token);
  bool ReadNumber(TJSONSlotParts& value);
  // The rest of "true", "false" or "null" after its first letter.
  bool ReadLiteral(std::string_view word) {
    if (static_cast<std::size_t>(FEnd - FP) < word.size()) return false;
    for (std::size_t i = 1; i < word.size(); ++i)
      if (FP[i] != word[i]) return false;
    FP += word.size();
    return true;
  }
  // A member's name, the colon after it and the blanks around that.
  [[gnu::always_inline]] inline bool ReadMemberName();
  // After "{" or "[": an empty container is read into `value`, any other opens.
  enum class TOpening { Empty, Open, Declined };
  template <class T>
  TOpening Open(char close, TJSONSlotParts& value);
  bool NamesDistinct(const std::string_view* names, std::size_t count);
  // Copies the texts of `count` values into `to`, unescaped, and points the values there.
  char* MoveTexts(TJSONSlotParts* values, std::size_t count, char* to);
  // Puts the `length` bytes at `from` at `to`, unescaped when `escaped` (a string body whose
  // escapes were checked: never longer unescaped); returns how many bytes it put there.
  [[gnu::always_inline]] inline std::size_t PlaceText(const char* from, std::size_t length,
                                                      bool escaped, char* to);
  bool Close(TJSONSlotParts& value);

  const char* FP;
  const char* const FEnd;
  std::vector<TFrame> FOpen;
  // The bytes of the texts of the values and names on the stack (escaped strings as escaped:
  // never shorter).
  std::size_t FTextBytes = 0;
  // The document's value, when it is no container's.
  TJSONSlotParts FRoot{};
  // Values read whose container is still open. Inline values view the text read; their
  // container copies their texts (unescaped) into its own piece when it closes. Places from FTop
  // on hold nothing.
  std::vector<TJSONSlotParts> FValues;
  std::size_t FTop = 0;
  // Names of the open objects' members; places from FNameTop on hold nothing.
  std::vector<TName> FNames;
  std::size_t FNameTop = 0;
  std::vector<std::string_view> FNameViews;
  // The same names as the check for repeats reads them: a name without escapes where it was
  // read (still in the cache), an escaped one unescaped in the container's piece.
  std::vector<std::string_view> FNameKeys;
  std::string FScratch;
  std::vector<std::string_view> FSorted;
};

TFastReader::~TFastReader() {
  if (FRoot.Object) FRoot.Object->_Release();
  for (std::size_t i = 0; i < FTop; ++i)
    if (FValues[i].Object) FValues[i].Object->_Release();
}

// memcpy for the short texts of names and scalars, without a call for those up to 16 bytes: two
// overlapping moves of a fixed size.
inline void CopyText(char* to, const char* from, std::size_t size) {
  if (size >= 8 && size <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + size - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + size - 8, &tail, 8);
  } else if (size >= 4 && size < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + size - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + size - 4, &tail, 4);
  } else if (size < 4) {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, size);
  }
}

// The first byte from `p` on that is a quote, a backslash, a control byte or from 128 up, eight
// bytes at a time: or where fewer than eight are left.
inline const char* SkipPlain8(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    const std::uint64_t special = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                  ((word - kOnes * 0x20) & ~word) | word;
    const std::uint64_t found = special & kHigh;
    if (found != 0) {
      // The lowest flagged byte is exact (a false flag needs a true one below it): the bytes
      // before it are plain.
      if constexpr (std::endian::native == std::endian::little) p += __builtin_ctzll(found) / 8;
      return p;
    }
    p += 8;
  }
  return p;
}

#if defined(__SSE2__)
// A bit for each of the sixteen bytes at `p` that is a quote, a backslash, a control byte or from
// 128 up; `quotes` and `high` (when given) get the bits of the quotes and of the bytes from 128 up.
inline unsigned StopBits16(const char* p, unsigned* quotes = nullptr, unsigned* high = nullptr) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i quote = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
  const __m128i stops =
      _mm_or_si128(_mm_or_si128(quote, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                   _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
  if (quotes) *quotes = static_cast<unsigned>(_mm_movemask_epi8(quote));
  // The movemask of the bytes themselves flags those from 128 up.
  const auto highBits = static_cast<unsigned>(_mm_movemask_epi8(bytes));
  if (high) *high = highBits;
  return static_cast<unsigned>(_mm_movemask_epi8(stops)) | highBits;
}

// Whether the bytes from 128 up at `p` that `high` flags (each a bit of the sixteen bytes from
// `p`, all before a byte below 128 that ends the run) are whole well-formed UTF-8 sequences.
inline bool WellFormedHighBytes16(const char* p, unsigned high) {
  while (high != 0) {
    const unsigned at = static_cast<unsigned>(__builtin_ctz(high));
    const std::size_t length =
        Utf8MultiByteSequenceLength(reinterpret_cast<const unsigned char*>(p) + at, 16 - at);
    if (length == 0) return false;
    // A sequence's bytes are all from 128 up and so all flagged: clear them.
    high &= ~(((1u << length) - 1) << at);
  }
  return true;
}

// The same sixteen bytes at a time.
inline const char* SkipPlain16(const char* p, const char* end) {
  while (end - p >= 16) {
    if (const unsigned found = StopBits16(p)) return p + __builtin_ctz(found);
    p += 16;
  }
  return p;
}
#endif

// Most strings are short and without escapes: one look at the sixteen bytes after the opening
// quote finds the closing one, without the loop; the UTF-8 sequences before it, if any, are
// checked where they stand.
inline bool TFastReader::ReadString(TStringToken& token) {
#if defined(__SSE2__)
  if (FEnd - FP > 16) {
    unsigned quotes;
    unsigned high;
    // Quotes, backslashes and control bytes: the first of them must be the closing quote. The
    // call sets `high`, which is read only after it.
    const unsigned marked = StopBits16(FP + 1, &quotes, &high);
    const unsigned stops = marked & ~high;
    const unsigned first = stops & (0u - stops);
    if ((first & quotes) != 0) {
      const unsigned highBefore = high & (first - 1);
      if (highBefore == 0 || WellFormedHighBytes16(FP + 1, highBefore)) {
        const auto length = static_cast<std::size_t>(__builtin_ctz(first)) + 2;
        token.Text = std::string_view(FP, length);
        token.Plain = true;
        FP += length;
        return true;
      }
    }
  }
#endif
  return ReadAnyString(token);
}

// Scans from the opening quote to the closing one, sixteen (SSE2) or eight bytes at a time while
// none of them is a quote, a backslash, a control byte or a byte from 128 up; those are looked at
// one by one, and a byte from 128 up must start well-formed UTF-8.
bool TFastReader::ReadAnyString(TStringToken& token) {
  const char* const start = FP;
  const char* p = FP + 1;
  bool escaped = false;
  for (;;) {
#if defined(__SSE2__)
    p = SkipPlain16(p, FEnd);
    // The last few bytes, unless the scan above stopped at a byte to look at.
    if (FEnd - p < 16) p = SkipPlain8(p, FEnd);
#else
    p = SkipPlain8(p, FEnd);
#endif
    if (p == FEnd) return false;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') break;
    if (c == '\\') {
      escaped = true;
      if (FEnd - p < 2) return false;
      switch (p[1]) {
        case '"':
        case '/':
        case '\\':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          p += 2;
          break;
        case 'u':
          if (FEnd - p < 6 || !IsEscapeHexDigit(p[2]) || !IsEscapeHexDigit(p[3]) ||
              !IsEscapeHexDigit(p[4]) || !IsEscapeHexDigit(p[5]))
            return false;
          p += 6;
          break;
        default:
          return false;
      }
      continue;
    }
    if (c >= 0x80) {
      const std::size_t length = Utf8MultiByteSequenceLength(reinterpret_cast<const unsigned char*>(p),
                                                    static_cast<std::size_t>(FEnd - p));
      if (length == 0) return false;
      p += length;
      continue;
    }
    // The grammar's parser drops these wherever they stand: its value would differ.
    if (c == 0 || c == 13 || c == 26) return false;
    ++p;
  }
  FP = p + 1;
  token.Text = std::string_view(start, static_cast<std::size_t>(FP - start));
  token.Plain = !escaped;
  return true;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool TFastReader::ReadNumber(TJSONSlotParts& value) {
  const char* p = FP;
  if (*p == '-') ++p;
  if (p == FEnd || !IsAsciiDigit(*p)) return false;
  if (*p == '0') {
    ++p;
  } else {
    while (p < FEnd && IsAsciiDigit(*p)) ++p;
  }
  if (p < FEnd && *p == '.') {
    ++p;
    if (p == FEnd || !IsAsciiDigit(*p)) return false;
    while (p < FEnd && IsAsciiDigit(*p)) ++p;
  }
  const char* exponent = nullptr;
  if (p < FEnd && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < FEnd && (*p == '+' || *p == '-')) ++p;
    if (p == FEnd || !IsAsciiDigit(*p)) return false;
    exponent = p;
    while (p < FEnd && IsAsciiDigit(*p)) ++p;
  }
  const std::string_view text(FP, static_cast<std::size_t>(p - FP));
  // JSON number text is its own normal form unless its exponent has a leading zero, and it
  // reads as a finite double unless it is long or its exponent large: text short enough for
  // neither is kept as it is without reading its value, the rest only once it reads.
  const bool plainlyNormal = exponent == nullptr
                                 ? text.size() <= kPlainNumberLength
                                 : text.size() <= kPlainNumberLength / 3 && p - exponent <= 2 &&
                                       (*exponent != '0' || p - exponent == 1);
  double number;
  if (plainlyNormal || ReadNormalJSONNumber(text, number)) {
    value = {nullptr, text.data(), static_cast<std::uint32_t>(text.size()), TJSONSlot::kNumber,
             TJSONSlot::kAnyShape};
  } else {
    try {
      value = {TRef<IJSONValue>(MakeRef<TJSONNumber>(text)).release(), nullptr, 0,
               TJSONSlot::kObject, TJSONSlot::kAnyShape};
    } catch (const Exception&) {
      return false;  // the grammar's parser tells where
    }
  }
  FP = p;
  return true;
}

// A member's name, the colon after it and the blanks around that.
inline bool TFastReader::ReadMemberName() {
  if (FP == FEnd || *FP != '"') return false;
  TStringToken token;
  if (!ReadString(token)) return false;
  const std::string_view body(token.Text.data() + 1, token.Text.size() - 2);
  if (body.size() > TJSONObject::kLongestViewedName) return false;
  if (FNameTop == FNames.size()) FNames.resize(std::max<std::size_t>(64, 2 * FNames.size()));
  FNames[FNameTop++] = TName{body.data(), static_cast<std::uint32_t>(body.size()), !token.Plain};
  FTextBytes += body.size();
  SkipBlanks();
  if (FP == FEnd || *FP != ':') return false;
  ++FP;
  SkipBlanks();
  return true;
}

template <class T>
TFastReader::TOpening TFastReader::Open(char close, TJSONSlotParts& value) {
  if (FOpen.size() >= kJSONFastMaxDepth) return TOpening::Declined;
  ++FP;
  SkipBlanks();
  if (FP < FEnd && *FP == close) {
    ++FP;
    value = {TRef<IJSONValue>(MakeRef<T>()).release(), nullptr, 0, TJSONSlot::kObject,
             std::is_same_v<T, TJSONObject> ? TJSONSlot::kExactObject : TJSONSlot::kExactArray};
    return TOpening::Empty;
  }
  // Filled where it stands: a frame built aside and copied in is read back before its stores
  // have landed, which stalls the reader on every container.
  TFrame& frame = FOpen.emplace_back();
  frame.IsObject = std::is_same_v<T, TJSONObject>;
  frame.First = FTop;
  frame.FirstName = FNameTop;
  frame.TextsBefore = FTextBytes;
  frame.Low = UINTPTR_MAX;
  return TOpening::Open;
}

// Whether the names differ from each other (case-sensitive, byte for byte). A few are told apart
// by a 256-bit filter of their length and end bytes: only a name whose bit is taken already is
// compared with those before it.
bool TFastReader::NamesDistinct(const std::string_view* names, std::size_t count) {
  if (count <= kFilteredNames) {
    std::uint64_t seen[4] = {};
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view name = names[i];
      const unsigned hash =
          name.empty() ? 0
                       : (static_cast<unsigned>(name.size()) * 61 +
                          static_cast<unsigned char>(name.front()) * 31 +
                          static_cast<unsigned char>(name.back())) & 255;
      const std::uint64_t bit = std::uint64_t(1) << (hash & 63);
      if ((seen[hash >> 6] & bit) != 0) {
        for (std::size_t j = 0; j < i; ++j)
          if (names[j] == name) return false;
      }
      seen[hash >> 6] |= bit;
    }
    return true;
  }
  FSorted.assign(names, names + count);
  std::sort(FSorted.begin(), FSorted.end());
  return std::adjacent_find(FSorted.begin(), FSorted.end()) == FSorted.end();
}

// The body of a string token whose escapes the reader checked, unescaped into `to` when it holds
// none but the one-letter escapes; false (and `to` unchanged, in effect) when it holds a "\u",
// whose surrogates JSONUnescapeAppend pairs.
bool UnescapeSimple(std::string_view body, char* to, std::size_t& length) {
  const char* from = body.data();
  const char* const end = from + body.size();
  char* out = to;
  for (;;) {
    const auto* backslash =
        static_cast<const char*>(std::memchr(from, '\\', static_cast<std::size_t>(end - from)));
    const char* const runEnd = backslash ? backslash : end;
    std::memcpy(out, from, static_cast<std::size_t>(runEnd - from));
    out += runEnd - from;
    if (!backslash) break;
    char unescaped;
    switch (backslash[1]) {
      case 'b': unescaped = '\b'; break;
      case 'f': unescaped = '\f'; break;
      case 'n': unescaped = '\n'; break;
      case 'r': unescaped = '\r'; break;
      case 't': unescaped = '\t'; break;
      case 'u': return false;
      default: unescaped = backslash[1]; break;  // quote, solidus, backslash
    }
    *out++ = unescaped;
    from = backslash + 2;
  }
  length = static_cast<std::size_t>(out - to);
  return true;
}

inline std::size_t TFastReader::PlaceText(const char* from, std::size_t length, bool escaped,
                                          char* to) {
  if (escaped) {
    std::size_t unescaped;
    if (UnescapeSimple(std::string_view(from, length), to, unescaped)) return unescaped;
    FScratch.clear();
    JSONUnescapeAppend(std::string_view(from, length), FScratch);
    from = FScratch.data();
    length = FScratch.size();
  }
  CopyText(to, from, length);
  return length;
}

char* TFastReader::MoveTexts(TJSONSlotParts* values, std::size_t count, char* to) {
  for (std::size_t i = 0; i < count; ++i) {
    TJSONSlotParts& value = values[i];
    if (value.Kind == TJSONSlot::kObject) continue;
    if (value.Length == 0) {
      value.Text = nullptr;  // views nothing of the text read, which goes
      continue;
    }
    const bool escaped = value.Kind == TJSONSlot::kEscapedString;
    if (escaped) value.Kind = TJSONSlot::kString;
    value.Length = static_cast<std::uint32_t>(PlaceText(value.Text, value.Length, escaped, to));
    value.Text = to;
    to += value.Length;
  }
  return to;
}

// Makes the innermost open container `value`, in one piece with its entries and their texts,
// handing it its values; false when two names repeat.
bool TFastReader::Close(TJSONSlotParts& value) {
  const TFrame frame = FOpen.back();
  const std::size_t count = FTop - frame.First;
  if (count > TJSONEntryList<TJSONSlot>::kMaxCapacity) return false;
  TJSONSlotParts* const values = FValues.data() + frame.First;
  const std::size_t bytes = FTextBytes - frame.TextsBefore;
  const std::uintptr_t low = frame.Low;
  char* texts = nullptr;
  const void* entries;
  IJSONValue* made;
  if (frame.IsObject) {
    const TName* const names = FNames.data() + frame.FirstName;
    TRef<TJSONObject> object = TJSONObject::MakeWithRoom(count, bytes, texts);
    // Names first (unescaped: the check for repeats compares values), then the values' texts.
    if (FNameViews.size() < count) {
      FNameViews.resize(std::max(count, 2 * FNameViews.size()));
      FNameKeys.resize(FNameViews.size());
    }
    for (std::size_t i = 0; i < count; ++i) {
      const TName& name = names[i];
      const std::size_t length = PlaceText(name.Data, name.Length, name.Escaped, texts);
      FNameViews[i] = length == 0 ? std::string_view() : std::string_view(texts, length);
      FNameKeys[i] = name.Escaped ? FNameViews[i] : std::string_view(name.Data, name.Length);
      texts += length;
    }
    if (!NamesDistinct(FNameKeys.data(), count)) return false;
    MoveTexts(values, count, texts);
    object->AdoptIntoRoom(FNameViews.data(), values, count);
    FNameTop = frame.FirstName;
    entries = object->Entries();
    made = TRef<IJSONValue>(std::move(object)).release();
  } else {
    TRef<TJSONArray> array = TJSONArray::MakeWithRoom(count, bytes, texts);
    MoveTexts(values, count, texts);
    array->AdoptIntoRoom(values, count);
    entries = array->Entries();
    made = TRef<IJSONValue>(std::move(array)).release();
  }
  // The values taken are the container's now: their places are empty again.
  FTop = frame.First;
  FTextBytes = frame.TextsBefore;
  FOpen.pop_back();
  const auto at = reinterpret_cast<std::uintptr_t>(made);
  value = {made, static_cast<const char*>(entries),
           low < at ? static_cast<std::uint32_t>(std::min<std::uintptr_t>(at - low, kTreeHintLimit))
                    : 0,
           TJSONSlot::kObject, frame.IsObject ? TJSONSlot::kExactObject : TJSONSlot::kExactArray};
  return true;
}

TRef<IJSONValue> TFastReader::Read() {
  SkipBlanks();
  // Each pass reads one value, or opens a container and reads its first value on the next pass.
  for (;;) {
    if (FP == FEnd) return nullptr;
    EnsurePlace();
    TJSONSlotParts value;
    switch (*FP) {
      case '{':
      case '[': {
        const bool isObject = *FP == '{';
        const TOpening opening =
            isObject ? Open<TJSONObject>('}', value) : Open<TJSONArray>(']', value);
        if (opening == TOpening::Declined) return nullptr;
        if (opening == TOpening::Open) {
          if (isObject && !ReadMemberName()) return nullptr;
          continue;
        }
        break;
      }
      case '"': {
        TStringToken token;
        if (!ReadString(token)) return nullptr;
        const std::string_view text(token.Text.data() + 1, token.Text.size() - 2);
        if (text.size() <= kInlineLimit) {
          // Unescaped (when it needs to be) straight into its container's piece.
          value = {nullptr, text.data(), static_cast<std::uint32_t>(text.size()),
                   token.Plain ? TJSONSlot::kString : TJSONSlot::kEscapedString,
                   TJSONSlot::kAnyShape};
        } else if (!token.Plain) {
          value = {TRef<IJSONValue>(MakeRef<TJSONString>(JSONUnescape(token.Text))).release(),
                   nullptr, 0, TJSONSlot::kObject, TJSONSlot::kAnyShape};
        } else {
          value = {TRef<IJSONValue>(MakeRef<TJSONString>(text)).release(), nullptr, 0,
                   TJSONSlot::kObject, TJSONSlot::kAnyShape};
        }
        break;
      }
      case 't':
        if (!ReadLiteral("true")) return nullptr;
        value = {nullptr, nullptr, 0, TJSONSlot::kTrue, TJSONSlot::kAnyShape};
        break;
      case 'f':
        if (!ReadLiteral("false")) return nullptr;
        value = {nullptr, nullptr, 0, TJSONSlot::kFalse, TJSONSlot::kAnyShape};
        break;
      case 'n':
        if (!ReadLiteral("null")) return nullptr;
        value = {nullptr, nullptr, 0, TJSONSlot::kNull, TJSONSlot::kAnyShape};
        break;
      default:
        if (!ReadNumber(value)) return nullptr;
        break;
    }
    Place(value);
    // A value is complete: it is in its container's place, and closes each container it
    // completes.
    for (;;) {
      SkipBlanks();
      // A document of one scalar is made an object here, while the text it views is there.
      if (FOpen.empty()) {
        if (FP != FEnd) return nullptr;
        return TJSONSlot(std::exchange(FRoot, TJSONSlotParts{})).Get();
      }
      if (FP == FEnd) return nullptr;
      const char next = *FP++;
      const bool inObject = FOpen.back().IsObject;
      if (next == ',') {
        SkipBlanks();
        if (inObject && !ReadMemberName()) return nullptr;
        break;
      }
      if (next != (inObject ? '}' : ']')) return nullptr;
      TJSONSlotParts closed;
      if (!Close(closed)) return nullptr;
      Place(closed);
    }
  }
}

}  // namespace

TRef<IJSONValue> ParseJSONTextFast(std::string_view utf8) {
  // The values are cut from blocks of their own, returned at once if the reader declines.
  TParseArena arena;
  return TFastReader(utf8).Read();
}

}  // namespace halyard
