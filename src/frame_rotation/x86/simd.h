// The few 128-bit operations the x86-64 vector kernels are built from, on
// SSE2 (the x86-64 baseline). AArch64 has kernels of its own (kernels_neon.h).
// Included only by the per-level translation units, hence the unnamed
// namespace (see fast_paths.h).
//
// Compilers do not find the SSE2 sequences for byte and lane reversal on
// their own (they fall back to scalar code), hence intrinsics.
#ifndef ZV_SRC_FRAME_ROTATION_X86_SIMD_H
#define ZV_SRC_FRAME_ROTATION_X86_SIMD_H

#include <emmintrin.h>
#include <stdint.h>

#include "frame_rotation/force_inline.h"

namespace zv {
namespace simd {
namespace {

using V = __m128i;

inline V Load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline void Store(uint8_t *p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
// 8 bytes into the low half; the high half is zero.
inline V LoadLo(const uint8_t *p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)); }
// Interleave the low (Lo) or high (Hi) halves of a and b, lane by lane.
inline V ZipLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
inline V ZipHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
inline V ZipLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
inline V ZipHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
inline V ZipLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
inline V ZipHi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
// The two bytes of every 16-bit lane exchanged.
inline V Swap16(V v) { return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); }
// The eight 16-bit lanes in reverse order.
inline V Reverse16(V v) {
  v = _mm_shufflelo_epi16(v, 0x1B);
  v = _mm_shufflehi_epi16(v, 0x1B);
  return _mm_shuffle_epi32(v, 0x4E);
}
// The sixteen bytes in reverse order.
inline V Reverse8(V v) { return Reverse16(Swap16(v)); }

}  // namespace
}  // namespace simd
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_X86_SIMD_H
