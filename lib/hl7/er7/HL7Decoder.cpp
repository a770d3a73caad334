// The HL7 message object: cursor, values, segment operations and assembly. Loading and the
// character-set handling are in HL7DecoderLoad.cpp.
#include "hl7/er7/HL7Decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "collections/HDValue.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/er7/HL7ByteBlocks.h"
#include "hl7/er7/HL7DecoderSegment.h"
#include "hl7/er7/HL7FTConverter.h"
#include "platform/DeferredRelease.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kErrorLocationFormat =
    "Segment:%d;Field%d:Repeat:%d:Component:%dSubComponent:%d";

// The null value "" (two quotation marks).
inline bool IsNullValue(std::string_view text) {
  return text.size() == 2 && text[0] == '"' && text[1] == '"';
}

bool Contains(std::string_view text, char ch) {
  return !text.empty() && std::memchr(text.data(), ch, text.size()) != nullptr;
}

constexpr std::uint8_t kSplit = 1, kEscaped = 2;

// The field separators, part separators (repetition, component, sub-component) and escape
// characters of 64 bytes of a line as bit masks, bit i for byte i. A byte that is the field
// separator is only that; with separators read from the header the escape may be one of the part
// separators, and then is both.
class TSeparatorMasks {
 public:
  struct TBlock {
    std::uint64_t Field, Split, Escaped;
  };

  explicit TSeparatorMasks(const THL7Separators& seps)
      : FField(seps.Field),
        FRepetition(seps.Repetition),
        FComponent(seps.Component),
        FSubComponent(seps.SubComponent),
        FEscape(seps.Escape) {}

  // The block of `text` from `base` (up to 64 bytes; bits past the text's end are 0).
  // `readable` bytes from text.data() may be loaded (the text and what follows it in its
  // buffer): the last block of a line is read in place unless the buffer ends within it, and
  // only as many 16 bytes of it as hold the line.
  __attribute__((always_inline)) TBlock Of(std::string_view text, std::size_t readable,
                                           std::size_t base) const {
    const std::size_t available = text.size() - base;
    if (available >= 64) return Full(text.data() + base, 4);
    const auto chunks = static_cast<unsigned>((available + 15) / 16);
    TBlock block;
    if (readable - base >= 64) {
      block = Full(text.data() + base, chunks);
    } else {
      // The buffer's last bytes are copied into a block of their own, so the loads stay inside.
      char tail[64] = {};
      std::memcpy(tail, text.data() + base, available);
      block = Full(tail, chunks);
    }
    const std::uint64_t kept = (std::uint64_t{1} << available) - 1;
    block.Field &= kept;
    block.Split &= kept;
    block.Escaped &= kept;
    return block;
  }

  // Where the first block of 64 bytes from `base` on that holds a separator or the escape
  // character begins, or the start of the last part of `text` shorter than 64 bytes: the blocks
  // passed hold nothing to mark. A long value is mostly such blocks, told apart with one test
  // each.
  std::size_t SkipPlainBlocks(std::string_view text, std::size_t base) const {
#if defined(__SSE2__)
    const __m128i field = BroadcastByte(FField), repetition = BroadcastByte(FRepetition),
                  component = BroadcastByte(FComponent),
                  subComponent = BroadcastByte(FSubComponent), escape = BroadcastByte(FEscape);
    const auto any = [&](const char* data) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
      return _mm_or_si128(
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, field), _mm_cmpeq_epi8(bytes, escape)),
                       _mm_cmpeq_epi8(bytes, repetition)),
          _mm_or_si128(_mm_cmpeq_epi8(bytes, component), _mm_cmpeq_epi8(bytes, subComponent)));
    };
    for (; text.size() - base >= 64; base += 64) {
      const char* data = text.data() + base;
      const __m128i found = _mm_or_si128(_mm_or_si128(any(data), any(data + 16)),
                                         _mm_or_si128(any(data + 32), any(data + 48)));
      if (_mm_movemask_epi8(found) != 0) break;
    }
#else
    (void)text;
#endif
    return base;
  }

 private:
  // The masks of the first `chunks` 16 bytes of `data` (the other bits 0).
  __attribute__((always_inline)) TBlock Full(const char* data, unsigned chunks) const {
    TBlock block{0, 0, 0};
#if defined(__SSE2__)
    const __m128i field = BroadcastByte(FField), repetition = BroadcastByte(FRepetition),
                  component = BroadcastByte(FComponent),
                  subComponent = BroadcastByte(FSubComponent), escape = BroadcastByte(FEscape);
    for (unsigned k = 0; k < chunks; ++k) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
      const __m128i split = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, repetition), _mm_cmpeq_epi8(bytes, component)),
          _mm_cmpeq_epi8(bytes, subComponent));
      const unsigned shift = 16 * k;
      block.Field |=
          std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, field))))
          << shift;
      block.Split |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(split))) << shift;
      block.Escaped |=
          std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, escape))))
          << shift;
    }
#else
    for (unsigned i = 0; i < 16 * chunks; ++i) {
      const char ch = data[i];
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (ch == FField) block.Field |= bit;
      if (ch == FRepetition || ch == FComponent || ch == FSubComponent) block.Split |= bit;
      if (ch == FEscape) block.Escaped |= bit;
    }
#endif
    block.Split &= ~block.Field;
    block.Escaped &= ~block.Field;
    return block;
  }

  char FField, FRepetition, FComponent, FSubComponent, FEscape;
};

// The value at a position of a received field that holds separators; empty when the position
// lies beyond its parts. One pass: the value is the run of text whose repeat, component and
// sub-component numbers are the position's; of two separators that are the same character the
// higher one counts.
std::string_view SplitValue(std::string_view field, const THL7Separators& seps,
                            std::int32_t repeatNo, std::int32_t componentNo,
                            std::int32_t subComponentNo) {
  const char repetition = seps.Repetition, component = seps.Component,
             subComponent = seps.SubComponent;
  std::int32_t repeat = 1, componentAt = 1, subComponentAt = 1;
  bool inValue = repeatNo == 1 && componentNo == 1 && subComponentNo == 1;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < field.size(); ++i) {
    char ch = field[i];
    if (ch != repetition && ch != component && ch != subComponent) continue;
    if (inValue) return field.substr(begin, i - begin);
    if (ch == repetition) {
      if (repeat == repeatNo) return {};  // the repeat ends before the position
      ++repeat;
      componentAt = subComponentAt = 1;
    } else if (ch == component) {
      if (repeat == repeatNo && componentAt == componentNo) return {};
      ++componentAt;
      subComponentAt = 1;
    } else {
      ++subComponentAt;
    }
    inValue = repeat == repeatNo && componentAt == componentNo && subComponentAt == subComponentNo;
    begin = i + 1;
  }
  return inValue ? field.substr(begin) : std::string_view();
}

// Buffers from this size on are kept for reuse: below it the allocator reuses memory itself.
constexpr std::size_t kSpareMinimum = std::size_t(1) << 20;

// From this size on, an assembly that is one copy of the received text streams it into the
// spare (see AssembleReceivedRun): below it the spare and the text are mostly still in the
// caches, and a plain copy is faster.
constexpr std::size_t kStreamedRunFrom = std::size_t(6) << 20;

// Copies `size` bytes to `to` with stores that bypass the caches where the processor has them.
void StreamBytes(char* to, const char* from, std::size_t size) {
#if defined(__SSE2__)
  const std::size_t head =
      std::min(size, (64 - (reinterpret_cast<std::uintptr_t>(to) & 63)) & std::size_t{63});
  std::memcpy(to, from, head);
  to += head;
  from += head;
  size -= head;
  for (; size >= 64; size -= 64, to += 64, from += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
  }
  _mm_sfence();
#endif
  std::memcpy(to, from, size);
}

// Whether a spare of `capacity` bytes serves the assembly of about `bytes`.
bool SpareFits(std::size_t capacity, std::size_t bytes) {
  return capacity >= kSpareMinimum && capacity / 2 <= bytes;
}

// Whether `spare` holds the assembly of `bytes` and is a fit for it.
bool SpareServes(const std::string& spare, std::size_t bytes) {
  return spare.capacity() >= bytes && SpareFits(spare.capacity(), bytes);
}

// Whether a segment name is ASCII without any of the separators: written as it stands in any
// encoding (the check the assembly makes of every name, kept where it is inlined).
bool IsPlainSegmentNameFor(std::string_view name, const THL7Separators& separators) {
  for (const char ch : name)
    if (static_cast<unsigned char>(ch) >= 0x80 || ch == separators.Field ||
        ch == separators.Component || ch == separators.Repetition || ch == separators.SubComponent)
      return false;
  return true;
}

bool NoSeparatorIsAlphanumeric(const THL7Separators& separators) {
  auto alphanumeric = [](char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z');
  };
  return !alphanumeric(separators.Field) && !alphanumeric(separators.Component) &&
         !alphanumeric(separators.Repetition) && !alphanumeric(separators.SubComponent);
}

// The room of a message's edited lines, kept by the thread when the message goes for the next
// one's large wrap: a message is mostly made, edited, assembled and let go, and each large wrap
// would otherwise write into memory fresh from the system (the allocator gives the top of the
// heap back once a message's buffers are freed together). One room at most, no larger than the
// largest block the allocator serves from its heap.
constexpr std::size_t kKeptEditedRoomMaximum = std::size_t(32) << 20;
// Set once the thread's kept room is gone (a message may be let go later, while the thread
// ends).
thread_local bool KeptEditedRoomGone = false;
struct TKeptEditedRoom {
  std::string Room;
  ~TKeptEditedRoom() { KeptEditedRoomGone = true; }
};
TKeptEditedRoom& KeptEditedRoom() {
  thread_local TKeptEditedRoom kept;
  return kept;
}

// Keeps the room of `lines` (a message's edited lines, let go) when it is large and larger
// than the room kept.
void KeepEditedRoom(std::string& lines) noexcept {
  if (KeptEditedRoomGone || lines.capacity() < kSpareMinimum ||
      lines.capacity() > kKeptEditedRoomMaximum)
    return;
  std::string& kept = KeptEditedRoom().Room;
  if (lines.capacity() > kept.capacity()) {
    lines.clear();
    kept.swap(lines);
  }
}

// Gives empty `lines` the kept room when it holds `bytes` and is a fit for them.
void TakeEditedRoom(std::string& lines, std::size_t bytes) {
  if (KeptEditedRoomGone || !lines.empty()) return;
  std::string& kept = KeptEditedRoom().Room;
  if (SpareServes(kept, bytes)) lines.swap(kept);
}

[[noreturn]] void RaiseListIndex(std::int32_t index) {
  throw EListError(Format("List index out of bounds (%d)", {index}));
}

}  // namespace

THL7_Message::THL7_Message() : FMessageOrigin(MakeRef<TDefaultHD>()) {}

THL7_Message::~THL7_Message() {
  KeepEditedRoom(FEditedLines);
}

inline THL7_Message::TSegment& THL7_Message::Segment(std::int32_t index) {
  if (static_cast<std::size_t>(static_cast<std::uint32_t>(index)) >= FSegments.size())
    RaiseListIndex(index);
  return FSegments[static_cast<std::size_t>(index)];
}

inline void THL7_Message::EnsureFieldIndex(const TSegment& segment, std::int32_t fieldNo) const {
  const auto wanted = static_cast<std::size_t>(std::max(fieldNo, 1));
  if (segment.IndexedFields < wanted && (segment.IndexedFields == 0 || !segment.FullyIndexed))
    IndexFields(segment, wanted);
}

void THL7_Message::Changed(THL7ChangeType changeType) {
  if (FOnNewMessages) FOnNewMessages(*this, changeType);
}

// ---------------------------------------------------------------------------------------------
// Master list

std::int32_t THL7MasterList::Count() const {
  return FMessage->GetSegmentCount();
}

std::string THL7MasterList::Name(std::int32_t index) const {
  return FMessage->GetSegmentName(index);
}

THL7List* THL7MasterList::Object(std::int32_t index) const {
  return FMessage->InternalSegmentList(index);
}

// ---------------------------------------------------------------------------------------------
// Cursor

void THL7_Message::NegativeCursorValue(const char* text) {
  HALYARD_ASSERT(false, text);
  std::abort();
}

