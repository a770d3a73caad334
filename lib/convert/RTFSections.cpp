#include "convert/RTFSections.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/RTFTable.h"
#include "core/StringList.h"
#include "core/Utf8.h"
#include "core/ebException.h"
#include "hl7/er7/HL7FTConverter.h"

namespace halyard::rtf2hl7 {


namespace {

constexpr int kTwipsPerDefaultTab = 680;
// 22 inches, the widest page word processors lay out: a stop beyond it would push the text after
// the tab millions of columns out.
constexpr int kMaxTabStopTwips = 31680;
constexpr int kTwipsPerFTLine = 8000;
constexpr int kMaxSectionWidth = 200;
constexpr int kSectionSizeHintWidth = 1024;
constexpr int kMaxRenderedEmptySections = 3;
constexpr std::size_t kParagraphFirstRoom = 96;
constexpr const char* kUnknownOutputType = "Unknown or unhandled output type";
constexpr const char* kUnknownAlignType = "Unknown Align Type";

bool IsFTBoldMarker(char32_t c) { return c == 2 || c == 3; }
bool IsFTFill(char32_t c) { return c == ' ' || c == '_'; }

// Appends the code points of `text` to `out` and answers how many; ASCII stretches are copied
// byte by byte, the rest decoded.
std::size_t AppendSectionCodePoints(std::u32string& out, std::string_view text) {
  const std::size_t before = out.size();
  out.reserve(before + text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++pos;
    } else {
      out.push_back(Utf8DecodeNext(text, pos));
    }
  }
  return out.size() - before;
}

std::u32string SectionTextToCodePoints(std::string_view text) {
  std::u32string out;
  AppendSectionCodePoints(out, text);
  return out;
}

void AppendSectionText(std::string& out, std::u32string_view text) {
  out.reserve(out.size() + text.size());
  for (char32_t c : text) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else Utf8Append(out, c);
  }
}

void AppendSectionText(std::string& out, std::string_view text) { out.append(text); }

std::string SectionCodePointsToText(std::u32string_view text) {
  std::string out;
  AppendSectionText(out, text);
  return out;
}

bool IsASCIISectionText(std::string_view text) { return LeadingASCIILength(text) == text.size(); }

// A run of text of at most a reader's run length that is all ASCII, tested in words of eight
// bytes without a call.
bool IsShortASCIIRun(std::string_view text) {
  const std::size_t size = text.size();
  if (size > kRTFReaderRunLength) return IsASCIISectionText(text);
  const char* const data = text.data();
  std::uint64_t high = 0;
  if (size < 8) {
    for (std::size_t i = 0; i < size; ++i) high |= static_cast<unsigned char>(data[i]);
    return (high & 0x80) == 0;
  }
  const auto load = [data](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, data + at, sizeof word);
    return word;
  };
  // The last word overlaps the one before it.
  for (std::size_t i = 0; i + 8 < size; i += 8) high |= load(i);
  high |= load(size - 8);
  return (high & 0x8080808080808080ull) == 0;
}

// Appends `text` as well-formed UTF-8 (each ill-formed sequence as U+FFFD) and answers how many
// code points it has.
template <class S>
std::size_t AppendSectionUtf8(S& out, std::string_view text) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t ascii = pos + LeadingASCIILength(text.substr(pos));
    out.append(text.substr(pos, ascii - pos));
    count += ascii - pos;
    pos = ascii;
    if (pos == text.size()) break;
    const std::size_t start = pos;
    bool valid = true;
    Utf8DecodeNext(text, pos, &valid);
    if (valid) out.append(text.substr(start, pos - start));
    else out.append(Utf8Encode(kReplacementCharacter));
    ++count;
  }
  return count;
}

