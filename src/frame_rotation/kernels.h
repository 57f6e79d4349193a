// Fast kernels behind the exported rotation functions. Each gives exactly
// the bytes of the reference loops for the layouts that reach it; the entry
// points (luma.cpp, chroma.cpp) decide which layouts those are.
//
// Strides and counts are ptrdiff_t: the entry points widen their 32-bit
// arguments once, and within the callers' limit nothing changes.
#ifndef ZV_SRC_FRAME_ROTATION_KERNELS_H
#define ZV_SRC_FRAME_ROTATION_KERNELS_H

#include <stddef.h>
#include <stdint.h>

#include "frame_rotation/simd.h"

// AVX2 kernels exist on x86-64 beside the SSE2 ones and run only where the
// processor reports AVX2 (checked at each call: no state of our own).
#if defined(__x86_64__) && defined(__GNUC__) && ZV_ROTATION_SIMD
#define ZV_ROTATION_AVX2 1
#else
#define ZV_ROTATION_AVX2 0
#endif

namespace zv {
namespace kern {

// The transposes exist only as vector code (ZV_ROTATION_SIMD); without it
// the quarter turns keep to the reference loops.
#if ZV_ROTATION_SIMD
// Smallest plane each transpose takes (one tile); smaller ones go to the
// reference loops.
constexpr ptrdiff_t kByteTileRows = 16, kByteTileCols = 16;
constexpr ptrdiff_t kPairTileRows = 8, kPairTileCols = 8;
constexpr ptrdiff_t kPlanarTileRows = 8, kPlanarTileCols = 8;

// dst[j * dstStride + i] = src[i * srcStride + j] for i < rows, j < cols.
// 90 and 270 degrees are this one transpose, walked from the last source row
// (90) or towards the first destination row (270) with a negated stride.
void TransposeBytes(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                    ptrdiff_t rows, ptrdiff_t cols);
// Its 128-bit (SSE2, NEON) and 256-bit (AVX2) versions, which it picks from.
void TransposeBytes128(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                       ptrdiff_t rows, ptrdiff_t cols);
// The same on 2-byte elements (chroma pairs), with the two bytes of each
// exchanged when `swap` is set (Cb-first source into Cr-first NV21).
void TransposePairs(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                    ptrdiff_t rows, ptrdiff_t cols, bool swap);
// Two planes of bytes into one transposed plane of pairs:
// dst[j * dstStride + 2i] = cr[i * crStride + j], and cb into the odd byte.
void TransposePlanarToPairs(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *cr,
                            ptrdiff_t crStride, const uint8_t *cb, ptrdiff_t cbStride,
                            ptrdiff_t rows, ptrdiff_t cols);
#endif

// Row kernels for the copies and half turns; any n of 1 or more (vector
// code where the row holds a vector, plain loops below that).
// Whole rows mirrored: for r < rows and k < n,
// dst[r * dstStride + k] = src[r * srcStride + n - 1 - k]. The processor is
// asked once per plane, not per row. The 128-bit version beside it.
void MirrorBytes(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                 ptrdiff_t rows, ptrdiff_t n);
void MirrorBytes128(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                    ptrdiff_t rows, ptrdiff_t n);
// Pairs in reverse order, each pair's bytes kept: dst pair k = src pair n-1-k.
void MirrorPairs(uint8_t *dst, const uint8_t *src, ptrdiff_t pairs);
// Pairs in order with the two bytes of each exchanged.
void SwapPairs(uint8_t *dst, const uint8_t *src, ptrdiff_t pairs);
// dst[2k] = cr[k], dst[2k + 1] = cb[k].
void InterleaveRow(uint8_t *dst, const uint8_t *cr, const uint8_t *cb, ptrdiff_t n);
// dst[2k] = cr[n - 1 - k], dst[2k + 1] = cb[n - 1 - k].
void MirrorInterleaveRow(uint8_t *dst, const uint8_t *cr, const uint8_t *cb, ptrdiff_t n);

#if ZV_ROTATION_AVX2
// AVX2 versions: rows and cols at least 16; n at least 32.
void TransposeBytes256(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                       ptrdiff_t rows, ptrdiff_t cols);
void MirrorBytes256(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                    ptrdiff_t rows, ptrdiff_t n);
#endif

inline bool HaveAvx2() {
#if ZV_ROTATION_AVX2
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace kern
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_KERNELS_H