void THL7_Message::RestoreNegativePosition(const THL7MessagePosition& messagePosition) {
  FHL7SegmentIndex = messagePosition.SegmentIndex;
  SetHL7Field(messagePosition.FieldIndex);
  SetHL7RepeatNo(messagePosition.RepeatIndex);
  SetHL7Component(messagePosition.ComponentIndex);
  SetHL7SubComponent(messagePosition.SubcomponentIndex);
  std::abort();  // one of them was negative and has raised
}

void THL7_Message::ClearFieldPosition() {
  FHL7Field = 0;
  FHL7RepeatNo = 0;
  FHL7Component = 0;
  FHL7SubComponent = 0;
}

void THL7_Message::SavePosition(THL7MessagePosition& messagePosition) {
  messagePosition.SegmentIndex = FHL7SegmentIndex;
  messagePosition.FieldIndex = FHL7Field;
  messagePosition.RepeatIndex = FHL7RepeatNo;
  messagePosition.ComponentIndex = FHL7Component;
  messagePosition.SubcomponentIndex = FHL7SubComponent;
}

// ---------------------------------------------------------------------------------------------
// Separators

void THL7_Message::SetSeparator(char& separator, char value) {
  if (separator == value) return;
  separator = value;
  ++FChangeNumber;
  ForgetCursorField();
  FFTConverter.reset();
}

void THL7_Message::SetField_Sep(char value) {
  SetSeparator(FSeparators.Field, value);
}
void THL7_Message::SetComponent_Sep(char value) {
  SetSeparator(FSeparators.Component, value);
}
void THL7_Message::SetSubComponent_Sep(char value) {
  SetSeparator(FSeparators.SubComponent, value);
}
void THL7_Message::SetRepetition_Sep(char value) {
  SetSeparator(FSeparators.Repetition, value);
}
void THL7_Message::SetEscape_Char(char value) {
  SetSeparator(FSeparators.Escape, value);
}

TFTConverter& THL7_Message::FTConverter() {
  if (!FFTConverter) {
    const char delimitors[] = {FSeparators.Field, FSeparators.Component, FSeparators.Repetition,
                               FSeparators.Escape, FSeparators.SubComponent};
    FFTConverter = std::make_unique<TFTConverter>(std::string_view(delimitors, 5), true);
  }
  return *FFTConverter;
}

char THL7_Message::GetNextDelimiter(char currentDelimiter) const {
  if (currentDelimiter == FSeparators.Field)
    return FHL7RepeatNo != 0 ? FSeparators.Repetition : GetNextDelimiter(FSeparators.Repetition);
  if (currentDelimiter == FSeparators.Repetition)
    return FHL7Component != 0 ? FSeparators.Component : '\0';
  if (currentDelimiter == FSeparators.Component)
    return FHL7SubComponent != 0 ? FSeparators.SubComponent : '\0';
  return '\0';
}

bool THL7_Message::NeedsDecoding(std::string_view input) {
  // Most values hold no escape at all and are shorter than a line: they read as they stand.
  if (Contains(input, FSeparators.Escape)) return true;
  return FWordwrapFT && input.size() >= static_cast<std::size_t>(FTConverter().LineLength());
}

std::string THL7_Message::RemoveEscapeChars(std::string_view input) {
  if (!NeedsDecoding(input)) return std::string(input);
  std::string output;
  DecodeInto(input, output);
  return output;
}

void THL7_Message::DecodeInto(std::string_view input, std::string& output) {
  TFTConverter& converter = FTConverter();
  try {
    converter.decodeFTInto(input, FWordwrapFT, output);
  } catch (const EFTException&) {
    // The location is made only for a failure: the same decode again raises with the cursor.
    std::string location =
        Format(kErrorLocationFormat,
               {FHL7SegmentIndex + 1, FHL7Field, FHL7RepeatNo, FHL7Component, FHL7SubComponent});
    output = converter.decodeFT(input, FWordwrapFT, location);
  }
}

// ---------------------------------------------------------------------------------------------
// Field index of received segments

std::size_t THL7_Message::OpenFieldStart(const TSegment& segment) const {
  return FFieldIndex[segment.FieldIndexBegin + segment.IndexedFields].Start;
}

void THL7_Message::IndexFields(const TSegment& segment, std::size_t wanted) const {
  // The entries of the cursor line may move.
  FCursorLine.Segment = -1;
  if (segment.IndexedFields == 0) {
    segment.WideIndex = segment.Length >= kWideLine;
    segment.FullyIndexed = false;
  } else if (segment.FullyIndexed) {
    return;
  }
  if (segment.WideIndex) {
    IndexLine(segment, FWideFieldIndex, wanted);
  } else {
    const std::size_t from = segment.IndexedFields == 0 ? 0 : OpenFieldStart(segment);
    ReserveFieldIndex(segment.Length - std::min(from, segment.Length));
    IndexLine(segment, FFieldIndex, wanted);
    FIndexedBytes += OpenFieldStart(segment) - from;
  }
}

template <typename TIndex>
void THL7_Message::IndexLine(const TSegment& segment, TIndex& index, std::size_t wanted) const {
  using TOffset = decltype(index.front().Start);
  std::string_view line(TextAt(segment.Begin), segment.Length);
  static_assert(TSegment::kFieldSplit == kSplit && TSegment::kFieldEscaped == kEscaped);
  // One pass over the line, 64 bytes at a time: each field separator closes a field, and the
  // part separators and escape characters before it mark the field they are in. The pass stops
  // once the field wanted is closed; a later pass goes on from the start of the field left open,
  // whose entry so far is the closing one.
  constexpr std::size_t kNoPart = static_cast<std::size_t>(-1);
  std::size_t begin = index.size();
  std::size_t fieldStart = line.size() <= 3 ? 3 : 4;
  const bool extension = segment.IndexedFields != 0;
  if (extension) {
    const std::size_t fields = segment.IndexedFields;
    fieldStart = index[segment.FieldIndexBegin + fields].Start;
    if (segment.FieldIndexBegin + fields + 1 == index.size()) {
      // The line's entries end the index: they grow in place.
      index.pop_back();
      begin = segment.FieldIndexBegin;
    } else {
      // Other lines were indexed since: the entries move to the end, and the line is indexed to
      // its end so that it moves once.
      if (index.capacity() < index.size() + fields)
        index.reserve(std::max(index.size() + fields, 2 * index.capacity()));
      for (std::size_t i = 0; i < fields; ++i) index.push_back(index[segment.FieldIndexBegin + i]);
      begin = index.size() - fields;
      wanted = std::numeric_limits<std::size_t>::max();
    }
    // Extended again and again (fields read one by one), the steps double.
    wanted = std::max(wanted, 2 * fields);
  }
  std::size_t firstPart = kNoPart;
  std::uint8_t flags = 0;
  bool encodingCharacters = segment.Header && !extension;
  auto close = [&](std::size_t end) __attribute__((always_inline)) {
    std::size_t length = end - fieldStart;
    length = firstPart != kNoPart ? firstPart : length;
    if (encodingCharacters) [[unlikely]] {
      // The encoding characters, never split.
      length = end - fieldStart;
      flags = TSegment::kFieldEscaped;
      encodingCharacters = false;
    }
    index.push_back({static_cast<TOffset>(fieldStart), static_cast<TOffset>(length << 2 | flags)});
    fieldStart = end + 1;
    firstPart = kNoPart;
    flags = 0;
  };
  // Marks the open field with the part separators `split` and escapes `escaped` of the block
  // at `base`.
  auto mark = [&](std::size_t base, std::uint64_t split, std::uint64_t escaped)
      __attribute__((always_inline)) {
    // Without branches: whether a field holds a part separator follows no pattern.
    const std::size_t at =
        base + static_cast<std::size_t>(__builtin_ctzll(split | std::uint64_t{1} << 63)) -
        fieldStart;
    firstPart = (firstPart == kNoPart && split != 0) ? at : firstPart;
    flags |= static_cast<std::uint8_t>((split != 0) | (escaped != 0) << 1);
  };
  bool stopped = false;
  if (line.size() > 4) {
    const TSeparatorMasks masks(segment.Separators);
    const std::size_t readable = TextAfter(segment.Begin);
    for (std::size_t base = fieldStart; base < line.size(); base += 64) {
      base = masks.SkipPlainBlocks(line, base);
      if (base >= line.size()) break;
      TSeparatorMasks::TBlock block = masks.Of(line, readable, base);
      while (block.Field != 0) {
        const auto at = static_cast<unsigned>(__builtin_ctzll(block.Field));
        const std::uint64_t before = (std::uint64_t{1} << at) - 1;
        mark(base, block.Split & before, block.Escaped & before);
        close(base + at);
        if (index.size() - begin >= wanted) [[unlikely]] {
          stopped = true;
          break;
        }
        // What is left of the block belongs to the fields after this separator.
        const std::uint64_t after = ~(before | (before + 1));
        block.Split &= after;
        block.Escaped &= after;
        block.Field &= block.Field - 1;
      }
      if (stopped) break;
      mark(base, block.Split, block.Escaped);
    }
  }
  if (stopped) {
    index.push_back({static_cast<TOffset>(fieldStart), 0});
  } else {
    close(std::max(fieldStart, line.size()));
    index.push_back({static_cast<TOffset>(line.size() + 1), 0});
  }
  segment.FieldIndexBegin = begin;
  segment.IndexedFields = index.size() - begin - 1;
  segment.FullyIndexed = !stopped;
}

__attribute__((always_inline)) inline THL7_Message::TFieldAt THL7_Message::FieldAt(
    const TSegment& segment, std::int32_t fieldNo) const {
  const std::size_t at = segment.FieldIndexBegin + static_cast<std::size_t>(fieldNo - 1);
  if (!segment.WideIndex) [[likely]] {
    const TFieldEntry* entry = FFieldIndex.data() + at;
    return {entry[0].Start, entry[1].Start - std::size_t{1}, entry[0].FirstPartAndFlags >> 2,
            entry[0].FirstPartAndFlags & 3u};
  }
  const TWideFieldEntry* entry = FWideFieldIndex.data() + at;
  return {entry[0].Start, entry[1].Start - 1, entry[0].FirstPartAndFlags >> 2,
          entry[0].FirstPartAndFlags & 3u};
}

void THL7_Message::ReserveFieldIndex(std::size_t lineBytes) const {
  // A large text read line after line (a batch walked through) would grow the index again and
  // again, each time copied into fresh memory: once the index is large and may not hold the next
  // line, it is sized for the whole text at the density of the lines indexed so far. A small
  // index, or one with room for any line of this length, grows as entries are added.
  if (FIndexedBytes == 0 || FFieldIndex.size() * sizeof(TFieldEntry) < kLargeBufferSize / 4 ||
      FFieldIndex.capacity() - FFieldIndex.size() >= lineBytes + 2)
    return;
  const double perByte =
      static_cast<double>(FFieldIndex.size()) / static_cast<double>(FIndexedBytes);
  const auto whole =
      static_cast<std::size_t>(perByte * static_cast<double>(FBuffer.size()) * 1.05) + 64;
  if (whole > FFieldIndex.capacity()) FFieldIndex.reserve(whole);
}

void THL7_Message::ReplaceBuffer(std::string&& text) {
  ForgetCursorField();
  // The old buffer is kept when it could take this text's assembly; a spare that could not (a
  // much larger text's) is let go. What is let go is freed off this thread when large: unmapping
  // the previous text of a large batch would otherwise cost each load milliseconds.
  if (SpareFits(FBuffer.capacity(), text.size()) && FBuffer.capacity() > FSpare.capacity())
    FSpare.swap(FBuffer);
  else if (!SpareFits(FSpare.capacity(), text.size()))
    ReleaseLater(FSpare);
  ReleaseLater(FBuffer);
  FBuffer = std::move(text);
  FEditedLines.clear();
}

std::string THL7_Message::OutputBuffer(std::size_t bytes) {
  std::string output;
  // The spare is handed out only when the output fills most of it: the caller keeps it.
  if (SpareServes(FSpare, bytes)) {
    output.swap(FSpare);
    output.clear();
  }
  if (output.capacity() < bytes) {
    output.reserve(bytes);
    if (output.capacity() >= kLargeBufferSize) AdviseLargePages(output.data(), output.capacity());
  }
  return output;
}

