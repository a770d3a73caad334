// Sixteen-byte blocks for the scans of ER7 and formatted text, where the processor has SSE2.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

namespace halyard {

// `ch` in every byte, made in registers: a broadcast loaded from a byte just stored would wait
// for the store.
inline __m128i BroadcastByte(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  return _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(byte * 0x01010101u)), 0);
}

// The part separators of a message (repetition, component and sub-component) among blocks of
// bytes: the scans of lines and fields for a separator that ends its part.
class TPartSeparatorBlocks {
 public:
  TPartSeparatorBlocks(char repetition, char component, char subComponent)
      : FRepetition(BroadcastByte(repetition)),
        FComponent(BroadcastByte(component)),
        FSubComponent(BroadcastByte(subComponent)) {}

  // 0xFF at each part separator of the sixteen bytes at `data`.
  __m128i In16(const char* data) const {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, FRepetition), _mm_cmpeq_epi8(block, FComponent)),
        _mm_cmpeq_epi8(block, FSubComponent));
  }
  // A bit for each part separator of the sixteen bytes at `data`.
  unsigned MaskOf16(const char* data) const {
    return static_cast<unsigned>(_mm_movemask_epi8(In16(data)));
  }
  // Whether a part separator is among the 64 bytes at `data`.
  bool AnyIn64(const char* data) const {
    const __m128i found = _mm_or_si128(_mm_or_si128(In16(data), In16(data + 16)),
                                       _mm_or_si128(In16(data + 32), In16(data + 48)));
    return _mm_movemask_epi8(found) != 0;
  }

 private:
  __m128i FRepetition, FComponent, FSubComponent;
};

}  // namespace halyard
#endif
