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

}  // namespace halyard
#endif
