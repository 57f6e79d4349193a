// AVX2 versions of the luma kernels, for x86-64 processors that have it.
// Compiled for the baseline like every other file: only these functions
// carry the avx2 target, and the dispatch in kernels.h calls them only after
// the processor reported AVX2.
#include "frame_rotation/kernels.h"

#if ZV_ROTATION_AVX2
#include <immintrin.h>

namespace zv {
namespace kern {
namespace {

#define ZV_AVX2 __attribute__((target("avx2")))

using W = __m256i;

constexpr ptrdiff_t kBlockRows = 64, kBlockCols = 64;

ZV_AVX2 inline W LoadTwo(const uint8_t *lo, const uint8_t *hi) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(lo))),
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(hi)), 1);
}

// Register k holds source rows k (low lane) and k + 8 (high lane). Three
// in-lane byte interleaves of k with k + 4 transpose each lane's 8 x 16
// bytes (destination rows 2k and 2k + 1 in the lane's two halves); one
// cross-lane permute then joins the halves of both lanes into two whole
// 16-byte destination rows.
ZV_AVX2 inline void Tile16x16(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss) {
  W r[8];
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) r[k] = LoadTwo(s + k * ss, s + (k + 8) * ss);
#pragma GCC unroll 3
  for (ptrdiff_t stage = 0; stage < 3; ++stage) {
    W t[8];
#pragma GCC unroll 4
    for (ptrdiff_t k = 0; k < 4; ++k) {
      t[2 * k] = _mm256_unpacklo_epi8(r[k], r[k + 4]);
      t[2 * k + 1] = _mm256_unpackhi_epi8(r[k], r[k + 4]);
    }
#pragma GCC unroll 8
    for (ptrdiff_t k = 0; k < 8; ++k) r[k] = t[k];
  }
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) {
    const W rows = _mm256_permute4x64_epi64(r[k], 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 2 * k * ds), _mm256_castsi256_si128(rows));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + (2 * k + 1) * ds),
                     _mm256_extracti128_si256(rows, 1));
  }
}

// 32 bytes reversed: the bytes of each 16-byte lane by `reverse`, then the
// two lanes exchanged.
ZV_AVX2 inline void Mirror32(uint8_t *d, const uint8_t *s, W reverse) {
  const W v = _mm256_loadu_si256(reinterpret_cast<const W *>(s));
  _mm256_storeu_si256(reinterpret_cast<W *>(d),
                      _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), 0x4E));
}

}  // namespace

ZV_AVX2 void TransposeBytes256(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src,
                               ptrdiff_t srcStride, ptrdiff_t rows, ptrdiff_t cols) {
  // Blocks and pulled-back edge tiles as in the 128-bit walk.
  for (ptrdiff_t bi = 0; bi < rows; bi += kBlockRows) {
    const ptrdiff_t iEnd = bi + kBlockRows < rows ? bi + kBlockRows : rows;
    for (ptrdiff_t bj = 0; bj < cols; bj += kBlockCols) {
      const ptrdiff_t jEnd = bj + kBlockCols < cols ? bj + kBlockCols : cols;
      for (ptrdiff_t i = bi; i < iEnd; i += 16) {
        const ptrdiff_t ti = i < rows - 16 ? i : rows - 16;
        for (ptrdiff_t j = bj; j < jEnd; j += 16) {
          const ptrdiff_t tj = j < cols - 16 ? j : cols - 16;
          Tile16x16(dst + tj * dstStride + ti, dstStride, src + ti * srcStride + tj, srcStride);
        }
      }
    }
  }
}

ZV_AVX2 void MirrorBytes256(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src,
                            ptrdiff_t srcStride, ptrdiff_t rows, ptrdiff_t n) {
  const W reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14,
                                     13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (ptrdiff_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
    ptrdiff_t k = 0;
    for (; k + 64 <= n; k += 64) {
      Mirror32(dst + k, src + n - 32 - k, reverse);
      Mirror32(dst + k + 32, src + n - 64 - k, reverse);
    }
    // The rest: whole vectors, the last pulled back to end at the row's end.
    for (; k < n; k += 32) {
      const ptrdiff_t at = k < n - 32 ? k : n - 32;
      Mirror32(dst + at, src + n - 32 - at, reverse);
    }
  }
}

#undef ZV_AVX2

}  // namespace kern
}  // namespace zv
#endif  // ZV_ROTATION_AVX2