bool IsBlankSectionChar(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

enum class TSectionLineFit { Fits, Reduced, TooLong };

// What FitSectionLine keeps at least of ASCII text without bold markers: every character that
// is no blank or underscore, and one before each of them that follows a blank or underscore, but
// for the leading ones. -1 when the text has bold markers.
long long UnmarkedSectionLineMinimum(std::string_view text) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  long long fills = 0, gaps = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: a fill is the last of its run when the byte after it is none, which
  // the block one byte on tells. The counts go per byte, summed before they can overflow.
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i underscore = _mm_set1_epi8('_');
  const __m128i boldOn = _mm_set1_epi8(2);
  const __m128i boldOff = _mm_set1_epi8(3);
  const __m128i zero = _mm_setzero_si128();
  __m128i fillCounts = zero;
  __m128i gapCounts = zero;
  int rounds = 0;
  const auto sum = [&zero](__m128i counts) {
    const __m128i halves = _mm_sad_epu8(counts, zero);
    return _mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4);
  };
  for (; i + 17 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    const __m128i marker =
        _mm_or_si128(_mm_cmpeq_epi8(block, boldOn), _mm_cmpeq_epi8(block, boldOff));
    if (_mm_movemask_epi8(marker) != 0) return -1;
    const __m128i fill =
        _mm_or_si128(_mm_cmpeq_epi8(block, blank), _mm_cmpeq_epi8(block, underscore));
    const __m128i nextFill =
        _mm_or_si128(_mm_cmpeq_epi8(next, blank), _mm_cmpeq_epi8(next, underscore));
    fillCounts = _mm_sub_epi8(fillCounts, fill);
    gapCounts = _mm_sub_epi8(gapCounts, _mm_andnot_si128(nextFill, fill));
    if (++rounds == 255) {
      fills += sum(fillCounts);
      gaps += sum(gapCounts);
      fillCounts = gapCounts = zero;
      rounds = 0;
    }
  }
  fills += sum(fillCounts);
  gaps += sum(gapCounts);
#endif
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (IsFTBoldMarker(c)) return -1;
    if (!IsFTFill(c)) continue;
    ++fills;
    if (i + 1 < size && !IsFTFill(static_cast<unsigned char>(data[i + 1]))) ++gaps;
  }
  // The run that leads the text keeps none.
  std::size_t lead = 0;
  while (lead < size && IsFTFill(static_cast<unsigned char>(data[lead]))) ++lead;
  if (lead > 0 && lead < size) --gaps;
  return static_cast<long long>(size) - fills + gaps;
}