std::string THL7_Message::AssembleReceivedRun() {
  const TSegment& first = FSegments.front();
  const TSegment& last = FSegments.back();
  const std::string_view run(FBuffer.data() + first.Begin, last.Begin + last.Length - first.Begin);
  const std::size_t bytes = run.size() + 1;
  // A large run is streamed into the spare past the caches: a plain copy would read every line
  // of the spare from memory before writing it. The spare's own bytes are the room (sizing a
  // string up writes every byte it adds), so it streams only when they are nearly enough.
  if (bytes >= kStreamedRunFrom && SpareServes(FSpare, bytes) &&
      FSpare.size() >= bytes - bytes / 8) {
    std::string output;
    output.swap(FSpare);
    output.resize(bytes);
    StreamBytes(output.data(), run.data(), run.size());
    output[run.size()] = '\r';
    return output;
  }
  std::string output = OutputBuffer(bytes);
  output.append(run);
  output += '\r';
  return output;
}

void THL7_Message::ForgetFieldIndexes() {
  FFieldIndex.clear();
  FWideFieldIndex.clear();
  FIndexedBytes = 0;
  FParts.Forget();
  ForgetCursorField();
}

std::int32_t THL7_Message::FieldCount(const TSegment& segment) const {
  if (segment.Tree) return segment.Tree->Count();
  if (!segment.HasText) return 0;
  EnsureFieldIndex(segment, kWholeLine);
  return std::max(static_cast<std::int32_t>(segment.IndexedFields), segment.ReadFieldCount);
}

inline std::string_view THL7_Message::FieldView(const TSegment& segment,
                                                std::int32_t fieldNo) const {
  const TFieldAt field = FieldAt(segment, fieldNo);
  return std::string_view(TextAt(segment.Begin) + field.Start, field.End - field.Start);
}

THL7List& THL7_Message::SegmentTree(TSegment& segment, std::int32_t replacedField) {
  if (segment.Tree) return *segment.Tree;
  ForgetCursorField();
  segment.Tree = std::make_unique<THL7List>(THL7List::TLevel::Field, segment.Separators.Field);
  if (segment.HasText) {
    EnsureFieldIndex(segment, kWholeLine);
    std::int32_t textFields = static_cast<std::int32_t>(segment.IndexedFields);
    auto& items = segment.Tree->Items();
    items.reserve(static_cast<std::size_t>(std::max(textFields, segment.ReadFieldCount)));
    for (std::int32_t field = 1; field <= textFields; ++field) {
      const TFieldAt at = FieldAt(segment, field);
      const std::string_view text(TextAt(segment.Begin) + at.Start, at.End - at.Start);
      // The index knows which fields hold a part separator: the others (a long report among
      // them) are plain entries without being read again.
      if (field == replacedField && !segment.Header && !(at.Flags & TSegment::kFieldSplit))
        items.emplace_back();
      else if ((segment.Header && field == 1) || !(at.Flags & TSegment::kFieldSplit))
        items.push_back(THL7List::TEntry{std::string(text), nullptr});
      else
        items.push_back(MakeHL7Entry(text, THL7List::TLevel::Field, segment.Separators));
    }
    if (segment.ReadFieldCount > textFields)
      items.resize(static_cast<std::size_t>(segment.ReadFieldCount));
    segment.Tree->SetItemIndex(segment.Tree->Count() - 1);
    segment.HasText = segment.StandsForTree = false;
    segment.IndexedFields = 0;
  }
  return *segment.Tree;
}

const THL7List::TEntry* THL7_Message::FieldEntry(TSegment& segment, std::int32_t fieldNo,
                                                 THL7List::TEntry& scratch) {
  if (segment.Tree) return &segment.Tree->Item(fieldNo - 1);
  if (fieldNo > static_cast<std::int32_t>(segment.IndexedFields)) {
    scratch = THL7List::TEntry{};
    return &scratch;
  }
  std::string_view text = FieldView(segment, fieldNo);
  if (segment.Header && fieldNo == 1)
    scratch = THL7List::TEntry{std::string(text), nullptr};
  else
    scratch = MakeHL7Entry(text, THL7List::TLevel::Field, segment.Separators);
  return &scratch;
}

// ---------------------------------------------------------------------------------------------
// Parts of a received field

__attribute__((always_inline)) inline THL7_Message::TReceivedField THL7_Message::ReceivedField(
    std::int32_t segmentIndex, const TSegment& segment, std::int32_t fieldNo,
    std::string_view& text) {
  // An edited line is read through the general path (its text is not in FBuffer).
  if (segment.Tree || !segment.HasText || segment.Begin >= kEditedText)
    return TReceivedField::Other;
  EnsureFieldIndex(segment, fieldNo);
  if (fieldNo < 1 || static_cast<std::size_t>(fieldNo) > segment.IndexedFields)
    return TReceivedField::Other;
  const TFieldAt entry = FieldAt(segment, fieldNo);
  text = std::string_view(FBuffer.data() + segment.Begin + entry.Start, entry.End - entry.Start);
  const bool split = (entry.Flags & TSegment::kFieldSplit) != 0;
  // Part offsets are 32-bit: a longer field is answered from its tree entry.
  if (split && text.size() >= std::numeric_limits<std::uint32_t>::max())
    return TReceivedField::Other;
  const std::size_t fieldBegin = segment.Begin + entry.Start;
  if (split && !FParts.Describes(fieldBegin, text.size()))
    FParts.Index(text, FBuffer.size() - fieldBegin, fieldBegin, segment.Separators);
  static_assert(TSegment::kFieldSplit == kEntrySplit && TSegment::kFieldEscaped == kEntryEscaped);
  RememberCursorLine(segmentIndex, segment);
  FCursorField.Segment = segmentIndex;
  FCursorField.Field = fieldNo;
  FCursorField.Begin = fieldBegin;
  FCursorField.Length = text.size();
  FCursorField.Split = split;
  // Values are decoded with the message's escape character, which may differ from the line's.
  FCursorField.Escaped = (entry.Flags & TSegment::kFieldEscaped) != 0 ||
                         segment.Separators.Escape != FSeparators.Escape;
  return split ? TReceivedField::Parts : TReceivedField::Plain;
}

inline void THL7_Message::RememberCursorLine(std::int32_t segmentIndex,
                                             const TSegment& segment) const {
  if (segment.WideIndex || segment.Begin >= kEditedText) return;
  FCursorLine.Segment = segmentIndex;
  FCursorLine.Fields = static_cast<std::uint32_t>(segment.IndexedFields);
  FCursorLine.Entries = FFieldIndex.data() + segment.FieldIndexBegin;
  FCursorLine.Begin = segment.Begin;
  FCursorLine.EscapeDiffers = segment.Separators.Escape != FSeparators.Escape;
}

std::int32_t THL7_Message::SplitComponentCount() const {
  return FParts.ComponentCount(CursorFieldText(), FHL7RepeatNo);
}

std::int32_t THL7_Message::SplitSubComponentCount() const {
  return FParts.SubComponentCount(CursorFieldText(), FHL7RepeatNo, FHL7Component);
}

bool THL7_Message::FindCursorFieldInLine() {
  const auto index = static_cast<std::size_t>(FHL7SegmentIndex);
  if (FHL7Field <= 0 || index >= FSegments.size()) return false;
  std::string_view text;
  return ReceivedField(FHL7SegmentIndex, FSegments[index], FHL7Field, text) !=
         TReceivedField::Other;
}

// ---------------------------------------------------------------------------------------------
// Reading and writing values

// Inline: its one caller is the read of every value.
inline std::string_view THL7_Message::ReadValue(std::int32_t segmentIndex, std::int32_t fieldNo,
                                                std::int32_t& repeatNo, std::int32_t& componentNo,
                                                std::int32_t& subComponentNo,
                                                bool& mayHoldEscapes) {
  mayHoldEscapes = true;
  if (fieldNo == 0) return {};
  TSegment& segment = Segment(segmentIndex);
  if (!segment.Tree && !segment.HasText) return {};
  if (repeatNo == 0) repeatNo = 1;
  if (componentNo == 0) componentNo = 1;
  if (subComponentNo == 0) subComponentNo = 1;
  if (segment.Tree) return ReadTreeValue(segment, fieldNo, repeatNo, componentNo, subComponentNo);

  EnsureFieldIndex(segment, fieldNo);
  if (fieldNo > static_cast<std::int32_t>(segment.IndexedFields)) {
    // A read past the end only widens the field count; the segment stays unchanged.
    segment.ReadFieldCount = std::max(segment.ReadFieldCount, fieldNo);
    return {};
  }
  const TFieldAt entry = FieldAt(segment, fieldNo);
  const char* text = TextAt(segment.Begin) + entry.Start;
  const std::size_t flags = entry.Flags;
  // Values are decoded with the message's escape character, which may have changed since.
  mayHoldEscapes =
      (flags & TSegment::kFieldEscaped) != 0 || segment.Separators.Escape != FSeparators.Escape;
  // Most fields hold no separator at all, and most reads are of the first part: the field up to
  // its first separator.
  if (repeatNo == 1 && componentNo == 1 && subComponentNo == 1)
    return std::string_view(text, entry.FirstPart);
  if (!(flags & TSegment::kFieldSplit)) return {};
  std::string_view field;
  if (ReceivedField(segmentIndex, segment, fieldNo, field) != TReceivedField::Parts)
    return SplitValue(FieldView(segment, fieldNo), segment.Separators, repeatNo, componentNo,
                      subComponentNo);
  return FParts.Value(field, repeatNo, componentNo, subComponentNo);
}

std::string_view THL7_Message::ReadTreeValue(TSegment& segment, std::int32_t fieldNo,
                                             std::int32_t repeatNo, std::int32_t componentNo,
                                             std::int32_t subComponentNo) {
  using TLevel = THL7List::TLevel;
  THL7List& fields = *segment.Tree;
  if (fieldNo > fields.Count()) fields.SetItemIndex(fieldNo - 1);
  const THL7List::TEntry* entry = &fields.Item(fieldNo - 1);
  if (entry->Child && entry->Child->Level() == TLevel::Repeat) {
    if (repeatNo > entry->Child->Count()) return {};
    entry = &entry->Child->Item(repeatNo - 1);
  } else if (repeatNo != 1) {
    return {};
  }
  if (entry->Child && entry->Child->Level() == TLevel::Component) {
    if (componentNo > entry->Child->Count()) return {};
    entry = &entry->Child->Item(componentNo - 1);
  } else if (!entry->Child && componentNo != 1) {
    return {};
  }
  if (entry->Child && entry->Child->Level() == TLevel::SubComponent) {
    if (subComponentNo > entry->Child->Count()) return {};
    entry = &entry->Child->Item(subComponentNo - 1);
  } else if (!entry->Child && subComponentNo != 1) {
    return {};
  }
  return entry->Text;
}

// Kept out of line: the read of a plain value, which needs none of this, then saves no registers.
__attribute__((noinline)) std::string_view THL7_Message::DecodedView(std::string_view text,
                                                                     std::string& scratch) {
  if (!NeedsDecoding(text)) return text;
  DecodeInto(text, scratch);
  return scratch;
}

std::string_view THL7_Message::FieldViewInLine(std::string& scratch) {
  const std::int32_t field = FHL7Field;
  if (FCursorLine.Segment == FHL7SegmentIndex &&
      static_cast<std::uint32_t>(field - 1) < FCursorLine.Fields &&
      (static_cast<std::uint32_t>(FHL7RepeatNo) | static_cast<std::uint32_t>(FHL7Component) |
       static_cast<std::uint32_t>(FHL7SubComponent)) <= 1 &&
      !FCursorLine.EscapeDiffers && !FWordwrapFT) {
    const TFieldEntry& entry = FCursorLine.Entries[field - 1];
    if (!(entry.FirstPartAndFlags & kEntryEscaped)) {
      FHL7RepeatNo = FHL7Component = FHL7SubComponent = 1;
      const std::string_view text(FBuffer.data() + FCursorLine.Begin + entry.Start,
                                  entry.FirstPartAndFlags >> 2);
      if (FClearNullFieldValues && IsNullValue(text)) return {};
      return text;
    }
  }
  return FieldViewAtCursor(scratch);
}

