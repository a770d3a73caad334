// The formatted-text and character decorators.
#include "modifiers/FormattedTextDecorators.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#include <immintrin.h>
// The block scan reads 32 bytes at a time where the processor has the instructions, which it
// asks for when it runs.
#define HALYARD_SUBSTITUTION_WIDE_BLOCKS 1
#define HALYARD_SUBSTITUTION_WIDE __attribute__((target("avx2,bmi,bmi2")))
#endif

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ServerParameters.h"
#include "convert/HL7RTFConvertBinaryToAscii.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Utf8.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/er7/HL7ByteBlocks.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/er7/HL7List.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "hl7/util/HL7UtilMessages.h"
#include "hl7client/calls/HL7Combo.h"
#include "html/obx/UOBXValueDisplay.h"
#include "modifiers/DecoratorClasses.h"
#include "util/UnicodeCharMap.h"

namespace halyard {

namespace {

// Longer FT values than this are wrapped.
constexpr std::size_t kFTWrapThreshold = 100;

TRef<IOBX> TextOBXAt(THL7MsgTranslator& translator, std::int32_t index) {
  return translator.GetSegmentName(index) == "OBX" ? Supports<IOBX>(translator.GetSegment(index))
                                                   : nullptr;
}

TRef<IHL7SimpleTypes> FirstSimpleValue(const TRef<IOBX>& obx) {
  return obx->GetObservation_Value_Count() == 0
             ? nullptr
             : Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
}

// OBX-3 identifier or coding system "PIT", "RTF" or "HTML".
bool IsTextDisplayObservation(const TRef<IOBX>& obx) {
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  for (const std::string& part : {code->GetIdentifier(), code->GetNameOfCodingSystem()})
    if (part == "PIT" || part == "RTF" || part == "HTML") return true;
  return false;
}

// An FT OBX that is no PIT, RTF or HTML display, and its first value.
TRef<IHL7SimpleTypes> FTReportValue(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = TextOBXAt(translator, index);
  if (!obx || obx->GetValue_Type() != "FT" || IsTextDisplayObservation(obx)) return nullptr;
  return FirstSimpleValue(obx);
}

// The character set an MSH-18 value names for substitution, or none: "UNICODE UTF-8" exactly,
// and every name not listed, leave the message as it is.
bool SubstitutionTarget(const std::string& charset, TTransliterationTarget& target) {
  if (charset == "UNICODE UTF-8") return false;
  if (charset.empty() || SameText(charset, "ASCII")) {
    target = ttASCII;
  } else if (SameText(charset, "8859/1")) {
    target = ttISO8859_1;
  } else if (SameText(charset, "Windows-1252")) {
    target = ttWindows1252;
  } else {
    return false;
  }
  return true;
}

// The written forms of runs of up to four bytes beyond ASCII (one UTF-8 sequence, as a rule),
// kept for the next time the same bytes come: the text mostly repeats a few characters beyond
// ASCII. A run is known by its bytes, the first lowest; the slot of a key is a hash of it. No
// run packs to a key whose first byte is ASCII: 1 is a free slot's key, and 0 is the key of a
// run of more than four bytes, none of whose forms is kept.
constexpr std::size_t kSubstitutionFormSize = 32;
constexpr std::size_t kSubstitutionFormBits = 6;
constexpr std::size_t kSubstitutionForms = std::size_t{1} << kSubstitutionFormBits;
// A form's length, with a bit for a form of one well-formed sequence (the character it decodes
// to wherever it stands: a run of other bytes may read otherwise inside a longer run) and one for
// a form that is not all ASCII.
constexpr std::uint8_t kFormLength = 0x3F;
constexpr std::uint8_t kFormOneCharacter = 0x40;
constexpr std::uint8_t kFormNotASCII = 0x80;
// Forms of this many bytes at most are written with one store of this size by the block scan.
constexpr std::size_t kShortFormSize = 16;
struct TSubstitutionForms {
  static constexpr std::uint32_t kFree = 1;
  std::uint32_t Keys[kSubstitutionForms];
  // The keys of the short forms (a free slot's key for a longer form), and the forms' lengths in
  // full words: the block scan adds them as they are.
  std::uint32_t ShortKeys[kSubstitutionForms];
  std::uint64_t Lengths[kSubstitutionForms] = {};
  std::uint8_t Info[kSubstitutionForms] = {};
  char Texts[kSubstitutionForms][kSubstitutionFormSize] = {};

