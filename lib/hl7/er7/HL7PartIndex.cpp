// Locating the parts of a received field.
#include "hl7/er7/HL7PartIndex.h"

#include "hl7/er7/HL7ByteBlocks.h"

namespace halyard {

namespace {

// Calls `visit(offset)` for each byte of `text` that is one of `a`, `b`, `c`, in order: sixteen
// bytes compared at a time where the processor allows, so long runs of plain text (a Base64
// document) pass at memory speed. `readable` bytes from text.data() may be loaded (the text and
// what follows it in its buffer): the last bytes are compared in place when a whole block can be
// loaded there.
template <typename TVisit>
inline void ForEachOf(std::string_view text, std::size_t readable, char a, char b, char c,
                      TVisit&& visit) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i wantedA = BroadcastByte(a), wantedB = BroadcastByte(b), wantedC = BroadcastByte(c);
  auto hits = [&](std::size_t at) __attribute__((always_inline)) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, wantedA), _mm_cmpeq_epi8(block, wantedB)),
                     _mm_cmpeq_epi8(block, wantedC));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  for (; i + 16 <= size; i += 16)
    for (unsigned mask = hits(i); mask != 0; mask &= mask - 1)
      visit(i + static_cast<std::size_t>(__builtin_ctz(mask)));
  if (i < size && readable - i >= 16) {
    for (unsigned mask = hits(i) & ((1u << (size - i)) - 1); mask != 0; mask &= mask - 1)
      visit(i + static_cast<std::size_t>(__builtin_ctz(mask)));
    return;
  }
#endif
  for (; i < size; ++i) {
    const char ch = data[i];
    if (ch == a || ch == b || ch == c) visit(i);
  }
}

}  // namespace

void THL7PartIndex::Index(std::string_view field, std::size_t readable, std::size_t fieldBegin,
                          const THL7Separators& separators) {
  FFieldBegin = kNone;
  FSubStarts.clear();
  FFirstSub.clear();
  FFirstComponent.clear();
  FSubStarts.push_back(0);
  const char repetition = separators.Repetition, component = separators.Component;
  std::uint32_t components = 1, repeats = 1;
  ForEachOf(
      field, readable, repetition, component, separators.SubComponent,
      [&](std::size_t at) __attribute__((always_inline)) {
        const char ch = field[at];
        const auto next = static_cast<std::uint32_t>(FSubStarts.size());
        FSubStarts.push_back(static_cast<std::uint32_t>(at + 1));
        if (ch != repetition && ch != component) {
          // A sub-component separator: from here on components are no longer one sub-component
          // each.
          if (FFirstSub.empty())
            for (std::uint32_t g = 0; g < components; ++g) FFirstSub.push_back(g);
          return;
        }
        if (!FFirstSub.empty()) FFirstSub.push_back(next);
        ++components;
        if (ch == repetition) {
          if (!FFirstComponent.empty()) FFirstComponent.push_back(components - 1);
          ++repeats;
        } else if (FFirstComponent.empty()) {
          for (std::uint32_t r = 0; r < repeats; ++r) FFirstComponent.push_back(r);
        }
      });
  FSubStarts.push_back(static_cast<std::uint32_t>(field.size() + 1));
  if (!FFirstSub.empty()) FFirstSub.push_back(static_cast<std::uint32_t>(FSubStarts.size() - 1));
  if (!FFirstComponent.empty()) FFirstComponent.push_back(components);
  FFieldBegin = fieldBegin;
  FFieldLength = field.size();
}

}  // namespace halyard