std::string_view THL7_Message::FieldViewAtCursor(std::string& scratch) {
  // Most reads are of the first part of a received field that holds no escape: answered here
  // from the field's index entry alone, exactly as the general read below would answer them.
  const auto segmentIndex = static_cast<std::size_t>(FHL7SegmentIndex);
  if (FHL7Field > 0 && segmentIndex < FSegments.size() &&
      static_cast<std::uint32_t>(FHL7RepeatNo) <= 1 &&
      static_cast<std::uint32_t>(FHL7Component) <= 1 &&
      static_cast<std::uint32_t>(FHL7SubComponent) <= 1 && !FWordwrapFT) {
    const TSegment& segment = FSegments[segmentIndex];
    // Only an indexed received line (never a tree) has index entries.
    if (static_cast<std::size_t>(FHL7Field) <= segment.IndexedFields &&
        segment.Separators.Escape == FSeparators.Escape) {
      const TFieldAt entry = FieldAt(segment, FHL7Field);
      // The next fields of this line are then read from its entries (FieldViewInLine).
      RememberCursorLine(FHL7SegmentIndex, segment);
      if (!(entry.Flags & TSegment::kFieldEscaped)) {
        FHL7RepeatNo = FHL7Component = FHL7SubComponent = 1;
        std::string_view text(TextAt(segment.Begin) + entry.Start, entry.FirstPart);
        if (FClearNullFieldValues && IsNullValue(text)) return {};
        return text;
      }
    }
  }
  const std::string_view text = ReadFieldView(scratch);
  if (segmentIndex < FSegments.size()) {
    const TSegment& segment = FSegments[segmentIndex];
    if (segment.HasText && !segment.Tree && segment.IndexedFields != 0)
      RememberCursorLine(FHL7SegmentIndex, segment);
  }
  return text;
}

std::string_view THL7_Message::ReadFieldView(std::string& scratch) {
  bool mayHoldEscapes;
  std::string_view text = ReadValue(FHL7SegmentIndex, FHL7Field, FHL7RepeatNo, FHL7Component,
                                    FHL7SubComponent, mayHoldEscapes);
  if (!text.empty() && !FRaw && (mayHoldEscapes || FWordwrapFT)) text = DecodedView(text, scratch);
  if (FClearNullFieldValues && IsNullValue(text)) return {};
  return text;
}

// ---------------------------------------------------------------------------------------------
// Every value of a segment

void THL7_Message::ReadSegmentValues(std::int32_t index, THL7Values& values) {
  values.FCount = 0;
  values.FDecoded.clear();
  const TSegment& segment = Segment(index);
  // Decoding names the value's place in its errors, and the other segments are read through the
  // cursor: it moves while they are read, and is put back.
  struct TKeepCursor {
    THL7_Message& Message;
    THL7MessagePosition Position;
    ~TKeepCursor() { Message.RestorePosition(Position); }
  };
  if (segment.Tree || !segment.HasText) {
    const TKeepCursor keep{
        *this, {FHL7SegmentIndex, FHL7Field, FHL7RepeatNo, FHL7Component, FHL7SubComponent}};
    return ReadValuesAtCursor(index, values);
  }

  const bool escaped = ReadLineValues(segment, values);
  // A value that needs decoding, and the null value when decoding may make it, is looked at
  // again; most lines need neither.
  const bool decode = !FRaw;
  const char escape = segment.Separators.Escape;
  const bool decodeAll = decode && (FWordwrapFT || escape != FSeparators.Escape);
  const bool nullsAfter = FClearNullFieldValues && decode &&
                          (FWordwrapFT || escape == '"' || FSeparators.Escape == '"');
  if (!decodeAll && !nullsAfter && !(decode && escaped)) return;
  const TKeepCursor keep{
      *this, {FHL7SegmentIndex, FHL7Field, FHL7RepeatNo, FHL7Component, FHL7SubComponent}};
  auto& decoded = values.FDecodedAt;
  decoded.clear();
  std::string& value = values.FScratch;
  for (std::size_t i = 0; i < values.FCount; ++i) {
    THL7Value& at = values.FValues[i];
    if (decode && !at.Text.empty() && (decodeAll || Contains(at.Text, escape))) {
      RestorePosition({index, at.Field, at.Repeat, at.Component, at.SubComponent});
      const std::string_view text = DecodedView(at.Text, value);
      if (text.data() == value.data()) {
        decoded.emplace_back(i, values.FDecoded.size());
        values.FDecoded += text;
      }
      at.Text = text;
    }
    if (FClearNullFieldValues && IsNullValue(at.Text)) at.Text = {};
  }
  for (const auto& [i, offset] : decoded)
    values.FValues[i].Text =
        std::string_view(values.FDecoded.data() + offset, values.FValues[i].Text.size());
}

namespace {

// The place of the next value of a line while it is read (field, repeat, component,
// sub-component), moved by a separator of level 0 (field) to 3 (sub-component) without a branch:
// the number at the level goes up by one, those below it start again at 1.
struct TValuePlace {
  static_assert(offsetof(THL7Value, Repeat) == offsetof(THL7Value, Field) + 4 &&
                offsetof(THL7Value, Component) == offsetof(THL7Value, Field) + 8 &&
                offsetof(THL7Value, SubComponent) == offsetof(THL7Value, Field) + 12);
#if defined(__SSE2__)
  explicit TValuePlace(std::int32_t field) : Numbers(_mm_setr_epi32(field, 1, 1, 1)) {}
  __attribute__((always_inline)) void Next(unsigned level) {
    Numbers = _mm_add_epi32(
        _mm_and_si128(Numbers, _mm_load_si128(reinterpret_cast<const __m128i*>(kKept[level]))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(kAdded[level])));
  }
  // Next(0), with its constants made once.
  __attribute__((always_inline)) void NextField() {
    Numbers = _mm_add_epi32(_mm_and_si128(Numbers, _mm_setr_epi32(-1, 0, 0, 0)),
                            _mm_setr_epi32(1, 1, 1, 1));
  }
  __attribute__((always_inline)) void Store(THL7Value& value) const {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&value.Field), Numbers);
  }
  std::int32_t Field() const {
    return _mm_cvtsi128_si32(Numbers);
  }
  __m128i Numbers;
  // A separator of level L keeps the numbers above it and its own, which then goes up by one;
  // the numbers below it become 1.
  alignas(16) static constexpr std::int32_t kKept[4][4] = {
      {-1, 0, 0, 0}, {-1, -1, 0, 0}, {-1, -1, -1, 0}, {-1, -1, -1, -1}};
  alignas(16) static constexpr std::int32_t kAdded[4][4] = {
      {1, 1, 1, 1}, {0, 1, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}};
#else
  explicit TValuePlace(std::int32_t field) : Numbers{field, 1, 1, 1} {}
  void Next(unsigned level) {
    ++Numbers[level];
    for (unsigned below = level + 1; below < 4; ++below) Numbers[below] = 1;
  }
  void NextField() {
    Next(0);
  }
  void Store(THL7Value& value) const {
    value.Field = Numbers[0];
    value.Repeat = Numbers[1];
    value.Component = Numbers[2];
    value.SubComponent = Numbers[3];
  }
  std::int32_t Field() const {
    return Numbers[0];
  }
  std::int32_t Numbers[4];
#endif
};

}  // namespace

bool THL7_Message::ReadLineValues(const TSegment& segment, THL7Values& values) {
  // The null value reads as empty (unless decoding may make it, see ReadSegmentValues); the
  // walk is made for either, so that a value costs no test of it.
  const bool clearNulls =
      FClearNullFieldValues &&
      (FRaw || (!FWordwrapFT && segment.Separators.Escape != '"' && FSeparators.Escape != '"'));
  return clearNulls ? ReadLineValuesWith<true>(segment, values)
                    : ReadLineValuesWith<false>(segment, values);
}

template <bool kClearNulls>
bool THL7_Message::ReadLineValuesWith(const TSegment& segment, THL7Values& values) {
  const std::string_view line(TextAt(segment.Begin), segment.Length);
  const THL7Separators& separators = segment.Separators;
  std::size_t start = line.size() <= 3 ? 3 : 4;
  std::int32_t firstField = 1;
  if (segment.Header) {
    // Field 1, the encoding characters, ends at the first field separator; it is no value.
    const std::size_t end = line.find(separators.Field, start);
    start = end == std::string_view::npos ? line.size() + 1 : end + 1;
    firstField = 2;
  }
  TValuePlace place(firstField);
  // The values are written at `next`, in room from `out`.
  THL7Value* out = values.Room(0, 1);
  THL7Value* next = out;
  // The open component's sub-component number and, once it has a second sub-component, its
  // first value (as a count of the values before it) and where its text begins: one whose
  // sub-components are all empty counts none, and reads as one empty value.
  std::size_t subComponent = 1, componentFirst = 0;
  const char* componentStart = nullptr;
  const char* const lineText = line.data();
  // Where the next value begins (past the line's end when it has none).
  const char* valueStart = lineText + start;
  // Writes the value that ends at `end` and returns where it began.
  auto emit = [&](const char* end) __attribute__((always_inline)) {
    const char* const begin = valueStart;
    std::size_t length = static_cast<std::size_t>(end - begin);
    // Read before the length: a value beginning with a quotation mark is rare, one of two
    // characters is not. The byte at `begin` is the line's or the one after it.
    if (kClearNulls && begin[0] == '"' && length == 2 && begin[1] == '"') length = 0;
    THL7Value& value = *next++;
    value.Text = std::string_view(begin, length);
    place.Store(value);
    valueStart = end + 1;
    return begin;
  };
  // The component ends at `end`.
  auto endComponent = [&](const char* end) __attribute__((always_inline)) {
    if (subComponent > 1) [[unlikely]] {
      if (static_cast<std::size_t>(end - componentStart) == subComponent - 1)
        next = out + componentFirst + 1;
      subComponent = 1;
    }
  };
  bool escaped = false;
  if (start < line.size()) {
    const TSeparatorMasks masks(separators);
    const std::size_t readable = TextAfter(segment.Begin);
    const char repetition = separators.Repetition, componentSeparator = separators.Component;
    for (std::size_t base = start; base < line.size(); base += 64) {
      const TSeparatorMasks::TBlock block = masks.Of(line, readable, base);
      escaped |= (block.Escaped & ~block.Split) != 0;
      // Room for a value per separator of the block, and the line's last one.
      const auto written = static_cast<std::size_t>(next - out);
      out = values.Room(written, 65);
      next = out + written;
      const char* const blockText = lineText + base;
      // Each separator ends a value and its level sets the next value's place. Most fields
      // hold no part separator: a field separator is one step; the part separators before it
      // are stepped through by their level, found without a branch (the kinds follow no
      // pattern).
      auto parts = [&](std::uint64_t bits) __attribute__((always_inline)) {
        while (bits != 0) {
          const char* const end = blockText + static_cast<unsigned>(__builtin_ctzll(bits));
          bits &= bits - 1;
          const char* const begin = emit(end);
          const auto ch = static_cast<unsigned char>(*end);
          const unsigned isRepeat = ch == static_cast<unsigned char>(repetition);
          const unsigned isComponent = ch == static_cast<unsigned char>(componentSeparator);
          // Repetition 1, component 2, sub-component 3; the higher level when two separators
          // are the same character.
          const unsigned level = 3 - isComponent - 2 * isRepeat + (isComponent & isRepeat);
          if (level < 3) {
            endComponent(end);
          } else {
            // A second sub-component: the component's first value is the one just written.
            const bool first = subComponent == 1;
            componentFirst = first ? static_cast<std::size_t>(next - out) - 1 : componentFirst;
            componentStart = first ? begin : componentStart;
            ++subComponent;
          }
          place.Next(level);
        }
      };
      // Field separators with no part separator before them in their field, one step each.
      auto fields = [&](std::uint64_t bits) __attribute__((always_inline)) {
        while (bits != 0) {
          const char* const end = blockText + static_cast<unsigned>(__builtin_ctzll(bits));
          bits &= bits - 1;
          emit(end);
          endComponent(end);
          place.NextField();
        }
      };
      std::uint64_t fieldBits = block.Field, split = block.Split;
      while (split != 0) {
        // The fields before the first part separator, then the parts up to the separator of
        // the field they are in (all of them when the field goes on past the block) and that
        // one.
        const std::uint64_t before = (split & (0 - split)) - 1;
        fields(fieldBits & before);
        fieldBits &= ~before;
        const std::uint64_t upTo = fieldBits ^ (fieldBits - 1);
        parts(split & upTo);
        split &= ~upTo;
        if (fieldBits == 0) break;
        fields(fieldBits & (0 - fieldBits));
        fieldBits &= fieldBits - 1;
      }
      fields(fieldBits);
    }
  }
  const char* const lineEnd = lineText + line.size();
  if (valueStart <= lineEnd) {
    emit(lineEnd);
    endComponent(lineEnd);
  }
  auto count = static_cast<std::size_t>(next - out);
  for (std::int32_t more = place.Field() + 1; more <= segment.ReadFieldCount; ++more) {
    out = values.Room(count, 1);
    out[count++] = {std::string_view(), more, 1, 1, 1};
  }
  values.FCount = count;
  return escaped;
}