  TSubstitutionForms() {
    std::fill(std::begin(Keys), std::end(Keys), kFree);
    std::fill(std::begin(ShortKeys), std::end(ShortKeys), kFree);
  }
  static std::size_t SlotOf(std::uint32_t key) {
    return (key * 2654435761u) >> (32 - kSubstitutionFormBits);
  }
  void Keep(std::size_t slot, std::uint32_t key, std::string_view text, bool oneCharacter) {
    Keys[slot] = key;
    ShortKeys[slot] = text.size() <= kShortFormSize ? key : kFree;
    Lengths[slot] = text.size();
    Info[slot] = static_cast<std::uint8_t>(
        text.size() | (oneCharacter ? kFormOneCharacter : 0) |
        (LeadingASCIILength(text) == text.size() ? 0 : kFormNotASCII));
    std::memcpy(Texts[slot], text.data(), text.size());
  }
};

// The byte count of the well-formed sequence `lead` can start, or 0 for a byte that starts none.
inline std::size_t SubstitutionSequenceLength(unsigned char lead) {
  if (lead < 0xC2 || lead > 0xF4) return 0;
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

// The bytes beyond ASCII among the first 64 of `data` (all of them when `size` is smaller), bit i
// for byte i.
inline std::uint64_t HighBytesOf64(const char* data, std::size_t size) {
  std::uint64_t high = 0;
#if defined(__SSE2__)
  if (size >= 64) {
    const auto part = [data](int at) {
      return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(
                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * at))))}
             << (16 * at);
    };
    return part(0) | part(1) | part(2) | part(3);
  }
#endif
  for (std::size_t at = 0; at < std::min<std::size_t>(size, 64); ++at)
    if (static_cast<unsigned char>(data[at]) >= 0x80) high |= std::uint64_t{1} << at;
  return high;
}

// Whether a part separator of `separators` is among the 64 bytes at `data`.
inline bool HoldsPartSeparator64(const char* data, const THL7Separators& separators) {
#if defined(__SSE2__)
  return TPartSeparatorBlocks(separators.Repetition, separators.Component, separators.SubComponent)
      .AnyIn64(data);
#else
  for (std::size_t at = 0; at < 64; ++at)
    if (data[at] == separators.Repetition || data[at] == separators.Component ||
        data[at] == separators.SubComponent)
      return true;
  return false;
#endif
}

// The block scan's reads of 64 bytes, 16 at a time (or one by one).
struct TNarrowBlocks {
  static std::uint64_t HighBytes(const char* data) { return HighBytesOf64(data, 64); }
  static void Copy32(char* to, const char* from) { std::memcpy(to, from, 32); }
  static bool HoldsPartSeparator(const char* data, const THL7Separators& separators) {
    return HoldsPartSeparator64(data, separators);
  }
};

#if defined(HALYARD_SUBSTITUTION_WIDE_BLOCKS)
std::atomic<bool> SubstitutionWideBlocks{true};

// The same reads, 32 bytes at a time.
struct TWideBlocks {
  // (No lambdas here: they would not take the function's instructions.)
  HALYARD_SUBSTITUTION_WIDE static std::uint64_t HighBytes(const char* data) {
    const auto* blocks = reinterpret_cast<const __m256i*>(data);
    return std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(_mm256_loadu_si256(blocks)))} |
           std::uint64_t{
               static_cast<unsigned>(_mm256_movemask_epi8(_mm256_loadu_si256(blocks + 1)))}
               << 32;
  }
  // One load and one store (the copy of the compiler may take two of each).
  HALYARD_SUBSTITUTION_WIDE static void Copy32(char* to, const char* from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  }
  HALYARD_SUBSTITUTION_WIDE static bool HoldsPartSeparator(const char* data,
                                                           const THL7Separators& separators) {
    const __m256i repetitions = _mm256_set1_epi8(separators.Repetition);
    const __m256i components = _mm256_set1_epi8(separators.Component);
    const __m256i subComponents = _mm256_set1_epi8(separators.SubComponent);
    const auto* blocks = reinterpret_cast<const __m256i*>(data);
    const __m256i first = _mm256_loadu_si256(blocks);
    const __m256i second = _mm256_loadu_si256(blocks + 1);
    const __m256i found =
        _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(first, repetitions),
                                                        _mm256_cmpeq_epi8(first, components)),
                                        _mm256_or_si256(_mm256_cmpeq_epi8(first, subComponents),
                                                        _mm256_cmpeq_epi8(second, repetitions))),
                        _mm256_or_si256(_mm256_cmpeq_epi8(second, components),
                                        _mm256_cmpeq_epi8(second, subComponents)));
    return _mm256_testz_si256(found, found) == 0;
  }
};

bool ProcessorHasWideBlocks() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
  }();
  return has;
}
#endif

// The bytes of a run of up to four, the first lowest (no run beyond ASCII packs to 0).
inline std::uint32_t RunKey(const char* data, std::size_t length, std::size_t available) {
  std::uint32_t key = 0;
  if (std::endian::native == std::endian::little && available >= 4) {
    std::memcpy(&key, data, sizeof key);
    return key & (0xFFFFFFFFu >> (32 - 8 * length));
  }
  for (std::size_t at = 0; at < length; ++at)
    key |= std::uint32_t{static_cast<unsigned char>(data[at])} << (8 * at);
  return key;
}