// The same for any ASCII text. Bold markers take no room and do not part a fill from the
// character after it, so the text counts as without them, but for the fill that ends the leading
// run: FitSectionLine keeps it when a marker comes before it.
long long SectionLineMinimum(std::string_view text) {
  const long long unmarked = UnmarkedSectionLineMinimum(text);
  if (unmarked >= 0) return unmarked;
  const char* const data = text.data();
  const char* const end = data + text.size();
  const auto find = [end](const char* from, int marker) {
    const void* found = std::memchr(from, marker, static_cast<std::size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
  };
  const char* nextBold = find(data, 2);
  const char* nextNormal = find(data, 3);
  const char* const firstMarker = std::min(nextBold, nextNormal);
  const char* lastLeadingFill = nullptr;
  for (const char* p = data; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (IsFTFill(c)) lastLeadingFill = p;
    else if (!IsFTBoldMarker(c)) break;
  }
  std::string stripped;
  stripped.reserve(text.size());
  const char* read = data;
  while (nextBold != end || nextNormal != end) {
    const char* marker = std::min(nextBold, nextNormal);
    stripped.append(read, static_cast<std::size_t>(marker - read));
    read = marker + 1;
    if (marker == nextBold) nextBold = find(read, 2);
    else nextNormal = find(read, 3);
  }
  stripped.append(read, static_cast<std::size_t>(end - read));
  // The stripped text has lost that fill's gap when it is followed by a character of its own.
  std::size_t lead = 0;
  while (lead < stripped.size() && IsFTFill(static_cast<unsigned char>(stripped[lead]))) ++lead;
  const bool keptLeadingGap = lastLeadingFill != nullptr && firstMarker < lastLeadingFill &&
                              lead < stripped.size();
  return UnmarkedSectionLineMinimum(stripped) + (keptLeadingGap ? 1 : 0);
}

// CanFitToLine on code points: one unit of `text` is one character, so text that is not all
// ASCII comes as UTF-32. `reduced` is filled only for Reduced.
template <class C>
TSectionLineFit FitSectionLine(std::basic_string_view<C> text, int DesiredLength,
                               std::basic_string<C>& reduced) {
  const long long length = static_cast<long long>(text.size());
  if (length - DesiredLength < 1) return TSectionLineFit::Fits;
  if constexpr (std::is_same_v<C, char>) {
    // Most long lines have single blanks only and cannot be made to fit: known in one pass. (The
    // scan below finds empty text never too long, whatever the width.)
    if (length > 0 && SectionLineMinimum(text) > DesiredLength) return TSectionLineFit::TooLong;
  }
  long long lead = 0;
  for (C c : text) {
    if (IsFTFill(c)) ++lead;
    else if (!IsFTBoldMarker(c)) break;
  }
  long long visible = 0, minimum = 0, specials = 0;
  bool afterFill = true;
  for (long long i = length; i >= 1; --i) {
    const C c = text[static_cast<std::size_t>(i - 1)];
    if (IsFTFill(c)) {
      ++visible;
      if (!afterFill && i > lead) ++minimum;
      afterFill = true;
    } else if (IsFTBoldMarker(c)) {
      ++specials;
    } else {
      ++visible;
      ++minimum;
      afterFill = false;
    }
    // Every character of the minimum is visible too, so the text cannot fit any more.
    if (minimum > DesiredLength) return TSectionLineFit::TooLong;
  }
  if (visible <= DesiredLength) return TSectionLineFit::Fits;
  long long target = visible - DesiredLength;
  if (specials > 0 && DesiredLength - minimum > 0) {
    target += std::min(specials, DesiredLength - minimum);
  }
  reduced.clear();
  reduced.reserve(text.size());
  long long removed = 0;
  afterFill = true;
  for (long long i = length; i >= 1; --i) {
    const C c = text[static_cast<std::size_t>(i - 1)];
    if (IsFTFill(c)) {
      if (removed >= target || (!afterFill && i > lead)) reduced.push_back(c);
      else ++removed;
      afterFill = true;
    } else {
      reduced.push_back(c);
      if (!IsFTBoldMarker(c)) afterFill = false;
    }
  }
  std::reverse(reduced.begin(), reduced.end());
  return TSectionLineFit::Reduced;
}

// Takes out at most N trailing blanks and underscores, then every second blank of the run that
// starts at `column` (1-based), one unit a character as FitSectionLine.
template <class S>
S SqueezeSectionText(S text, int N, std::size_t column) {
  using C = typename S::value_type;
  if (text.find(C(' ')) == S::npos) return text;
  int removed = 0;
  while (removed < N && !text.empty() && IsFTFill(text.back())) {
    text.pop_back();
    ++removed;
  }
  if (removed >= N) return text;
  // Each blank taken at the column brings the next character under it and the column moves on
  // by one: the blanks go at every second place of the original text, in one pass.
  S squeezed(text.get_allocator());
  squeezed.reserve(text.size());
  std::size_t next = column - 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == next && removed < N && i + 1 < text.size() && text[i] == C(' ')) {
      ++removed;
      next += 2;
      continue;
    }
    squeezed.push_back(text[i]);
  }
  return squeezed;
}

// Right or centred text (`divisor` 1 or 2) broken at the last blank within `width` characters,
// each line padded on the left; the last line is not ended.
template <class C>
void AppendAlignedSectionText(std::string& out, std::basic_string_view<C> rest, long long width,
                              long long divisor) {
  while (static_cast<long long>(rest.size()) > width) {
    long long breakLength = width;
    for (long long position = width; position >= 2; --position) {
      if (rest[static_cast<std::size_t>(position - 1)] == C(' ')) {
        breakLength = position - 1;
        break;
      }
    }
    out.append(static_cast<std::size_t>((width - breakLength) / divisor), ' ');
    const auto taken = static_cast<std::size_t>(breakLength);
    AppendSectionText(out, rest.substr(0, taken));
    out.append("\r\n", 2);
    rest.remove_prefix(std::min(taken, rest.size()));
  }
  out.append(static_cast<std::size_t>((width - static_cast<long long>(rest.size())) / divisor),
             ' ');
  AppendSectionText(out, rest);
}

}  // namespace