void THL7_Message::ReadValuesAtCursor(std::int32_t index, THL7Values& values) {
  TSegment& segment = Segment(index);
  auto& decoded = values.FDecodedAt;
  decoded.clear();
  std::string& value = values.FScratch;
  std::size_t count = 0;
  auto read = [&](std::int32_t field, std::int32_t repeat, std::int32_t component,
                  std::int32_t subComponent) {
    RestorePosition({index, field, repeat, component, subComponent});
    const std::string_view text = HL7FieldView(value);
    if (text.data() == value.data() && !text.empty()) {
      decoded.emplace_back(count, values.FDecoded.size());
      values.FDecoded += text;
    }
    values.Room(count, 1)[count] = {text, field, repeat, component, subComponent};
    ++count;
  };
  const std::int32_t fields = FieldCount(segment);
  for (std::int32_t field = segment.Header ? 2 : 1; field <= fields; ++field) {
    RestorePosition({index, field, 0, 0, 0});
    const std::int32_t repeats = std::max(GetHL7RepeatCount(), 1);
    for (std::int32_t repeat = 1; repeat <= repeats; ++repeat) {
      RestorePosition({index, field, repeat, 0, 0});
      const std::int32_t components = std::max(GetHL7ComponentCount(), 1);
      for (std::int32_t component = 1; component <= components; ++component) {
        RestorePosition({index, field, repeat, component, 0});
        const std::int32_t subComponents = std::max(GetHL7SubComponentCount(), 1);
        for (std::int32_t subComponent = 1; subComponent <= subComponents; ++subComponent)
          read(field, repeat, component, subComponent);
      }
    }
  }
  values.FCount = count;
  for (const auto& [i, offset] : decoded)
    values.FValues[i].Text =
        std::string_view(values.FDecoded.data() + offset, values.FValues[i].Text.size());
}

std::string THL7_Message::GetHL7FieldText() {
  std::string scratch;
  std::string_view text = HL7FieldView(scratch);
  if (text.data() == scratch.data()) return scratch;
  return std::string(text);
}

TVariant THL7_Message::GetFieldValue() {
  return TVariant::OfString(GetHL7FieldText());
}

void THL7_Message::SetFieldValue(const TVariant& value) {
  ++FChangeNumber;
  std::string text;
  switch (value.VType) {
    case varEmpty:
      break;
    case varOleStr:
    case varStrArg:
    case varString:
    case varUString:
      text = value.Text;
      break;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      text = IntToStr(value.Int);
      break;
    case varUInt64:
      text = std::to_string(static_cast<std::uint64_t>(value.Int));
      break;
    case varBoolean:
      text = BoolToStr(value.Int != 0, true);
      break;
    case varSingle:
    case varDouble:
      text = FloatToStr(value.Float);
      break;
    case varCurrency:
      text = CurrToStr(value.Float);
      break;
    case varDate:
      text = DateTimeToStr(value.Float);
      break;
    default:
      ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(),
                                        "A variant of kind %d has no text for a field value",
                                        {static_cast<int>(value.VType)});
  }
  SetHL7FieldText(text);
}

void THL7_Message::SetHL7FieldText(const std::string& value) {
  StoreFieldText(value, nullptr);
}

void THL7_Message::SetHL7FieldText(std::string&& value) {
  StoreFieldText(value, &value);
}

bool THL7_Message::WordwrapPlainText(std::size_t units) {
  if (FRaw || FHL7SegmentIndex < 0 || FHL7SegmentIndex >= GetSegmentCount() ||
      !(Segment(FHL7SegmentIndex).Separators == FSeparators))
    return false;
  // The reading is the first sub-component followed by each one from the second up to the
  // first empty one: with the second empty, it is the first.
  bool mayHoldEscapes;
  std::int32_t repeatNo = FHL7RepeatNo, componentNo = FHL7Component, subComponentNo = 2;
  if (!ReadValue(FHL7SegmentIndex, FHL7Field, repeatNo, componentNo, subComponentNo, mayHoldEscapes)
           .empty())
    return false;
  repeatNo = FHL7RepeatNo;
  componentNo = FHL7Component;
  subComponentNo = 1;
  const std::string_view text =
      ReadValue(FHL7SegmentIndex, FHL7Field, repeatNo, componentNo, subComponentNo, mayHoldEscapes);
  // Without the escape character the unwrapped reading is the text itself (or empty for the
  // null value). A character takes at most three bytes a UTF-16 unit: longer text needs no
  // count.
  if (text.size() <= 3 * units && !Contains(text, FSeparators.Escape) && Utf16Length(text) <= units)
    return true;
  if (const TLineWrap inLine = WordwrapPlainTextInLine(text); inLine != TLineWrap::NoLine)
    return inLine == TLineWrap::Wrapped;
  std::string wrapped;
  if (!FTConverter().EncodeWrappedPlainText(text, wrapped)) return false;
  StoreFieldText(wrapped, &wrapped, true);
  return true;
}

void THL7_Message::StoreFieldText(const std::string& value, std::string* movable, bool escaped) {
  ++FChangeNumber;
  using TLevel = THL7List::TLevel;
  if (FHL7SegmentIndex == -1) return;
  // A raw value goes into the ER7 as it is: a line break in it would start a segment of its own.
  if (FRaw && value.find_first_of("\r\n") != std::string::npos)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(),
                                      std::string(kRawValueLineBreak));
  TSegment& segment = Segment(FHL7SegmentIndex);
  // ER7 text written at the first part of a field (at each level) replaces all a field without
  // part separators holds: its old text is not copied into the tree.
  const bool firstPart =
      (static_cast<std::uint32_t>(FHL7RepeatNo) | static_cast<std::uint32_t>(FHL7Component) |
       static_cast<std::uint32_t>(FHL7SubComponent)) <= 1;
  THL7List& fields = SegmentTree(segment, escaped && firstPart ? FHL7Field : 0);
  const THL7Separators& own = segment.Separators;
  if (FHL7Field == 0)
    ExceptionFactory().RaiseException(&fields, ExceptionClass<EHL7ParserException>(),
                                      std::string("Item index not specified in THL7List"));
  fields.SetItemIndex(FHL7Field - 1);
  THL7List::TEntry* entry = &fields.Item(FHL7Field - 1);

  // Makes a list of `level` below the entry (a plain value becoming its first entry) unless
  // one is there, and selects `index` in it.
  // The list is made whole (its first entry in place) before the entry's text moves into it, so
  // that memory running out on the way leaves the field as it was.
  auto descend = [&](TLevel level, char delimiter, std::int32_t index) {
    if (!entry->Child) {
      auto child = std::make_unique<THL7List>(level, delimiter);
      if (!entry->Text.empty()) {
        child->Items().push_back(THL7List::TEntry{std::string(), nullptr});
        child->Items().back().Text = std::move(entry->Text);
        entry->Text.clear();
      }
      entry->Child = std::move(child);
    }
    entry->Child->SetItemIndex(index - 1);
    entry = &entry->Child->Item(index - 1);
  };

  if (FHL7RepeatNo != 0) {
    if (entry->Child && entry->Child->Level() != TLevel::Repeat) {
      auto repeats = std::make_unique<THL7List>(TLevel::Repeat, own.Repetition);
      repeats->Items().push_back(THL7List::TEntry{std::string(), nullptr});
      repeats->Items().back().Child = std::move(entry->Child);
      entry->Child = std::move(repeats);
    }
    descend(TLevel::Repeat, own.Repetition, FHL7RepeatNo);
  } else if (entry->Child && entry->Child->Level() == TLevel::Repeat) {
    entry->Child->SetItemIndex(0);
    entry = &entry->Child->Item(0);
  }
  if (FHL7Component != 0) descend(TLevel::Component, own.Component, FHL7Component);
  if (FHL7SubComponent != 0) descend(TLevel::SubComponent, own.SubComponent, FHL7SubComponent);

  if (segment.Header && FHL7Field == 1) {
    // The encoding characters follow the message's own.
    entry->Text = {FSeparators.Component, FSeparators.Repetition, FSeparators.Escape,
                   FSeparators.SubComponent};
  } else {
    // A segment of a batch keeps the separators of its own header.
    const char delimitors[] = {own.Field, own.Component, own.Repetition, own.Escape,
                               own.SubComponent};
    std::optional<TFTConverter> ownConverter;
    auto converter = [&]() -> TFTConverter& {
      if (own == FSeparators) return FTConverter();
      if (!ownConverter) ownConverter.emplace(std::string_view(delimitors, 5), true);
      return *ownConverter;
    };
    if (FRaw || escaped) {
      // Apart: as one conditional expression the move would be a copy of a const temporary.
      if (movable)
        entry->Text = std::move(*movable);
      else
        entry->Text = value;
    } else if (movable && !converter().NeedsEncoding(value)) {
      // Text with nothing to escape (Base64 data, most prose) is taken as it is.
      entry->Text = std::move(*movable);
    } else {
      entry->Text = converter().encodeFT(value);
    }
    if (FRewritable) entry->Child.reset();
  }
}

// The counts of a received field are answered from its text: a field without part separators
// from its index entry, any other from its parts (located once for the field); each gives what
// the field's tree would.
std::int32_t THL7_Message::RepeatCountAtCursor() {
  if (FHL7Field == 0) return 0;
  TSegment& segment = Segment(FHL7SegmentIndex);
  std::string_view text;
  switch (ReceivedField(FHL7SegmentIndex, segment, FHL7Field, text)) {
    case TReceivedField::Plain:
      return text.empty() ? 0 : 1;
    case TReceivedField::Parts:
      return static_cast<std::int32_t>(FParts.Repeats());
    case TReceivedField::Other:
      break;
  }
  if (FHL7Field > FieldCount(segment)) return 0;
  THL7List::TEntry scratch;
  const THL7List::TEntry* field = FieldEntry(segment, FHL7Field, scratch);
  if (field->Child)
    return field->Child->Level() == THL7List::TLevel::Repeat ? field->Child->Count() : 1;
  return field->Text.empty() ? 0 : 1;
}

std::int32_t THL7_Message::ComponentCountAtCursor() {
  if (FHL7Field == 0) return 0;
  TSegment& segment = Segment(FHL7SegmentIndex);
  std::string_view text;
  switch (ReceivedField(FHL7SegmentIndex, segment, FHL7Field, text)) {
    case TReceivedField::Plain:
      return 0;
    case TReceivedField::Parts:
      return FParts.ComponentCount(text, FHL7RepeatNo);
    case TReceivedField::Other:
      break;
  }
  if (FHL7Field > FieldCount(segment)) return 0;
  THL7List::TEntry scratch;
  const THL7List::TEntry* field = FieldEntry(segment, FHL7Field, scratch);
  if (!field->Child) return 0;
  const THL7List& child = *field->Child;
  if (child.Count() == 0 || child.Count() < FHL7RepeatNo) return 0;
  if (child.Level() == THL7List::TLevel::Repeat) {
    const THL7List::TEntry& repeat = child.Item(std::max(FHL7RepeatNo, 1) - 1);
    if (repeat.Child) return repeat.Child->Count();
    return repeat.Text.empty() ? 0 : 1;
  }
  return FHL7RepeatNo <= 1 ? child.Count() : 0;
}