// The delimiters a substitution writes as escapes: MSH-1 and MSH-2 (the field separator, then
// component, repetition, escape and sub-component) when the text starts with an MSH, else the
// usual ones.
std::string_view ER7Delimiters(std::string_view text) {
  return text.size() >= 8 && text.starts_with("MSH") ? text.substr(3, 5) : "|^~\\&";
}

// The substitution of one text handed over in parts, each appended as it comes: a part followed
// in the whole text by an ASCII byte (a line by its CR) is substituted as it would be within the
// whole text, since a UTF-8 sequence never takes an ASCII byte in.
class TER7Substitution {
 public:
  // `expected`: the bytes the parts are likely to come to.
  TER7Substitution(std::string_view delimiters, TTransliterationTarget target,
                   std::size_t expected)
      : FDelimiters(delimiters), FTarget(target), FOut(expected + kBlockSlack, '\0') {}

  void Append(std::string_view text) { AppendText<false>(text, THL7Separators()); }
  // Ends a line with a CR, once the text since the last line passed through the target's set
  // when it is not all ASCII (ASCII passes through every one of the sets unchanged), and notes
  // where the line ends. Whether the line is blank (no byte above a space), as a parse sees it.
  bool EndLine();
  // Appends the substituted `line` to `out` (no CR), passed through the target's set when not
  // all ASCII, as the same line appended and ended would be. True only where no part separator
  // of `separators` in what it wrote ends the part it divides (is followed by the end, a field
  // separator or a separator of a higher level); false where that is not known.
  bool AppendLineTo(std::string& out, std::string_view line, const THL7Separators& separators);
  const std::vector<std::size_t>& LineEnds() const { return FLineEnds; }
  // The substituted text; `allASCII` tells whether it is all ASCII.
  std::string Take(bool& allASCII) {
    FOut.resize(FUsed);
    allASCII = FASCII;
    return std::move(FOut);
  }

 private:
  // ASCII is copied in blocks of this many bytes, the last reaching past its run.
  static constexpr std::size_t kCopyBlock = 32;
  // Room made ahead of each write: a kept form, or the bytes an ASCII block may write past its
  // run.
  static constexpr std::size_t kSlack = kSubstitutionFormSize + kCopyBlock;
  // Room made ahead of the runs of each block of 64 bytes the block scan writes (a text of more
  // than kBlockText bytes): at most 32 runs (each after an ASCII byte), each written form longer
  // than its run by less than a kept form, and the bytes the writes of a kept form and of an
  // ASCII block may store past what they write.
  static constexpr std::size_t kBlockSlack = 32 * kSubstitutionFormSize + 2 * kCopyBlock;
  static constexpr std::size_t kBlockText = 64 + kCopyBlock;
  // Appends `text`. With `CheckParts`, whether each part separator of `separators` in it is
  // followed by an ASCII byte (written next to it, as it stands) that does not end its part.
  template <bool CheckParts>
  bool AppendText(std::string_view text, const THL7Separators& separators);
  // AppendText with the block reads of `TBlocks`.
  template <bool CheckParts, class TBlocks>
  __attribute__((always_inline)) inline bool AppendWith(std::string_view text,
                                                        const THL7Separators& separators);
#if defined(HALYARD_SUBSTITUTION_WIDE_BLOCKS)
  template <bool CheckParts>
  HALYARD_SUBSTITUTION_WIDE bool AppendWide(std::string_view text,
                                            const THL7Separators& separators) {
    return AppendWith<CheckParts, TWideBlocks>(text, separators);
  }
#endif
  // The written forms of the characters of the run of bytes beyond ASCII from `start` to `end`
  // of `text`, into FRun.
  void SubstituteRun(std::string_view text, std::size_t start, std::size_t end);
  // Writes the written form of the run from `start` to `end` of `text` at `used`, making room
  // for it and for the rest of the text; where the output ends then.
  struct TWritten {
    std::size_t Used;
    std::uint8_t Info;  // kFormNotASCII when the form is not all ASCII
  };
  __attribute__((noinline)) TWritten WriteRun(std::string_view text, std::size_t start,
                                              std::size_t end, std::size_t used);

  // The text written since `begin` passed through the target's set when it is not all ASCII.
  void PassThroughSet(std::size_t begin);
  // The written form of the character at `start` of `text`, decoded up to `pos`: its look-alike,
  // each delimiter in it as its escape and each carriage return dropped, or its own bytes.
  void WrittenFormOf(std::string_view text, char32_t character, std::size_t start,
                     std::size_t pos);