// Memory for sections in blocks, pieces of each size handed back on delete and reused, and for
// their text, which is never handed back one piece at a time: text lives only in sections, so
// when the last section is deleted all blocks are taken again from the start. Counts the
// sections: it goes when its list is gone and the last of them is deleted.
class TRTFSectionPool : public std::pmr::memory_resource {
 public:
  void* Allocate(std::size_t bytes) {
    ++FLive;
    for (TFreeList& list : FFree) {
      if (list.Bytes == bytes && list.Head != nullptr) {
        TFreePiece* piece = list.Head;
        list.Head = piece->Next;
        return piece;
      }
    }
    return Take(bytes);
  }

  void Release(void* memory, std::size_t bytes) noexcept {
    if (--FLive == 0) {
      if (FOrphaned) delete this;
      else Restart();
      return;
    }
    for (TFreeList& list : FFree) {
      if (list.Bytes == 0) list.Bytes = bytes;
      if (list.Bytes != bytes) continue;
      list.Head = new (memory) TFreePiece{list.Head};
      return;
    }
    // A size beyond the lists: its memory comes back with the blocks.
  }

  // The list is gone.
  void Orphan() noexcept {
    FOrphaned = true;
    if (FLive == 0) delete this;
  }

 private:
  static constexpr std::size_t kBlockBytes = 32 * 1024;
  static constexpr std::size_t kPieceAlign = alignof(std::max_align_t);
  struct TFreePiece {
    TFreePiece* Next;
  };
  struct TFreeList {
    std::size_t Bytes = 0;
    TFreePiece* Head = nullptr;
  };

  // Every piece a multiple of the alignment, so that all stay aligned.
  void* do_allocate(std::size_t bytes, std::size_t) override {
    return Take((bytes + kPieceAlign - 1) / kPieceAlign * kPieceAlign);
  }
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  void* Take(std::size_t bytes) {
    if (static_cast<std::size_t>(FEnd - FNext) < bytes) {
      // The next block kept from before when it is large enough, else a new one in its place.
      const std::size_t blockBytes = std::max(bytes, kBlockBytes);
      if (FInUse == FBlocks.size()) FBlocks.emplace_back();
      TBlock& block = FBlocks[FInUse++];
      if (block.Bytes < blockBytes) {
        block.Memory.reset(new std::byte[blockBytes]);  // not cleared: pieces are constructed
        block.Bytes = blockBytes;
      }
      FNext = block.Memory.get();
      FEnd = FNext + block.Bytes;
    }
    void* piece = FNext;
    FNext += bytes;
    return piece;
  }

  void Restart() noexcept {
    FFree = {};
    FInUse = 0;
    FNext = FEnd = nullptr;
  }

  struct TBlock {
    std::unique_ptr<std::byte[]> Memory;
    std::size_t Bytes = 0;
  };
  std::vector<TBlock> FBlocks;
  std::size_t FInUse = 0;  // blocks taken since the pool was last empty
  std::byte* FNext = nullptr;
  std::byte* FEnd = nullptr;
  std::array<TFreeList, 4> FFree{};
  std::size_t FLive = 0;
  bool FOrphaned = false;
};

namespace {

// Every section starts with where its memory came from (null: the heap) and how much it is.
struct alignas(std::max_align_t) TRTFSectionHeader {
  TRTFSectionPool* Pool;
  std::size_t Bytes;
};

void* PlaceRTFSectionHeader(void* memory, TRTFSectionPool* pool, std::size_t bytes) {
  auto* header = new (memory) TRTFSectionHeader{pool, bytes};
  return header + 1;
}

}  // namespace

int RTFLineWidthSetting() { return FTWordWrapMaximumCharacters(); }

// ---- TTabManager

TTabManager::TTabManager(int lineWidth) : FLineLength(lineWidth) {}

int TTabManager::GetTabstop(int Index) const {
  if (Index >= 0 && Index < Count()) return FTabStops[static_cast<std::size_t>(Index)];
  return static_cast<int>(
      std::min<long long>((static_cast<long long>(Index) + 1) * kTwipsPerDefaultTab, 2147483647));
}

void TTabManager::AddTab(int Twips) {
  if (!FHaveRealTabs) FTabStops.clear();
  if (Twips == 0) return;
  FHaveRealTabs = true;
  const long long magnitude = Twips < 0 ? -static_cast<long long>(Twips) : Twips;
  const int stop = static_cast<int>(std::min<long long>(magnitude, kMaxTabStopTwips));
  auto at = std::lower_bound(FTabStops.begin(), FTabStops.end(), stop);
  if (at == FTabStops.end() || *at != stop) FTabStops.insert(at, stop);
}