std::int32_t THL7_Message::SubComponentCount(std::int32_t fieldNo, std::int32_t repeatNo,
                                             std::int32_t componentNo) {
  if (fieldNo == 0) return 0;
  TSegment& segment = Segment(FHL7SegmentIndex);
  std::string_view text;
  switch (ReceivedField(FHL7SegmentIndex, segment, fieldNo, text)) {
    case TReceivedField::Plain:
      return 0;
    case TReceivedField::Parts:
      return FParts.SubComponentCount(text, repeatNo, componentNo);
    case TReceivedField::Other:
      break;
  }
  if (fieldNo > FieldCount(segment)) return 0;
  THL7List::TEntry scratch;
  const THL7List::TEntry* field = FieldEntry(segment, fieldNo, scratch);
  if (!field->Child) return 0;
  const THL7List* components = field->Child.get();
  if (components->Count() == 0 || components->Count() < repeatNo) return 0;
  if (components->Level() == THL7List::TLevel::Repeat) {
    const THL7List::TEntry& repeat = components->Item(std::max(repeatNo, 1) - 1);
    if (!repeat.Child) return 0;
    components = repeat.Child.get();
  }
  componentNo = std::max(componentNo, 1);
  if (componentNo > components->Count()) return 0;
  const THL7List::TEntry& component = components->Item(componentNo - 1);
  return component.Child && component.Child->HaveData() ? component.Child->Count() : 0;
}

std::int32_t THL7_Message::Hl7FieldCount() {
  return FieldCount(Segment(FHL7SegmentIndex));
}

// ---------------------------------------------------------------------------------------------
// Segments

std::int32_t THL7_Message::GetSegmentCount() {
  return static_cast<std::int32_t>(FSegments.size());
}

std::string THL7_Message::GetSegmentName(std::int32_t index) {
  return std::string(SegmentName(Segment(index)));
}

std::int32_t THL7_Message::IndexofSegment(std::string_view segmentName) {
  for (std::size_t i = 0; i < FSegments.size(); ++i)
    if (SameText(SegmentName(FSegments[i]), segmentName)) return static_cast<std::int32_t>(i);
  return -1;
}

void THL7_Message::RefuseLineBreaks(std::string_view segmentText) {
  // A line break would start a segment of its own when the message is assembled.
  // Each break searched for at memchr speed (find_first_of would search the set once for every
  // character).
  const bool hasBreak =
      !segmentText.empty() && (std::memchr(segmentText.data(), '\r', segmentText.size()) ||
                               std::memchr(segmentText.data(), '\n', segmentText.size()));
  if (hasBreak)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(),
                                      std::string(kSegmentTextLineBreak));
}

void THL7_Message::RefuseBadSegmentName(std::string_view name) {
  for (char ch : name)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == '\x7F' || ch == FSeparators.Field ||
        ch == FSeparators.Component || ch == FSeparators.Repetition || ch == FSeparators.Escape ||
        ch == FSeparators.SubComponent)
      ExceptionFactory().RaiseException(this, ExceptionClass<EHL7ParameterError>(),
                                        std::string(kInvalidSegmentName));
}

void THL7_Message::InsertSegment(std::int32_t index, const std::string& segmentName) {
  ForgetCursorField();
  HALYARD_ASSERT(segmentName.size() == 3,
                 "Passed invalid segment length to THL7Message.InsertSegment");
  RefuseBadSegmentName(segmentName);
  if (index < 0 || static_cast<std::size_t>(index) > FSegments.size()) RaiseListIndex(index);
  FSegments.insert(FSegments.begin() + index, TSegment(segmentName, FLongSegmentNames));
  FSegments[static_cast<std::size_t>(index)].Separators = FSeparators;
  RaiseUpdateNumber();
  Changed(THL7ChangeType::hl7InsertSegment);
}

std::int32_t THL7_Message::AddSegment(const std::string& segmentName) {
  return AddSegmentForVersion(segmentName, THL7Version::hl7v_unknown);
}

std::int32_t THL7_Message::AddSegmentForVersion(const std::string& segmentName, THL7Version) {
  HALYARD_ASSERT(segmentName.size() == 3,
                 "Passed invalid segment length to THL7Message.addSegment");
  RefuseBadSegmentName(segmentName);
  FSegments.emplace_back(UpperCase(segmentName), FLongSegmentNames).Separators = FSeparators;
  RaiseUpdateNumber();
  return static_cast<std::int32_t>(FSegments.size()) - 1;
}

void THL7_Message::DeleteSegment(std::int32_t index) {
  ForgetCursorField();
  Segment(index);
  FSegments.erase(FSegments.begin() + index);
  RaiseUpdateNumber();
  Changed(THL7ChangeType::hl7DeleteSegment);
}

void THL7_Message::MoveSegment(std::int32_t curIndex, std::int32_t newIndex) {
  ForgetCursorField();
  if (curIndex == newIndex) return;
  Segment(curIndex);
  Segment(newIndex);
  auto first = FSegments.begin();
  if (curIndex < newIndex)
    std::rotate(first + curIndex, first + curIndex + 1, first + newIndex + 1);
  else
    std::rotate(first + newIndex, first + curIndex, first + curIndex + 1);
  RaiseUpdateNumber();
}

void THL7_Message::MoveSegments(std::int32_t curIndex, std::int32_t newIndex,
                                std::int32_t segmentCount) {
  ForgetCursorField();
  if (curIndex < 0)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7Exception>(),
                                      "THL7_Message.MoveSegment Invalid CurIndex %d", {curIndex});
  if (newIndex < 0)
    ExceptionFactory().RaiseException(this, ExceptionClass<EHL7Exception>(),
                                      "THL7_Message.MoveSegment Invalid NewIndex %d", {newIndex});
  if (segmentCount > 0 && curIndex != newIndex) {
    std::int64_t size = static_cast<std::int64_t>(FSegments.size());
    if (std::int64_t(curIndex) + segmentCount > size) RaiseListIndex(curIndex + segmentCount - 1);
    if (std::int64_t(newIndex) + segmentCount > size) RaiseListIndex(newIndex + segmentCount - 1);
    // The block moves whole, toward the front or toward the end.
    auto first = FSegments.begin();
    if (newIndex < curIndex)
      std::rotate(first + newIndex, first + curIndex, first + curIndex + segmentCount);
    else
      std::rotate(first + curIndex, first + curIndex + segmentCount,
                  first + newIndex + segmentCount);
  }
  RaiseUpdateNumber();
}

void THL7_Message::SwapSegment(std::int32_t index1, std::int32_t index2) {
  ForgetCursorField();
  std::swap(Segment(index1), Segment(index2));
  RaiseUpdateNumber();
}

void THL7_Message::DeleteRepeat(std::int32_t segmentIdx, std::int32_t fieldNo,
                                std::int32_t repeatNo) {
  ++FChangeNumber;
  TSegment& segment = Segment(segmentIdx);
  HALYARD_ASSERT(segment.Tree || segment.HasText, "THL7_Message.DeleteRepeat: no field list");
  THL7List& fields = SegmentTree(segment);
  THL7List::TEntry& field = fields.Item(fieldNo - 1);
  if (field.Child && field.Child->Level() == THL7List::TLevel::Repeat) {
    HALYARD_ASSERT(field.Child->Delimiter() == segment.Separators.Repetition,
                   "Expecting repetition Sep");
    HALYARD_ASSERT(repeatNo >= 1 && repeatNo <= field.Child->Count(),
                   "THL7_Message.DeleteRepeat: no such repeat");
    auto& repeats = field.Child->Items();
    repeats.erase(repeats.begin() + (repeatNo - 1));
    if (repeats.size() <= 1) {
      // One repeat left, or none: the field holds it as the parse of its text would, so that it
      // counts and reads as a field that never had repeats.
      THL7List::TEntry left;
      if (!repeats.empty()) left = std::move(repeats.front());
      field.Text = std::move(left.Text);
      field.Child = std::move(left.Child);
    } else if (field.Child->ItemIndex() >= field.Child->Count()) {
      field.Child->SetItemIndex(field.Child->Count() - 1);
    }
  } else if (field.Child) {
    HALYARD_ASSERT(repeatNo == 0 || repeatNo == 1,
                   "THL7_Message.DeleteRepeat: a field without repeats has only repeat 1");
    HALYARD_ASSERT(fields.Delimiter() == segment.Separators.Field,
                   "THL7_Message.DeleteRepeat: the segment's list is not a field list");
    field.Child.reset();
    field.Text.clear();
  } else if (repeatNo == 0 || repeatNo == 1) {
    field.Text.clear();
  }
}

void THL7_Message::SwapField(std::int32_t segmentIdx, std::int32_t fieldNo1,
                             std::int32_t fieldNo2) {
  ++FChangeNumber;
  TSegment& segment = Segment(segmentIdx);
  if (!segment.Tree && !segment.HasText) RaiseListIndex(fieldNo1 - 1);
  THL7List& fields = SegmentTree(segment);
  std::swap(fields.Item(fieldNo1 - 1), fields.Item(fieldNo2 - 1));
}

void THL7_Message::SwapRepeat(std::int32_t segmentIdx, std::int32_t fieldNo, std::int32_t repeatNo1,
                              std::int32_t repeatNo2) {
  ++FChangeNumber;
  TSegment& segment = Segment(segmentIdx);
  if (!segment.Tree && !segment.HasText) RaiseListIndex(fieldNo - 1);
  THL7List::TEntry& field = SegmentTree(segment).Item(fieldNo - 1);
  if (!field.Child) {
    // A plain value is its only repeat.
    if (repeatNo1 != 1) RaiseListIndex(repeatNo1 - 1);
    if (repeatNo2 != 1) RaiseListIndex(repeatNo2 - 1);
    return;
  }
  std::swap(field.Child->Item(repeatNo1 - 1), field.Child->Item(repeatNo2 - 1));
}

void THL7_Message::clear() {
  FSegments.clear();
  FLongSegmentNames.clear();
  ForgetFieldIndexes();
  FBuffer.clear();
  FEditedLines.clear();
  FOriginalEncoding = teUTF8;
  RaiseUpdateNumber();
}

void THL7_Message::SetHL7Segments(const THL7MasterList& segments) {
  ++FChangeNumber;
  const THL7_Message& source = segments.Message();
  // Built aside first: the source may be this message.
  std::string buffer;
  TSegments copied;
  std::vector<std::string> copiedLongNames;
  copied.reserve(source.FSegments.size());
  for (const TSegment& segment : source.FSegments) {
    TSegment& copy = copied.emplace_back(source.SegmentName(segment), copiedLongNames);
    copy.ReadFieldCount = segment.ReadFieldCount;
    if (segment.Tree) {
      copy.Tree = segment.Tree->Clone();
    } else if (segment.HasText) {
      copy.HasText = true;
      copy.Separators = segment.Separators;
      copy.Begin = buffer.size();
      copy.Length = segment.Length;
      buffer.append(source.TextAt(segment.Begin), segment.Length);
    }
  }
  clear();
  ReplaceBuffer(std::move(buffer));
  FSegments = std::move(copied);
  FLongSegmentNames = std::move(copiedLongNames);
}

THL7List* THL7_Message::InternalSegmentList(std::int32_t index) {
  ++FChangeNumber;
  TSegment& segment = Segment(index);
  if (!segment.Tree && !segment.HasText) return nullptr;
  return &SegmentTree(segment);
}

// ---------------------------------------------------------------------------------------------
// Segments as text

void THL7_Message::SetHL7SegmentString(std::int32_t index, const std::string& value) {
  ++FChangeNumber;
  ForgetCursorField();
  TSegment& segment = Segment(index);
  RefuseLineBreaks(value);
  if (!segment.Tree && !segment.HasText) RaiseUpdateNumber();
  // The text is in the message's separators, whatever the segment was received with.
  segment.Separators = FSeparators;
  segment.HasText = segment.StandsForTree = false;
  segment.ReadFieldCount = 0;
  segment.IndexedFields = 0;
  segment.Tree = std::make_unique<THL7List>(THL7List::TLevel::Field, FSeparators.Field);
  std::string_view text = value;
  if (text.size() >= 4 && text.substr(0, 3) == SegmentName(segment) && text[3] == FSeparators.Field)
    text.remove_prefix(4);
  segment.Tree->SetHL7MessageString(text, FSeparators, segment.Header);
}