  std::string FDelimiters;
  TTransliterationTarget FTarget;
  std::string FOut;
  std::size_t FUsed = 0;
  bool FASCII = true;
  // Whether the text since the last line end is all ASCII.
  bool FLineASCII = true;
  std::vector<std::size_t> FLineEnds;
  std::string FReplacement;
  std::string FWritten;
  std::string FRun;
  TSubstitutionForms FForms;
};

bool TER7Substitution::AppendLineTo(std::string& out, std::string_view line,
                                    const THL7Separators& separators) {
  // `out` stands in for the text so far while the line is written.
  std::swap(FOut, out);
  const std::size_t used = FUsed;
  const bool lineASCII = FLineASCII;
  const std::size_t begin = FOut.size();
  FUsed = begin;
  FLineASCII = true;
  FOut.resize(begin + line.size() + (line.size() >= kBlockText ? kBlockSlack : kSlack));
  // A written form holds no part separator where these are the delimiters written as escapes
  // and no escape holds one: the part separators of what is written are then the line's own
  // ASCII ones, each followed by the byte after it in the line where that is ASCII.
  const auto isPart = [&](char c) {
    return c == separators.Repetition || c == separators.Component || c == separators.SubComponent;
  };
  const bool formsHoldNoPart =
      FDelimiters == std::string{separators.Field, separators.Component, separators.Repetition,
                                 separators.Escape, separators.SubComponent} &&
      std::ranges::none_of(std::string_view("FSRET"), isPart) && !isPart(separators.Escape);
  bool partsEndNone = false;
  if (formsHoldNoPart)
    partsEndNone = AppendText<true>(line, separators);
  else
    Append(line);
  // A line passed through the set is not known.
  partsEndNone = partsEndNone && FLineASCII;
  PassThroughSet(begin);
  FOut.resize(FUsed);
  std::swap(FOut, out);
  FUsed = used;
  FLineASCII = lineASCII;
  return partsEndNone;
}

void TER7Substitution::PassThroughSet(std::size_t begin) {
  if (!FLineASCII) {
    const std::string passed =
        RoundTripThroughCharset(FTarget, std::string_view(FOut).substr(begin, FUsed - begin));
    FUsed = begin;
    if (FUsed + passed.size() + 1 + kSlack > FOut.size())
      FOut.resize(std::max(FOut.size() * 2, FUsed + passed.size() + 1 + kSlack));
    std::memcpy(FOut.data() + FUsed, passed.data(), passed.size());
    FUsed += passed.size();
    FLineASCII = true;
  }
}

bool TER7Substitution::EndLine() {
  const std::size_t begin = FLineEnds.empty() ? 0 : FLineEnds.back() + 1;
  PassThroughSet(begin);
  if (FUsed + 1 > FOut.size()) FOut.resize(std::max(FOut.size() * 2, FUsed + 1 + kSlack));
  const bool blank = std::all_of(FOut.begin() + static_cast<std::ptrdiff_t>(begin),
                                 FOut.begin() + static_cast<std::ptrdiff_t>(FUsed),
                                 [](char c) { return static_cast<unsigned char>(c) <= ' '; });
  FLineEnds.push_back(FUsed);
  FOut[FUsed++] = '\r';
  return blank;
}

void TER7Substitution::WrittenFormOf(std::string_view text, char32_t character,
                                     std::size_t start, std::size_t pos) {
  // The escape letter of each delimiter, in the order of MSH-1 and MSH-2.
  static constexpr std::string_view kEscapeLetters = "FSRET";
  FWritten.clear();
  if (character >= 0x80 && TryGetTransliteration(FTarget, character, FReplacement)) {
    const char escape = FDelimiters[3];
    for (char c : FReplacement) {
      const std::size_t delimiter = FDelimiters.find(c);
      if (delimiter == std::string::npos && c != '\r') {
        FWritten += c;
      } else if (delimiter != std::string::npos) {
        FWritten += escape;
        FWritten += kEscapeLetters[delimiter];
        FWritten += escape;
      }
    }
  } else {
    FWritten.assign(text.substr(start, pos - start));
  }
}

void TER7Substitution::SubstituteRun(std::string_view text, std::size_t start,
                                     std::size_t end) {
  FRun.clear();
  const char* const data = text.data();
  for (std::size_t pos = start; pos < end;) {
    const std::size_t length = SubstitutionSequenceLength(static_cast<unsigned char>(data[pos]));
    std::uint32_t key = 0;
    std::size_t slot = 0;
    if (length != 0 && pos + length <= end) {
      key = RunKey(data + pos, length, text.size() - pos);
      slot = TSubstitutionForms::SlotOf(key);
      if (FForms.Keys[slot] == key && (FForms.Info[slot] & kFormOneCharacter)) {
        FRun.append(FForms.Texts[slot], FForms.Info[slot] & kFormLength);
        pos += length;
        continue;
      }
    }
    const std::size_t at = pos;
    bool valid = false;
    const char32_t character = Utf8DecodeNext(text, pos, &valid);
    WrittenFormOf(text, character, at, pos);
    FRun += FWritten;
    // Only a well-formed sequence is known by its bytes alone.
    if (key != 0 && valid && pos - at == length && FWritten.size() <= kSubstitutionFormSize)
      FForms.Keep(slot, key, FWritten, true);
  }
}

