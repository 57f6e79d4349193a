// Level avx2: built with -mavx2 (this file only); runs where the processor
// reports AVX2. 256-bit luma transpose and mirror; the rest from the
// 128-bit kernels.
#if defined(__x86_64__)
#include <immintrin.h>

#include "frame_rotation/dispatch.h"
#include "frame_rotation/fast_paths.h"
#include "frame_rotation/kernels_128.h"

namespace zv {
namespace rot {
namespace {

using W = __m256i;

inline W LoadTwo(const uint8_t *lo, const uint8_t *hi) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(lo))),
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(hi)), 1);
}

// Register k holds source rows k (low lane) and k + 8 (high lane). Three
// in-lane byte interleaves of k with k + 4 transpose each lane's 8 x 16
// bytes (destination rows 2k and 2k + 1 in the lane's two halves); one
// cross-lane permute then joins the halves of both lanes into two whole
// 16-byte destination rows.
inline void Tile16x16(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss) {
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
inline void Mirror32(uint8_t *d, const uint8_t *s, W reverse) {
  const W v = _mm256_loadu_si256(reinterpret_cast<const W *>(s));
  _mm256_storeu_si256(reinterpret_cast<W *>(d),
                      _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), 0x4E));
}

struct Avx2 : Vec128 {
  static void TransposeBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    WalkTiles<16, 16>(rows, cols, kBlockBytes, [&](ptrdiff_t i, ptrdiff_t j) {
      Tile16x16(dst + j * ds + i, ds, src + i * ss + j, ss);
    });
  }

  static void MirrorBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                          ptrdiff_t rows, ptrdiff_t n) {
    if (n < 32) {
      Vec128::MirrorBytes(dst, ds, src, ss, rows, n);
      return;
    }
    const W reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14,
                                       13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    for (ptrdiff_t r = 0; r < rows; ++r, dst += ds, src += ss) {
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
};

}  // namespace

const Table kTableAvx2 = MakeTable<Avx2>(Level::kAvx2);

}  // namespace rot
}  // namespace zv
#endif