std::int32_t THL7_Message::AddNewSegmentFromString(const std::string& segmentName,
                                                   const std::string& segmentString) {
  std::string text = Trim(segmentString);
  RefuseLineBreaks(text);
  std::int32_t index = AddSegment(segmentName);
  std::string_view rest = text;
  if (rest.size() >= segmentName.size() + 1 && rest.substr(0, segmentName.size()) == segmentName &&
      rest[segmentName.size()] == FSeparators.Field)
    rest.remove_prefix(segmentName.size() + 1);
  SetHL7SegmentString(index, std::string(rest));
  return index;
}

std::int32_t THL7_Message::AddNewSegmentFromString(const std::string& segmentString) {
  if (segmentString.size() < 4 || segmentString[3] != FSeparators.Field) return -1;
  return AddNewSegmentFromString(segmentString.substr(0, 3), segmentString);
}

std::int32_t THL7_Message::AddSegmentLine(std::string_view line) {
  if (line.size() < 4 || line[3] != FSeparators.Field) return -1;
  const std::string_view name = line.substr(0, 3);
  if (TSegment::IsHeaderName(name)) return -1;
  RefuseBadSegmentName(name);
  RefuseLineBreaks(line);
  ForgetCursorField();
  const std::size_t begin = FBuffer.size();
  FBuffer.append(line);
  TSegment& segment = FSegments.emplace_back(name, FLongSegmentNames);
  segment.HasText = true;
  segment.Begin = begin;
  segment.Length = line.size();
  segment.Separators = FSeparators;
  RaiseUpdateNumber();
  return static_cast<std::int32_t>(FSegments.size()) - 1;
}