TER7Substitution::TWritten TER7Substitution::WriteRun(std::string_view text, std::size_t start,
                                                      std::size_t end, std::size_t used) {
  const std::size_t length = end - start;
  const std::uint32_t key = length <= 4 ? RunKey(text.data() + start, length, text.size() - start)
                                        : 0;
  const std::size_t slot = TSubstitutionForms::SlotOf(key);
  if (key != 0 && FForms.Keys[slot] == key) {
    std::memcpy(FOut.data() + used, FForms.Texts[slot], kSubstitutionFormSize);
    const std::uint8_t info = FForms.Info[slot];
    return {used + (info & kFormLength), static_cast<std::uint8_t>(info & kFormNotASCII)};
  }
  SubstituteRun(text, start, end);
  const std::size_t needed = used + FRun.size() + (text.size() - end) + kSlack;
  if (needed > FOut.size()) FOut.resize(std::max(FOut.size() * 2, needed));
  std::memcpy(FOut.data() + used, FRun.data(), FRun.size());
  if (key != 0 && FRun.size() <= kSubstitutionFormSize) FForms.Keep(slot, key, FRun, false);
  return {used + FRun.size(), LeadingASCIILength(FRun) == FRun.size() ? std::uint8_t{0} : kFormNotASCII};
}

template <bool CheckParts>
bool TER7Substitution::AppendText(std::string_view text, const THL7Separators& separators) {
#if defined(HALYARD_SUBSTITUTION_WIDE_BLOCKS)
  if (text.size() >= kBlockText && ProcessorHasWideBlocks() && SubstitutionWideBlocks)
    return AppendWide<CheckParts>(text, separators);
#endif
  return AppendWith<CheckParts, TNarrowBlocks>(text, separators);
}

