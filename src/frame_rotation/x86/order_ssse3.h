// Byte-order operations on one pshufb each (SSSE3), for the 128-bit kernels
// of the levels that have it. Included only by files built with -mssse3 or
// above, hence the unnamed namespace (see fast_paths.h).
#ifndef ZV_SRC_FRAME_ROTATION_X86_ORDER_SSSE3_H
#define ZV_SRC_FRAME_ROTATION_X86_ORDER_SSSE3_H

#if !defined(__SSSE3__)
#error "order_ssse3.h needs -mssse3"
#endif

#include <tmmintrin.h>

#include "frame_rotation/x86/simd.h"

namespace zv {
namespace rot {
namespace {

struct Ssse3Order {
  static ZV_INLINE simd::V Swap16(simd::V v) {
    return _mm_shuffle_epi8(v, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
  }
  static ZV_INLINE simd::V Reverse16(simd::V v) {
    return _mm_shuffle_epi8(v, _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1));
  }
  static ZV_INLINE simd::V Reverse8(simd::V v) {
    return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
  }
};

}  // namespace
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_X86_ORDER_SSSE3_H