int TTabManager::GetCharacterSizeForTab(int Tab) const {
  if (Tab < 0) Tab = 0;
  if (FTabStops.empty()) return (Tab + 1) * FTabSize;
  return static_cast<int>(static_cast<long long>(GetTabstop(Tab)) * FLineLength /
                          kTwipsPerFTLine);
}

void TTabManager::CopyFrom(const ITabManager& Source) {
  FHaveRealTabs = false;
  FTabStops.clear();
  for (int i = 0; i < Source.Count(); ++i) FTabStops.push_back(Source.GetTabstop(i));
}

// ---- TRTFSectionItem

void* TRTFSectionItem::operator new(std::size_t size) {
  const std::size_t bytes = sizeof(TRTFSectionHeader) + size;
  return PlaceRTFSectionHeader(::operator new(bytes), nullptr, bytes);
}

void* TRTFSectionItem::operator new(std::size_t size, TRTFSectionPool& pool) {
  // Pieces stay aligned as every piece's size is a multiple of the alignment.
  constexpr std::size_t align = alignof(TRTFSectionHeader);
  const std::size_t bytes = (sizeof(TRTFSectionHeader) + size + align - 1) / align * align;
  return PlaceRTFSectionHeader(pool.Allocate(bytes), &pool, bytes);
}

void TRTFSectionItem::operator delete(void* memory) noexcept {
  if (memory == nullptr) return;
  TRTFSectionHeader* header = static_cast<TRTFSectionHeader*>(memory) - 1;
  const TRTFSectionHeader taken = *header;
  if (taken.Pool != nullptr) taken.Pool->Release(header, taken.Bytes);
  else ::operator delete(header);
}

void TRTFSectionItem::operator delete(void* memory, TRTFSectionPool&) noexcept {
  operator delete(memory);
}

TRTFSectionItem::TRTFSectionItem(int ALineLength, int configuredWidth)
    : FLineLength(ALineLength), FConfiguredWidth(configuredWidth) {}

int TRTFSectionItem::CharacterLength(std::string_view AString) const {
  if (IsASCIISectionText(AString)) {
    return static_cast<int>(std::count_if(AString.begin(), AString.end(),
                                          [](char c) { return !IsFTBoldMarker(c); }));
  }
  int length = 0;
  std::size_t pos = 0;
  while (pos < AString.size()) {
    const auto byte = static_cast<unsigned char>(AString[pos]);
    const char32_t c = byte < 0x80 ? (++pos, byte) : Utf8DecodeNext(AString, pos);
    if (!IsFTBoldMarker(c)) ++length;
  }
  return length;
}

bool TRTFSectionItem::CanFitToLine(std::string_view S, int DesiredLength,
                                   std::string& ReducedString) const {
  // No text has more characters than bytes.
  if (static_cast<long long>(S.size()) - DesiredLength < 1) {
    ReducedString.assign(S);
    return true;
  }
  TSectionLineFit fit;
  std::string reducedText;
  if (IsASCIISectionText(S)) {
    fit = FitSectionLine(S, DesiredLength, reducedText);
  } else {
    std::u32string reduced;
    fit = FitSectionLine(std::u32string_view(SectionTextToCodePoints(S)), DesiredLength, reduced);
    if (fit == TSectionLineFit::Reduced) reducedText = SectionCodePointsToText(reduced);
  }
  switch (fit) {
    case TSectionLineFit::Fits:
      ReducedString.assign(S);
      return true;
    case TSectionLineFit::Reduced:
      ReducedString = std::move(reducedText);
      return true;
    case TSectionLineFit::TooLong:
      break;
  }
  ReducedString.clear();
  return false;
}

// ---- TRTFParagraph

TRTFParagraph::TRTFParagraph(int ALineLength, int configuredWidth,
                             std::pmr::memory_resource* textMemory)
    : TRTFSectionItem(ALineLength, configuredWidth),
      FText(textMemory != nullptr ? textMemory : std::pmr::new_delete_resource()) {}