template <bool CheckParts, class TBlocks>
bool TER7Substitution::AppendWith(std::string_view text, const THL7Separators& separators) {
  // The bytes of a run of each length kept by its bytes: none for a run of more than four, whose
  // key (0) no kept form has.
  static constexpr auto kRunMasks = [] {
    std::array<std::uint32_t, 129> masks{};
    for (std::size_t length = 1; length <= 4; ++length)
      masks[length] = 0xFFFFFFFFu >> (32 - 8 * length);
    return masks;
  }();
  const char* const data = text.data();
  const std::size_t size = text.size();
  // The bytes of `text` written so far.
  std::size_t pos = 0;
  // Kept in locals: the writes through `buffer` could otherwise change them for the compiler.
  std::size_t used = FUsed;
  char* buffer = FOut.data();
  std::uint8_t notASCII = 0;
  const TSubstitutionForms& forms = FForms;
  // Whether each part separator met so far is followed by an ASCII byte that ends no part.
  bool partsEndNone = true;
  // A copy the compiler keeps in registers: the writes through `buffer` could otherwise change
  // the separators for it.
  const THL7Separators parts = separators;
  const auto partsEndNoneIn = [data, size, &parts](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) {
      const char c = data[at];
      if (c != parts.Repetition && c != parts.Component && c != parts.SubComponent) continue;
      if (at + 1 == size) return false;
      const char next = data[at + 1];
      if (static_cast<unsigned char>(next) >= 0x80 || next == parts.Field ||
          (c != parts.Repetition && next == parts.Repetition) ||
          (c == parts.SubComponent && next == parts.Component))
        return false;
    }
    return true;
  };
  // Room for the rest of the text as it stands and for what one block's runs may add.
  const auto makeRoom = [&](std::size_t slack) {
    if (used + (size - pos) + slack > FOut.size()) [[unlikely]] {
      FOut.resize(std::max(FOut.size() * 2, used + (size - pos) + slack));
      buffer = FOut.data();
    }
  };
  // Writes the ASCII before the run from `start` to `end` and the run's written form, however
  // it is found.
  const auto writeRun = [&](std::size_t start, std::size_t end) {
    std::memcpy(buffer + used, data + pos, start - pos);
    const TWritten written = WriteRun(text, start, end, used + (start - pos));
    used = written.Used;
    notASCII |= written.Info;
    buffer = FOut.data();
    pos = end;
  };
  // The runs of bytes beyond ASCII are found 64 bytes at a time, and only they can need a
  // look-alike: the ASCII between them is copied whole, in blocks that may reach past it (the
  // next write covers the rest). The written form of a run of up to four bytes (a character, as
  // a rule) is kept by its bytes: it depends on them alone, since a UTF-8 sequence never takes
  // an ASCII byte in. The runs of a block are taken by their first bytes, so that finding the
  // next one waits on nothing but the last one found; a run that reaches the block's end may go
  // on into the next, whose bytes beyond ASCII are known by then.
  std::size_t block = 0;
  // The next block's bytes beyond ASCII are found before this block's runs are written.
  std::uint64_t next = size >= kBlockText ? TBlocks::HighBytes(data) : 0;
  for (; block + kBlockText <= size; block += 64) {
    std::uint64_t high = next;
    // The next block's bytes beyond ASCII as read, or all of them where it is not read (a run
    // that reaches this block's end then takes the long road).
    std::uint64_t following = ~std::uint64_t{0};
    if (block + 128 + kCopyBlock <= size) following = next = TBlocks::HighBytes(data + block + 64);
    if constexpr (CheckParts)
      if (partsEndNone && TBlocks::HoldsPartSeparator(data + block, parts)) [[unlikely]]
        partsEndNone = partsEndNoneIn(block, block + 64);
    // The bytes of a run written with an earlier block.
    if (pos > block) [[unlikely]]
      high &= pos - block >= 64 ? 0 : ~std::uint64_t{0} << (pos - block);
    if (high == 0) continue;
    makeRoom(kBlockSlack);
    // A run's first byte follows none beyond ASCII in the block (one that ends the block before
    // belongs to a run written with it, whose bytes are out of `high`).
    std::uint64_t starts = high & ~(high << 1);
    {
      // Where the next ASCII comes from and where it goes.
      const char* from = data + pos;
      char* to = buffer + used;
      const char* const blockData = data + block;
      do {
        const auto bit = static_cast<unsigned>(__builtin_ctzll(starts));
        starts &= starts - 1;
        const char* const run = blockData + bit;
        // A run that reaches the block's end goes on into the next block's bytes beyond ASCII;
        // one that takes them all (or the next block's unread) is at least 128 bytes on from
        // the block's start.
        auto length = static_cast<unsigned>(std::countr_zero(~(high >> bit)));
        if (bit + length == 64) [[unlikely]]
          length += static_cast<unsigned>(std::countr_zero(~following));
        const std::size_t gap = static_cast<std::size_t>(run - from);
        TBlocks::Copy32(to, from);
        for (std::size_t at = kCopyBlock; at < gap; at += kCopyBlock)
          TBlocks::Copy32(to + at, from + at);
        to += gap;
        std::uint32_t key;
        std::memcpy(&key, run, sizeof key);
        if constexpr (std::endian::native == std::endian::big) key = __builtin_bswap32(key);
        key &= kRunMasks[length];
        const std::size_t slot = TSubstitutionForms::SlotOf(key);
        if (forms.ShortKeys[slot] == key) [[likely]] {
          std::memcpy(to, forms.Texts[slot], kShortFormSize);
          to += forms.Lengths[slot];
          notASCII |= forms.Info[slot];
          from = run + length;
        } else {
          // The ASCII before the run is written.
          pos = static_cast<std::size_t>(run - data);
          used = static_cast<std::size_t>(to - buffer);
          std::size_t end = pos + length;
          if (bit + length == 128) [[unlikely]]
            for (end = block + 64; end < size && static_cast<unsigned char>(data[end]) >= 0x80;)
              ++end;
          writeRun(pos, end);
          makeRoom(kBlockSlack);
          from = data + pos;
          to = buffer + used;
        }
      } while (starts != 0);
      pos = static_cast<std::size_t>(from - data);
      used = static_cast<std::size_t>(to - buffer);
    }
  }
  if constexpr (CheckParts) partsEndNone = partsEndNone && partsEndNoneIn(block, size);
  // The last blocks, where a block of ASCII could reach past the text.
  for (; block < size; block += 64) {
    std::uint64_t high = HighBytesOf64(data + block, size - block);
    if (pos > block) high &= pos - block >= 64 ? 0 : ~std::uint64_t{0} << (pos - block);
    makeRoom(kSlack);
    for (std::uint64_t starts = high & ~(high << 1); starts != 0; starts &= starts - 1) {
      const std::size_t start = block + static_cast<unsigned>(std::countr_zero(starts));
      std::size_t end = start;
      while (end < size && static_cast<unsigned char>(data[end]) >= 0x80) ++end;
      writeRun(start, end);
    }
  }
  if (used + (size - pos) + kSlack > FOut.size()) FOut.resize(used + (size - pos) + kSlack);
  std::memcpy(FOut.data() + used, data + pos, size - pos);
  used += size - pos;
  FUsed = used;
  const bool ascii = (notASCII & kFormNotASCII) == 0;
  FLineASCII = FLineASCII && ascii;
  FASCII = FASCII && ascii;
  return CheckParts && partsEndNone;
}

}  // namespace

