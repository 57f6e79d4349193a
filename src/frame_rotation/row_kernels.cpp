// Row kernels: mirrored copies, pair swaps and interleaving.
//
// A row that is not a whole number of vectors ends with one vector that
// overlaps the previous one: it rewrites a few bytes with the same values,
// which is cheaper than a scalar tail and never leaves the row.
#include "frame_rotation/kernels.h"

namespace zv {
namespace kern {

#if ZV_ROTATION_SIMD
namespace {

using simd::V;
constexpr ptrdiff_t kVec = 16;

// Calls step(k) for k = 0, 16, 32, ... with the last k pulled back to n - 16.
template <typename Step>
inline void Chunks(ptrdiff_t n, Step step) {
  for (ptrdiff_t k = 0; k < n; k += kVec) step(k < n - kVec ? k : n - kVec);
}

}  // namespace
#endif

void MirrorBytes(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                 ptrdiff_t rows, ptrdiff_t n) {
#if ZV_ROTATION_AVX2
  if (n >= 32 && HaveAvx2()) {
    MirrorBytes256(dst, dstStride, src, srcStride, rows, n);
    return;
  }
#endif
  MirrorBytes128(dst, dstStride, src, srcStride, rows, n);
}

void MirrorBytes128(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                    ptrdiff_t rows, ptrdiff_t n) {
  for (ptrdiff_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
#if ZV_ROTATION_SIMD
    if (n >= kVec) {
      Chunks(n, [&](ptrdiff_t k) {
        simd::Store(dst + k, simd::Reverse8(simd::Load(src + n - kVec - k)));
      });
      continue;
    }
#endif
    for (ptrdiff_t k = 0; k < n; ++k) dst[k] = src[n - 1 - k];
  }
}

void MirrorPairs(uint8_t *dst, const uint8_t *src, ptrdiff_t pairs) {
  const ptrdiff_t n = 2 * pairs;
#if ZV_ROTATION_SIMD
  if (n >= kVec) {
    Chunks(n, [&](ptrdiff_t k) {
      simd::Store(dst + k, simd::Reverse16(simd::Load(src + n - kVec - k)));
    });
    return;
  }
#endif
  for (ptrdiff_t k = 0; k < n; k += 2) {
    dst[k] = src[n - 2 - k];
    dst[k + 1] = src[n - 1 - k];
  }
}

void SwapPairs(uint8_t *dst, const uint8_t *src, ptrdiff_t pairs) {
  const ptrdiff_t n = 2 * pairs;
#if ZV_ROTATION_SIMD
  if (n >= kVec) {
    Chunks(n, [&](ptrdiff_t k) { simd::Store(dst + k, simd::Swap16(simd::Load(src + k))); });
    return;
  }
#endif
  for (ptrdiff_t k = 0; k < n; k += 2) {
    dst[k] = src[k + 1];
    dst[k + 1] = src[k];
  }
}

void InterleaveRow(uint8_t *dst, const uint8_t *cr, const uint8_t *cb, ptrdiff_t n) {
#if ZV_ROTATION_SIMD
  if (n >= kVec) {
    Chunks(n, [&](ptrdiff_t k) {
      const V v = simd::Load(cr + k), u = simd::Load(cb + k);
      simd::Store(dst + 2 * k, simd::ZipLo8(v, u));
      simd::Store(dst + 2 * k + kVec, simd::ZipHi8(v, u));
    });
    return;
  }
#endif
  for (ptrdiff_t k = 0; k < n; ++k) {
    dst[2 * k] = cr[k];
    dst[2 * k + 1] = cb[k];
  }
}

void MirrorInterleaveRow(uint8_t *dst, const uint8_t *cr, const uint8_t *cb, ptrdiff_t n) {
#if ZV_ROTATION_SIMD
  if (n >= kVec) {
    Chunks(n, [&](ptrdiff_t k) {
      const V v = simd::Reverse8(simd::Load(cr + n - kVec - k));
      const V u = simd::Reverse8(simd::Load(cb + n - kVec - k));
      simd::Store(dst + 2 * k, simd::ZipLo8(v, u));
      simd::Store(dst + 2 * k + kVec, simd::ZipHi8(v, u));
    });
    return;
  }
#endif
  for (ptrdiff_t k = 0; k < n; ++k) {
    dst[2 * k] = cr[n - 1 - k];
    dst[2 * k + 1] = cb[n - 1 - k];
  }
}

}  // namespace kern
}  // namespace zv