void TRTFParagraph::AddText(std::string_view AText, TOutputType OutputType) {
  // A paragraph that outgrows the string's own room mostly goes on for a line or more: room for
  // one line at once spares it the first steps of doubling.
  if (OutputType != otNewLine && FText.capacity() < kParagraphFirstRoom &&
      FText.size() + AText.size() > FText.capacity()) {
    FText.reserve(std::max(FText.size() + AText.size(), kParagraphFirstRoom));
  }
  switch (OutputType) {
    case otText: {
      // Most runs are plain ASCII: taken whole, each byte a character.
      if (IsShortASCIIRun(AText)) {
        FText.append(AText);
        FCodePoints += AText.size();
        FCurrentLineLength += static_cast<int>(AText.size());
        return;
      }
      const std::size_t added = AppendSectionUtf8(FText, AText);
      FCodePoints += added;
      FCurrentLineLength += static_cast<int>(added);
      return;
    }
    case otFormat:
      FCodePoints += AppendSectionUtf8(FText, AText);
      return;
    case otNewLine:
      return;
  }
  throw EQDException(kUnknownOutputType);
}

bool TRTFParagraph::HandleControl(std::string_view AControl, std::string_view AControlParam) {
  if (!IsRTFWord(AControl, "tab")) return false;
  Tab();
  return true;
}

void TRTFParagraph::Tab() {
  if (!FTabManager) FTabManager = MakeRef<TTabManager>(FConfiguredWidth);
  const int column = FTabManager->GetCharacterSizeForTab(FLastTab);
  if (FCurrentLineLength < column) {
    const auto padding = static_cast<std::size_t>(column - FCurrentLineLength);
    FText.append(padding, ' ');
    FCodePoints += padding;
    FCurrentLineLength = column;
  } else {
    Squeeze(FCurrentLineLength - column);
    if (!FText.empty() && FText.back() != ' ') {
      FText.push_back(' ');
      ++FCodePoints;
    }
    // The bold markers are counted here too.
    FCurrentLineLength = static_cast<int>(FCodePoints);
  }
  ++FLastTab;
}

// Takes out at most N trailing blanks and underscores, then every second blank of the run that
// starts at the previous tab's column.
void TRTFParagraph::Squeeze(int N) {
  const std::size_t column = FLastTab == 0
                                 ? 1
                                 : static_cast<std::size_t>(
                                       FTabManager->GetCharacterSizeForTab(FLastTab - 1) + 1);
  if (FCodePoints == FText.size()) {
    FText = SqueezeSectionText(std::move(FText), N, column);
    FCodePoints = FText.size();
    return;
  }
  const std::u32string squeezed = SqueezeSectionText(SectionTextToCodePoints(FText), N, column);
  FText = SectionCodePointsToText(squeezed);
  FCodePoints = squeezed.size();
}

bool TRTFParagraph::HaveOutput() const { return ParagraphTextHasOutput(FText); }

std::size_t TRTFParagraph::OutputSizeHint() const {
  // Aligned text is padded to the line.
  const int width = std::clamp(FConfiguredWidth, 0, kSectionSizeHintWidth);
  const std::size_t padding = FAlign == alLeft ? 0 : static_cast<std::size_t>(width);
  return FText.size() + padding + 4;
}

void TRTFParagraph::AddOutPut(std::string& ABuffer, TRTFSectionList& ASectionList, int MyIndex) {
  switch (FAlign) {
    case alLeft: {
      const std::size_t start = ABuffer.size();
      ABuffer += FText;
      EndLeftParagraph(ABuffer, start, FCodePoints, FLineLength, FLineFollows);
      return;
    }
    case alRight:
    case alCentre: {
      const long long width = FLineLength > kMaxSectionWidth ? FConfiguredWidth : FLineLength;
      const long long divisor = FAlign == alRight ? 1 : 2;
      if (FCodePoints == FText.size()) {
        AppendAlignedSectionText(ABuffer, std::string_view(FText), width, divisor);
      } else {
        const std::u32string text = SectionTextToCodePoints(FText);
        AppendAlignedSectionText(ABuffer, std::u32string_view(text), width, divisor);
      }
      ABuffer.append("\r\n", 2);
      return;
    }
  }
  throw EQDException(kUnknownAlignType);
}