bool SetSubstitutionWideBlocks(bool allowed) {
#if defined(HALYARD_SUBSTITUTION_WIDE_BLOCKS)
  return SubstitutionWideBlocks.exchange(allowed);
#else
  (void)allowed;
  return false;
#endif
}

std::string SubstituteCharactersInER7(std::string_view text, TTransliterationTarget target,
                                      bool& allASCII) {
  TER7Substitution substitution(ER7Delimiters(text), target, text.size());
  substitution.Append(text);
  return substitution.Take(allASCII);
}

void TStripNonFTBoldCodes::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = TextOBXAt(translator, index);
  if (!obx || obx->GetObservation_Value_Count() == 0) return;
  const std::string type = obx->GetValue_Type();
  if (type == "CE") {
    if (TRef<IHL7CE> ce = Supports<IHL7CE>(obx->GetObservation_Value(0)))
      ce->SetText(RemoveFTMarkerChars(ce->GetText()));
  } else if (type == "TS" || type == "ST") {
    if (TRef<IHL7SimpleTypes> value = FirstSimpleValue(obx))
      value->SetSimpleTypeValue(RemoveFTMarkerChars(value->GetSimpleTypeValue(false)));
  }
}

void TBalanceBoldCodes::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  if (TRef<IHL7SimpleTypes> value = FTReportValue(translator, index))
    value->SetSimpleTypeValue(BalanceBoldCodes(value->GetSimpleTypeValue(false)));
}

void TLineWrapFTFields::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IHL7SimpleTypes> value = FTReportValue(translator, index);
  if (!value) return;
  // Most text is wrapped where it lies in the message.
  if (auto* ft = dynamic_cast<THL7FT*>(value.get()); ft && ft->WordwrapPlainText(kFTWrapThreshold))
    return;
  // Each UTF-16 unit takes at most three bytes (four for a pair): longer text needs no count.
  const std::string text = value->GetSimpleTypeValue(false);
  if (text.size() <= 3 * kFTWrapThreshold && Utf16Length(text) <= kFTWrapThreshold) return;
  value->SetSimpleTypeValue(value->GetSimpleTypeValue(true));
}

std::string TCompensateForFTEscaping::ModifyMessage(THL7MsgTranslator*& translator,
                                                    bool singleMessageOnly) {
  FFacility = nullptr;
  FSeenMSH = false;
  return TInPlaceOBXDecorator::ModifyMessage(translator, singleMessageOnly);
}

void TCompensateForFTEscaping::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  if (translator.GetSegmentName(index) == "MSH") {
    TRef<IMSH> msh = Supports<IMSH>(translator.GetSegment(index));
    FFacility = msh ? msh->GetSending_Facility() : nullptr;
    FSeenMSH = true;
    return;
  }
  TRef<IOBX> obx = TextOBXAt(translator, index);
  if (!FSeenMSH || !obx || obx->GetObservation_Value_Count() == 0) return;
  if (IsDisplayObservationCode(obx->GetObservation_Identifier(), FFacility)) return;
  const std::string type = obx->GetValue_Type();
  if (type != "FT" && type != "CF") return;
  const std::string text = TOBXValueDisplay(obx).GetDisplayText();
  if (type == "FT") {
    if (TRef<IHL7SimpleTypes> value = FirstSimpleValue(obx)) value->SetSimpleTypeValue(text);
  } else if (TRef<IHL7CF> cf = Supports<IHL7CF>(obx->GetObservation_Value(0))) {
    cf->SetFormattedText(text);
  }
}

void TConvertAnd::VisitSegment(THL7MsgTranslator& translator, std::int32_t index) {
  TRef<IOBX> obx = TextOBXAt(translator, index);
  if (!obx || obx->GetValue_Type() != "FT") return;
  TRef<IHL7CE> code = obx->GetObservation_Identifier();
  if (code->GetNameOfCodingSystem() == "PIT" || code->GetIdentifier() == "PIT") return;
  TRef<IHL7SimpleTypes> value = FirstSimpleValue(obx);
  if (!value) return;
  const std::string text = value->GetSimpleTypeValue(false);
  if (text.find('&') == std::string::npos) return;
  std::string spelt;
  spelt.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '&')
      spelt += "and";
    else
      spelt += c;
  }
  value->SetSimpleTypeValue(spelt);
}

std::string THL7RTFConvertBinaryToASCIIHex::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  HALYARD_ASSERT(translator, kNoTranslatorToRebuild);
  if (!FrameworkConfig()->ServerParameters()->GetDisplaySegment_RTFConvertBinaryToAsciiHex())
    return {};
  THL7RTFToAsciiHexConverter().Convert(*translator);
  return {};
}