namespace {

// Whether `text` holds data as a tree entry: a character other than a part separator.
bool EditedPartHasData(std::string_view text, const THL7Separators& separators) {
  for (const char ch : text)
    if (ch != separators.Repetition && ch != separators.Component && ch != separators.SubComponent)
      return true;
  return false;
}

// Whether the tree entry MakeHL7Entry makes of the field `text` assembles to `text`: a list
// assembles without its trailing entries that hold no data, and an entry whose list holds none
// is written empty. That is so exactly when no separator ends the part it divides: a
// sub-component separator is followed by neither a component nor a repetition separator nor the
// end, a component separator by neither a repetition separator nor the end, a repetition
// separator not by the end (the three separators distinct, as the caller makes sure). One pass:
// splitting the parts level by level read each byte several times. The separators are found
// sixteen bytes at a time (a display's long value holds few).
bool EditedFieldAssemblesAsItself(std::string_view text, const THL7Separators& separators) {
  const char repetition = separators.Repetition;
  const char component = separators.Component;
  const char subComponent = separators.SubComponent;
  // Whether the separator at `at` ends the part it divides.
  const auto endsItsPart = [&](std::size_t at) {
    if (at + 1 == text.size()) return true;
    const char ch = text[at];
    const char next = text[at + 1];
    return (ch != repetition && next == repetition) || (ch == subComponent && next == component);
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  const TPartSeparatorBlocks parts(repetition, component, subComponent);
  for (; at + 16 <= text.size(); at += 16)
    for (unsigned mask = parts.MaskOf16(text.data() + at); mask != 0; mask &= mask - 1)
      if (endsItsPart(at + static_cast<std::size_t>(__builtin_ctz(mask)))) return false;
#endif
  for (; at < text.size(); ++at) {
    const char ch = text[at];
    if (ch != repetition && ch != component && ch != subComponent) continue;
    if (endsItsPart(at)) return false;
  }
  return true;
}

// Whether the last field of a line of a segment that is no header holds data: a byte after the
// last field separator that is no part separator.
bool PlainLineLastFieldHoldsData(std::string_view line, const THL7Separators& separators) {
  constexpr std::size_t kFieldsStart = 4;
  std::size_t last = line.size();
  while (last > kFieldsStart &&
         (line[last - 1] == separators.Repetition || line[last - 1] == separators.Component ||
          line[last - 1] == separators.SubComponent))
    --last;
  return last > kFieldsStart && line[last - 1] != separators.Field;
}

// Whether a line of a segment that is no header (a name, the field separator, the fields)
// reads and assembles as the tree made of it, as AssemblesAsItsTree tells from the line's field
// index, without one: every field assembles as itself (no part separator ends the part it
// divides, the end of a field being a field separator or the line's end) and the last field
// holds data. Most lines hold few part separators, so 64 bytes are passed at a time while none
// is met.
bool PlainLineAssemblesAsItsTree(std::string_view line, const THL7Separators& separators) {
  const char field = separators.Field;
  const char repetition = separators.Repetition;
  const char component = separators.Component;
  const char subComponent = separators.SubComponent;
  const auto isPart = [&](char ch) {
    return ch == repetition || ch == component || ch == subComponent;
  };
  // Whether the part separator at `at` ends the part it divides.
  const auto endsItsPart = [&](std::size_t at) {
    if (at + 1 == line.size()) return true;
    const char ch = line[at];
    const char next = line[at + 1];
    return next == field || (ch != repetition && next == repetition) ||
           (ch == subComponent && next == component);
  };
  constexpr std::size_t kFieldsStart = 4;
  std::size_t at = kFieldsStart;
#if defined(__SSE2__)
  const TPartSeparatorBlocks parts(repetition, component, subComponent);
  for (; at + 64 <= line.size(); at += 64) {
    if (!parts.AnyIn64(line.data() + at)) [[likely]]
      continue;
    for (std::size_t part = at; part < at + 64; part += 16)
      for (unsigned mask = parts.MaskOf16(line.data() + part); mask != 0; mask &= mask - 1)
        if (endsItsPart(part + static_cast<std::size_t>(__builtin_ctz(mask)))) return false;
  }
#endif
  for (; at < line.size(); ++at)
    if (isPart(line[at]) && endsItsPart(at)) return false;
  return PlainLineLastFieldHoldsData(line, separators);
}

// Whether a line in `separators` may stand for the tree made of it: separators that are
// printable, distinct and no quotation mark (a tree takes a null character for no separator at
// all).
bool LineSeparatorsStandForTree(const THL7Separators& separators) {
  const char marks[] = {separators.Field, separators.Component, separators.Repetition,
                        separators.Escape, separators.SubComponent};
  for (std::size_t i = 0; i < std::size(marks); ++i) {
    if (marks[i] <= ' ' || marks[i] > '~' || marks[i] == '"') return false;
    for (std::size_t j = i + 1; j < std::size(marks); ++j)
      if (marks[i] == marks[j]) return false;
  }
  return true;
}

}  // namespace

bool THL7_Message::AssemblesAsItsTree(const TSegment& segment) const {
  EnsureFieldIndex(segment, kWholeLine);
  const std::size_t fields = segment.IndexedFields;
  const THL7Separators& separators = segment.Separators;
  for (std::size_t field = 1; field <= fields; ++field) {
    // Most fields hold no part separator (their index entry says so) and assemble as they are.
    const TFieldAt at = FieldAt(segment, static_cast<std::int32_t>(field));
    if (!(at.Flags & TSegment::kFieldSplit) && field != fields) continue;
    const std::string_view text(TextAt(segment.Begin) + at.Start, at.End - at.Start);
    // A header's encoding characters are one entry, never split.
    const bool encodingCharacters = segment.Header && field == 1;
    if (!encodingCharacters && !EditedFieldAssemblesAsItself(text, separators)) return false;
    if (field == fields &&
        (encodingCharacters ? text.empty() : !EditedPartHasData(text, separators)))
      return false;
  }
  return fields != 0;
}

THL7_Message::TLineWrap THL7_Message::WordwrapPlainTextInLine(std::string_view text) {
  // A received line that assembles as its tree becomes an edited line: the text before the
  // part written and after it as received, the part as its wrap, written straight into the
  // store of edited lines. That is the line of the tree the write would make: it replaces the
  // part's text and, the tree being rewritable, drops the part's sub-components.
  TSegment& segment = Segment(FHL7SegmentIndex);
  if (!FRewritable || segment.Tree || !segment.HasText || segment.Header ||
      segment.Begin >= kEditedText || segment.Length < 4 ||
      !LineSeparatorsStandForTree(segment.Separators) || !AssemblesAsItsTree(segment) ||
      FHL7Field < 1 || static_cast<std::size_t>(FHL7Field) > segment.IndexedFields)
    return TLineWrap::NoLine;
  const std::string_view field = FieldView(segment, FHL7Field);
  // The reading is the first sub-component of the part, where the part begins.
  if (text.data() < field.data() || text.data() + text.size() > field.data() + field.size())
    return TLineWrap::NoLine;
  const THL7Separators& own = segment.Separators;
  std::size_t end = static_cast<std::size_t>(text.data() + text.size() - field.data());
  for (; end < field.size(); ++end) {
    const char ch = field[end];
    if (ch == own.Repetition || (FHL7Component != 0 && ch == own.Component) ||
        (FHL7SubComponent != 0 && ch == own.SubComponent))
      break;
  }
  const std::string_view line(TextAt(segment.Begin), segment.Length);
  const std::size_t before = static_cast<std::size_t>(text.data() - line.data());
  const std::size_t after = static_cast<std::size_t>(field.data() - line.data()) + end;
  const std::size_t mark = FEditedLines.size();
  const std::size_t room =
      mark + before + FTConverter().WrappedPlainTextRoom(text.size()) + (line.size() - after);
  if (FEditedLines.capacity() < room) TakeEditedRoom(FEditedLines, room);
  if (FEditedLines.capacity() < room)
    FEditedLines.reserve(std::max(room, 2 * FEditedLines.capacity()));
  FEditedLines.append(line.substr(0, before));
  if (!FTConverter().AppendWrappedPlainText(text, FEditedLines)) {
    FEditedLines.resize(mark);
    return TLineWrap::NotTaken;
  }
  FEditedLines.append(line.substr(after));
  // Fields reached by reads past the line still count, as the tree's would.
  const std::int32_t readFields = segment.ReadFieldCount;
  TakeEditedLine(segment, mark);
  segment.ReadFieldCount = readFields;
  // The line's part separators and fields stand as they were, and the part written holds data
  // and no separator.
#ifndef NDEBUG
  HALYARD_ASSERT(AssemblesAsItsTree(segment),
                 "WordwrapPlainText: the wrapped line does not assemble as its tree");
#endif
  segment.StandsForTree = true;
  return TLineWrap::Wrapped;
}

bool THL7_Message::SetComponentsAsText(std::int32_t index, std::int32_t fieldNo,
                                       std::initializer_list<std::string_view> values) {
  if (index < 0 || static_cast<std::size_t>(index) >= FSegments.size() || fieldNo < 1 ||
      FWordwrapFT)
    return false;
  TSegment& segment = FSegments[static_cast<std::size_t>(index)];
  const THL7Separators& own = segment.Separators;
  if (segment.Tree || !segment.HasText || (segment.Header && fieldNo == 1) ||
      !(own == FSeparators) || segment.Length < 4)
    return false;
  if (!LineSeparatorsStandForTree(own)) return false;
  // A component written as it stands, read as it is written: printable ASCII that is neither a
  // separator, the escape character nor a quotation mark (a null value).
  auto plain = [&](std::string_view text) {
    for (const char ch : text) {
      const auto byte = static_cast<unsigned char>(ch);
      if (byte < 0x20 || byte > 0x7E || ch == '"' || ch == own.Field || ch == own.Component ||
          ch == own.Repetition || ch == own.Escape || ch == own.SubComponent)
        return false;
    }
    return true;
  };
  for (const std::string_view value : values)
    if (!plain(value)) return false;
  EnsureFieldIndex(segment, kWholeLine);
  const auto fields = static_cast<std::int32_t>(segment.IndexedFields);
  // The components are read first, as the writes through the cursor read them: a read past the
  // received fields counts the field.
  if (fieldNo > fields) segment.ReadFieldCount = std::max(segment.ReadFieldCount, fieldNo);
  const std::string_view field = fieldNo <= fields ? FieldView(segment, fieldNo) : "";
  // The parts of the field, in room kept by the thread: the call is made per header of a batch,
  // and a vector of its own cost an allocation each time.
  thread_local std::vector<std::string_view> partsRoom;
  std::vector<std::string_view>& parts = partsRoom;
  parts.clear();
  for (std::size_t start = 0;;) {
    const std::size_t end = field.find(own.Component, start);
    parts.push_back(field.substr(start, end - std::min(end, start)));
    if (!plain(parts.back())) return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  bool changed = false;
  std::size_t component = 0;
  for (const std::string_view value : values) {
    const std::string_view now = component < parts.size() ? parts[component] : "";
    if (value != now && (!value.empty() || FRewritable)) {
      if (parts.size() <= component) parts.resize(component + 1);
      parts[component] = value;
      changed = true;
    }
    ++component;
  }
  if (!changed) return true;
  // The tree the writes make must be the one the new line reads as: at least two components,
  // the last holding data (a tree keeps trailing empty parts until it is assembled, and a value
  // written into a field without parts makes a list of one where the text has none).
  if (parts.size() < 2 || parts.back().empty() || !AssemblesAsItsTree(segment)) return false;
  // The line is its name, its separator and its fields joined by it: the received text before
  // the field and after it stays as it is, and a field past the last comes after empty ones.
  const std::string_view received(TextAt(segment.Begin), segment.Length);
  std::size_t before = received.size();
  std::size_t after = received.size();
  if (fieldNo <= fields) {
    before = static_cast<std::size_t>(field.data() - received.data());
    after = before + field.size();
  }
  std::string line;
  line.reserve(segment.Length + 16);
  line.append(received, 0, before);
  if (fieldNo > fields) line.append(static_cast<std::size_t>(fieldNo - fields), own.Field);
  for (std::size_t part = 0; part < parts.size(); ++part) {
    if (part > 0) line += own.Component;
    line += parts[part];
  }
  line.append(received, after, std::string_view::npos);
  ++FChangeNumber;
  ForgetCursorField();
  FParts.Forget();
  segment.Begin = kEditedText + FEditedLines.size();
  segment.Length = line.size();
  segment.FieldIndexBegin = segment.IndexedFields = 0;
  segment.WideIndex = segment.FullyIndexed = segment.StandsForTree = false;
  FEditedLines += line;
  return true;
}

void THL7_Message::TakeEditedLine(TSegment& segment, std::size_t mark) {
  ++FChangeNumber;
  ForgetCursorField();
  FParts.Forget();
  if (!segment.Tree && !segment.HasText) RaiseUpdateNumber();
  segment.Tree.reset();
  segment.HasText = true;
  segment.Separators = FSeparators;
  segment.Begin = kEditedText + mark;
  segment.Length = FEditedLines.size() - mark;
  segment.ReadFieldCount = 0;
  segment.FieldIndexBegin = segment.IndexedFields = 0;
  segment.WideIndex = segment.FullyIndexed = false;
  segment.StandsForTree = false;
}

bool THL7_Message::CopySegmentLine(std::int32_t index, THL7_Message& source,
                                   std::int32_t sourceIndex) {
  // The source first: a copy through the text reads it before it writes.
  TSegment& from = source.Segment(sourceIndex);
  TSegment& segment = Segment(index);
  const std::string_view name = SegmentName(segment);
  if ((!from.Tree && (!from.HasText || from.Length < 4)) || name.size() != 3 ||
      source.SegmentName(from) != name || !(source.FSeparators == FSeparators) ||
      !(from.Separators == FSeparators) || !LineSeparatorsStandForTree(FSeparators))
    return false;
  // The line is appended before the record changes: it may be this message's own.
  const std::size_t mark = FEditedLines.size();
  if (from.Tree) {
    // A tree's text is the one its copy would be parsed from; whether that line stands for
    // the tree parsed from it is known once it is indexed.
    FEditedLines += name;
    FEditedLines += FSeparators.Field;
    from.Tree->BufferedHL7MessageString(FEditedLines);
    try {
      RefuseLineBreaks(std::string_view(FEditedLines).substr(mark));
    } catch (...) {
      FEditedLines.resize(mark);
      throw;
    }
  } else {
    const std::string_view line(source.TextAt(from.Begin), from.Length);
    if (line.substr(0, 3) != name || line[3] != FSeparators.Field) return false;
    if (!from.StandsForTree) {
      if (!source.AssemblesAsItsTree(from)) return false;
      from.StandsForTree = true;
    }
    FEditedLines.append(line);
    // As its assembly does (AppendSegment).
    if (from.Begin >= kEditedText) from.ReadFieldCount = 0;
  }
  const bool wasTree = from.Tree != nullptr;
  TakeEditedLine(segment, mark);
  if (wasTree && !AssemblesAsItsTree(segment)) {
    // The tree's text holds parts a tree would drop or write otherwise: parsed, as its copy
    // through the text is.
    std::string text = FEditedLines.substr(mark);
    FEditedLines.resize(mark);
    SetHL7SegmentString(index, text);
    return true;
  }
  segment.StandsForTree = true;
  return true;
}

void THL7_Message::SetSegmentLine(std::int32_t index, const THL7Separators& separators,
                                  const std::function<bool(std::string& lines)>& append) {
  TSegment& segment = Segment(index);
  const std::size_t mark = FEditedLines.size();
  const bool partsEndNone = append(FEditedLines);
  const std::string_view line = std::string_view(FEditedLines).substr(mark);
#ifndef NDEBUG
  HALYARD_ASSERT(line.find_first_of("\r\n") == std::string_view::npos,
                 "SetSegmentLine: a line break in the line");
#endif
  // The line road of CopySegmentLine, as from a received line that does not yet stand for its
  // tree: the same conditions, then the same record.
  const std::string_view name = SegmentName(segment);
  const bool lineRoad = line.size() >= 4 && name.size() == 3 && separators == FSeparators &&
                        LineSeparatorsStandForTree(FSeparators) && line.substr(0, 3) == name &&
                        line[3] == FSeparators.Field;
  if (lineRoad) {
    TakeEditedLine(segment, mark);
    // A line that is no header's is checked without indexing its fields: they are indexed when
    // first read, which a line written to be put together with the message may never be. Its
    // part separators are not looked for again where the writer saw that none ends its part.
    const bool standsForTree = segment.Header ? AssemblesAsItsTree(segment)
                               : partsEndNone ? PlainLineLastFieldHoldsData(line, FSeparators)
                                              : PlainLineAssemblesAsItsTree(line, FSeparators);
#ifndef NDEBUG
    HALYARD_ASSERT(standsForTree == AssemblesAsItsTree(segment),
                   "SetSegmentLine: the line check and the field index disagree");
#endif
    if (standsForTree) {
      segment.StandsForTree = true;
      return;
    }
  }
  // The copy through the text: a line of a name alone would be taken for a first field's text.
  std::string text = line.size() <= 3 ? std::string() : std::string(line);
  FEditedLines.resize(mark);
  SetHL7SegmentString(index, text);
}

std::string THL7_Message::GetHL7SegmentString(std::int32_t index) {
  std::string result;
  BufferedHL7SegmentString(index, result, std::nullopt);
  return result;
}

void THL7_Message::BufferedHL7SegmentString(std::int32_t index, std::string& buffer,
                                            THL7Encoding encoding) {
  AppendSegment(buffer, Segment(index), index, encoding);
}

std::string_view THL7_Message::HL7SegmentText(std::int32_t index, std::string& scratch) {
  TSegment& segment = Segment(index);
  if (segment.Tree || !segment.HasText) {
    scratch.clear();
    AppendSegment(scratch, segment, index, std::nullopt);
    return scratch;
  }
  // As its assembly does (AppendSegment).
  if (segment.Begin >= kEditedText) segment.ReadFieldCount = 0;
  return std::string_view(TextAt(segment.Begin), segment.Length);
}

std::string THL7_Message::GetHL7MessageString() {
  return GetHL7MessageStringEncoded(std::nullopt);
}

std::string THL7_Message::GetHL7MessageStringEncoded(THL7Encoding encoding) {
  // Unchanged segments assemble to their received line and a CR; a changed one is reckoned at its
  // received length plus its name. The same pass checks the names of the leading received lines
  // that follow one another in the buffer, each ended by a single CR: when that is every segment
  // (a received message or batch as it came), the assembly is one copy and the records, which
  // for a large batch are far more bytes than any cache holds, are walked once.
  const bool protect = encoding && NeedsProtection(*encoding);
  const std::size_t count = FSegments.size();
  if (FOneRunChangeNumber == FChangeNumber && !protect && count > 0 &&
      NoSeparatorIsAlphanumeric(FSeparators)) {
    // No letter or digit is a separator, so no received name holds one.
    FBufferExpansions = 0;
    return AssembleReceivedRun();
  }
  std::size_t bytes = 0;
  std::size_t run = 0;  // the leading segments that are one run of received lines, names checked
  bool inRun = !protect;
  for (std::size_t i = 0; i < count; ++i) {
    const TSegment& segment = FSegments[i];
    bytes += segment.Length + 1 + (segment.HasText ? 0 : SegmentName(segment).size() + 1);
    if (!inRun) continue;
    if (!segment.HasText || segment.Tree || segment.Begin >= kEditedText ||
        (i > 0 && (segment.Begin != FSegments[i - 1].Begin + FSegments[i - 1].Length + 1 ||
                   FBuffer[segment.Begin - 1] != '\r'))) {
      inRun = false;
      continue;
    }
    if (encoding && !FRaw && !IsPlainSegmentNameFor(SegmentName(segment), FSeparators))
      CheckSegmentName(SegmentName(segment), static_cast<std::int32_t>(i), *encoding);
    run = i + 1;
  }
  FBufferExpansions = 0;
  if (run == count && count > 0) return AssembleReceivedRun();
  std::string result = OutputBuffer(bytes);
  std::size_t capacity = result.capacity();
  for (std::size_t i = 0; i < count; ++i) {
    const TSegment& first = FSegments[i];
    if (!protect && first.HasText && !first.Tree && first.Begin < kEditedText) {
      // Received lines that follow one another in the buffer, each ended by a single CR, are
      // their own assembly: the run is copied at once.
      std::size_t last = i;
      while (last + 1 < count) {
        const TSegment& line = FSegments[last];
        const TSegment& next = FSegments[last + 1];
        const std::size_t end = line.Begin + line.Length;
        if (!next.HasText || next.Tree || next.Begin >= kEditedText || next.Begin != end + 1 ||
            FBuffer[end] != '\r')
          break;
        ++last;
      }
      if (encoding)
        for (std::size_t k = std::max(i, run); k <= last; ++k)
          CheckSegmentName(SegmentName(FSegments[k]), static_cast<std::int32_t>(k), *encoding);
      const TSegment& end = FSegments[last];
      result.append(FBuffer, first.Begin, end.Begin + end.Length - first.Begin);
      i = last;
    } else {
      AppendSegment(result, FSegments[i], static_cast<std::int32_t>(i), encoding);
    }
    result += '\r';
    if (result.capacity() != capacity) {
      ++FBufferExpansions;
      capacity = result.capacity();
    }
  }
  return result;
}

void THL7_Message::AppendSegment(std::string& buffer, TSegment& segment, std::int32_t index,
                                 THL7Encoding encoding) {
  bool protect = encoding && NeedsProtection(*encoding);
  const std::string_view name = SegmentName(segment);
  if (encoding) CheckSegmentName(name, index, *encoding);
  std::size_t start = buffer.size();
  if (segment.Tree) {
    buffer += name;
    buffer += segment.Separators.Field;
    segment.Tree->BufferedHL7MessageString(buffer);
  } else if (segment.HasText) {
    buffer.append(TextAt(segment.Begin), segment.Length);
    // An edited line stands for the tree the writes would have made, which drops the fields
    // reached by reads past its end when it is assembled.
    if (segment.Begin >= kEditedText) segment.ReadFieldCount = 0;
  } else {
    buffer += name;
    buffer += segment.Separators.Field;
  }
  if (protect) ProtectValues(buffer, start + name.size(), *encoding);
}

std::vector<std::string> THL7_Message::GetLines() {
  std::vector<std::string> lines;
  lines.reserve(FSegments.size());
  for (std::int32_t i = 0; i < GetSegmentCount(); ++i) lines.push_back(GetHL7SegmentString(i));
  return lines;
}

void THL7_Message::SetLines(const std::vector<std::string>& lines) {
  ++FChangeNumber;
  std::string text;
  for (const std::string& line : lines)
    if (!line.empty()) {
      text += line;
      text += '\r';
    }
  SetHL7MessageString(std::move(text));
}

}  // namespace halyard