bool ParagraphTextHasOutput(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return !IsBlankSectionChar(static_cast<unsigned char>(c)); });
}

void EndLeftParagraph(std::string& out, std::size_t start, std::size_t codePoints, int lineLength,
                      bool lineFollows) {
  TSectionLineFit fit = TSectionLineFit::Fits;
  if (static_cast<long long>(codePoints) > lineLength) {
    const std::string_view text = std::string_view(out).substr(start);
    if (codePoints == text.size()) {
      std::string reduced;
      fit = FitSectionLine(text, lineLength, reduced);
      if (fit == TSectionLineFit::Reduced) out.replace(start, std::string::npos, reduced);
    } else {
      const std::u32string wide = SectionTextToCodePoints(text);
      std::u32string reduced;
      fit = FitSectionLine(std::u32string_view(wide), lineLength, reduced);
      if (fit == TSectionLineFit::Reduced) {
        out.resize(start);
        AppendSectionText(out, reduced);
      }
    }
  }
  out.append("\r\n", 2);
  // A paragraph too long for the line is followed by an empty one, unless a line break ended it.
  if (!lineFollows && fit == TSectionLineFit::TooLong) out.append("\r\n", 2);
}

// ---- TRTFSectionList

TRTFSectionList::TRTFSectionList(int lineLength)
    : FPool(new TRTFSectionPool), FPoolMemory(FPool), FLineLength(lineLength) {}

TRTFSectionList::~TRTFSectionList() {
  FList.clear();
  FPool->Orphan();
}

int TRTFSectionList::Add(std::unique_ptr<TRTFSectionItem> section) {
  // Taken while the section is fresh in the cache; a section changed afterwards only makes the
  // reservation less exact.
  FSizeHint += section->OutputSizeHint();
  FList.push_back(std::move(section));
  return Count() - 1;
}

void TRTFSectionList::Delete(int index) { FList.erase(FList.begin() + index); }

int TRTFSectionList::Indexof(const TRTFSectionItem* section) const {
  for (int i = 0; i < Count(); ++i) {
    if (FList[static_cast<std::size_t>(i)].get() == section) return i;
  }
  return -1;
}

void TRTFSectionList::Clear() {
  FList.clear();
  FSizeHint = 0;
  FTableList.clear();
  FTableListBuilt = false;
}

std::string TRTFSectionList::DataString() {
  int first = 0;
  while (first < Count() && !GetSection(first).HaveOutput()) ++first;
  int last = Count() - 1;
  while (last > 0 && !GetSection(last).HaveOutput()) --last;
  std::string buffer;
  buffer.reserve(FSizeHint);
  int emptyRun = 0;
  for (int i = first; i <= last; ++i) {
    TRTFSectionItem& section = GetSection(i);
    if (section.HaveOutput()) emptyRun = 0;
    else if (++emptyRun > kMaxRenderedEmptySections) continue;
    section.AddOutPut(buffer, *this, i);
  }
  return buffer;
}

const std::vector<TRef<IDataTable>>& TRTFSectionList::Tables() {
  if (!FTableListBuilt) {
    for (int i = 0; i < Count(); ++i) {
      if (GetSectionType(i) != rtfTable) continue;
      FTableList.push_back(static_cast<TRTFTable&>(GetSection(i)).DataTable(*this));
    }
    FTableListBuilt = true;
  }
  return FTableList;
}

int TRTFSectionList::TableCount() { return static_cast<int>(Tables().size()); }

TRef<IDataTable> TRTFSectionList::GetTable(int index) {
  const std::vector<TRef<IDataTable>>& tables = Tables();
  if (index < 0 || index >= static_cast<int>(tables.size())) return nullptr;
  return tables[static_cast<std::size_t>(index)];
}

TRef<IDataTable> TRTFSectionList::GetTableByName(const std::string& name) {
  for (const TRef<IDataTable>& table : Tables()) {
    if (table->GetTitle() == name) return table;
  }
  return nullptr;
}

void TRTFSectionList::TableList(TStringList& list) {
  list.Clear();
  for (const TRef<IDataTable>& table : Tables()) list.Add(table->GetTitle());
}

}  // namespace halyard::rtf2hl7