void TSubstituteCharactersIncompatibleWithMSH18Charset::DoProcessIndividualMessage(
    THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  std::string charset;
  if (source.GetCount() > 0 && source.GetSegmentName(0) == "MSH")
    if (TRef<IMSH> msh = Supports<IMSH>(source.GetSegment(0)))
      if (msh->Character_Set_count() > 0) charset = msh->GetCharacter_Set(0);
  TTransliterationTarget target = ttASCII;
  if (!SubstitutionTarget(charset, target)) {
    CopyCurrentMessage(source);
    return;
  }
  // The message's text is substituted segment by segment, straight from the segments' lines,
  // and loaded line by line: the same bytes, and the same segments, as the text of the whole
  // message substituted and parsed would give (no character is taken from one line into the
  // next).
  std::vector<std::string_view> lines;
  std::deque<std::string> assemblies;
  source.CurrentMessageTexts(lines, assemblies);
  std::size_t bytes = 0;
  std::string head;  // the text's first bytes, as many as name its delimiters
  for (std::string_view line : lines) {
    bytes += line.size() + 1;
    if (head.size() < 8) {
      head.append(line.substr(0, 8 - head.size()));
      if (head.size() < 8) head += '\r';
    }
  }
  // A line holds no line break, but an assembly or a look-alike might: the text is then split
  // where it breaks, as a whole.
  const bool breaks =
      AnyTransliterationHolds('\n') ||
      std::any_of(assemblies.begin(), assemblies.end(), [](const std::string& text) {
        return text.find_first_of("\r\n") != std::string::npos;
      });
  // The OBX lines after the first line (the parse would read each as a plain segment of its
  // own) are substituted straight into the output: an OBX is copied as its whole text, so that
  // writing the substituted line in place is what copying it from the parsed text does. The
  // others go through the parse, where a bare OBX holds each written line's place (the segments
  // keep their positions, which the copy's failures name).
  const THL7Separators parsed;  // the separators of a message the parse makes
  std::vector<bool> written(lines.size(), false);
  std::size_t writtenBytes = 0;
  if (!breaks)
    for (std::size_t i = 1; i < lines.size(); ++i)
      if (lines[i].size() >= 4 && lines[i].starts_with("OBX") && lines[i][3] == parsed.Field) {
        written[i] = true;
        writtenBytes += lines[i].size() + 1;
      }
  constexpr std::string_view kPlaceHolder = "OBX|";
  TER7Substitution substitution(ER7Delimiters(head), target, bytes - writtenBytes);
  bool blank = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    substitution.Append(written[i] ? kPlaceHolder : lines[i]);
    blank = substitution.EndLine() || blank;
  }
  THL7Combo scratch;
  THL7MsgTranslator& parse = scratch.HL7Decoder();
  bool allASCII = true;
  if (breaks || blank) {
    // A line the substitution left blank is no segment, or one, or fails, by the lines around
    // it (blank lines at either end are dropped): the lines taken out could change that, so they
    // are parsed with the rest, and the parse's segments copied.
    if (writtenBytes != 0) {
      substitution = TER7Substitution(ER7Delimiters(head), target, bytes);
      for (std::string_view line : lines) {
        substitution.Append(line);
        substitution.EndLine();
      }
    }
    const std::vector<std::size_t> lineEnds = substitution.LineEnds();
    if (breaks)
      scratch.LoadFromString(substitution.Take(allASCII));
    else
      scratch.LoadFromLines(substitution.Take(allASCII), lineEnds);
    CopyCurrentMessage(parse);
    return;
  }
  const std::vector<std::size_t> lineEnds = substitution.LineEnds();
  scratch.LoadFromLines(substitution.Take(allASCII), lineEnds);
  THL7MsgTranslator& output = Output().HL7Decoder();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!written[i]) {
      CopySegmentAt(parse, static_cast<std::int32_t>(i));
      continue;
    }
    output.WriteSegmentLine("OBX", parsed, [&](std::string& out) {
      return substitution.AppendLineTo(out, lines[i], parsed);
    });
  }
}

void RegisterFormattedTextDecorators() {
  RegisterDecoratorClass<TStripNonFTBoldCodes>("TStripNonFTBoldCodes");
  RegisterDecoratorClass<TBalanceBoldCodes>("TBalanceBoldCodes");
  RegisterDecoratorClass<TLineWrapFTFields>("TLineWrapFTFields");
  RegisterDecoratorClass<TCompensateForFTEscaping>("TCompensateForFTEscaping");
  RegisterDecoratorClass<TConvertAnd>("TConvertAnd");
  RegisterDecoratorClass<THL7RTFConvertBinaryToASCIIHex>("THL7RTFConvertBinaryToASCIIHex");
  RegisterDecoratorClass<TSubstituteCharactersIncompatibleWithMSH18Charset>(
      "TSubstituteCharactersIncompatibleWithMSH18Charset");
}

}  // namespace halyard
