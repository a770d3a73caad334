// Locating the parts of a received field.
#include "hl7/er7/HL7PartIndex.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halyard {

namespace {

// Calls `visit(offset)` for each byte of `text` that is one of `chars`, in order: sixteen bytes
// compared at a time where the processor allows, so long runs of plain text (a Base64 document)
// pass at memory speed.
template <std::size_t N, typename TVisit>
inline void ForEachOf(std::string_view text, const std::array<char, N>& chars, TVisit&& visit) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  __m128i wanted[N];
  for (std::size_t k = 0; k < N; ++k) wanted[k] = _mm_set1_epi8(chars[k]);
  for (; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    __m128i hit = _mm_cmpeq_epi8(block, wanted[0]);
    for (std::size_t k = 1; k < N; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, wanted[k]));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    while (mask != 0) {
      visit(i + static_cast<std::size_t>(__builtin_ctz(mask)));
      mask &= mask - 1;
    }
  }
#endif
  for (; i < size; ++i) {
    const char ch = data[i];
    for (char one : chars)
      if (ch == one) {
        visit(i);
        break;
      }
  }
}

}  // namespace

void THL7PartIndex::Index(std::string_view field, std::size_t fieldBegin,
                          const THL7Separators& separators) {
  FFieldBegin = kNone;
  FSubStarts.clear();
  FFirstSub.clear();
  FFirstComponent.clear();
  FSubStarts.push_back(0);
  const char repetition = separators.Repetition, component = separators.Component;
  std::uint32_t components = 1, repeats = 1;
  const std::array<char, 3> chars{repetition, component, separators.SubComponent};
  ForEachOf(
      field, chars, [&](std::size_t at) __attribute__((always_inline)) {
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
