// The luma kernels exist in a 128-bit and (on x86-64) a 256-bit version,
// and the exported functions reach only the one this processor picks. Both
// are checked here, directly, against the plain definition: the transpose
// with positive and negative strides on either side, the mirror at every
// row length around the vector widths.
#include <gtest/gtest.h>

#include <vector>

#include "frame_rotation/kernels.h"

#if ZV_ROTATION_SIMD
namespace {

using Transpose = void (*)(uint8_t *, ptrdiff_t, const uint8_t *, ptrdiff_t, ptrdiff_t, ptrdiff_t);
using Mirror = void (*)(uint8_t *, ptrdiff_t, const uint8_t *, ptrdiff_t, ptrdiff_t, ptrdiff_t);

struct Variants {
  std::vector<std::pair<const char *, Transpose>> transposes;
  std::vector<std::pair<const char *, Mirror>> mirrors;
  std::vector<ptrdiff_t> shortestMirror;
};

Variants Available() {
  Variants v;
  v.transposes.push_back({"TransposeBytes128", zv::kern::TransposeBytes128});
  v.mirrors.push_back({"MirrorBytes128", zv::kern::MirrorBytes128});
  v.shortestMirror.push_back(1);
#if ZV_ROTATION_AVX2
  if (zv::kern::HaveAvx2()) {
    v.transposes.push_back({"TransposeBytes256", zv::kern::TransposeBytes256});
    v.mirrors.push_back({"MirrorBytes256", zv::kern::MirrorBytes256});
    v.shortestMirror.push_back(32);
  }
#endif
  return v;
}

uint8_t Sample(ptrdiff_t i, ptrdiff_t j) { return static_cast<uint8_t>(i * 31 + j * 7 + (i ^ j)); }

TEST(RotationKernels, EveryTransposeVariantIsATranspose) {
  const ptrdiff_t sizes[] = {16, 17, 23, 31, 32, 33, 64, 65, 79, 130};
  for (const auto &t : Available().transposes) {
    for (ptrdiff_t rows : sizes) {
      for (ptrdiff_t cols : sizes) {
        for (int flip = 0; flip < 4; ++flip) {  // which strides are negated
          const ptrdiff_t ss = cols + 5, ds = rows + 3;
          std::vector<uint8_t> src(static_cast<size_t>(rows * ss));
          std::vector<uint8_t> dst(static_cast<size_t>(cols * ds), 0xEE);
          for (ptrdiff_t i = 0; i < rows; ++i)
            for (ptrdiff_t j = 0; j < cols; ++j) src[i * ss + j] = Sample(i, j);
          const bool negSrc = flip & 1, negDst = flip & 2;
          // Logical row i of the source is stored row (negSrc ? rows-1-i : i).
          const uint8_t *s = negSrc ? src.data() + (rows - 1) * ss : src.data();
          uint8_t *d = negDst ? dst.data() + (cols - 1) * ds : dst.data();
          t.second(d, negDst ? -ds : ds, s, negSrc ? -ss : ss, rows, cols);
          int bad = 0;
          for (ptrdiff_t i = 0; i < rows && bad == 0; ++i) {
            for (ptrdiff_t j = 0; j < cols; ++j) {
              const ptrdiff_t si = negSrc ? rows - 1 - i : i, dj = negDst ? cols - 1 - j : j;
              if (dst[dj * ds + i] != Sample(si, j)) {
                ADD_FAILURE() << t.first << " " << rows << "x" << cols << " flip " << flip << " at "
                              << i << "," << j;
                ++bad;
                break;
              }
            }
          }
          for (ptrdiff_t j = 0; j < cols && bad == 0; ++j) {
            for (ptrdiff_t k = rows; k < ds; ++k) {
              if (dst[j * ds + k] != 0xEE) {
                ADD_FAILURE() << t.first << " wrote a gap byte, " << rows << "x" << cols;
                ++bad;
                break;
              }
            }
          }
        }
      }
    }
  }
}

TEST(RotationKernels, EveryMirrorVariantReversesExactlyTheRow) {
  const Variants v = Available();
  for (size_t k = 0; k < v.mirrors.size(); ++k) {
    const auto &m = v.mirrors[k];
    for (ptrdiff_t n = v.shortestMirror[k]; n <= 100; ++n) {
      // Three rows, the destination walked upwards with a gap of 16 bytes
      // behind each row that must stay untouched.
      constexpr ptrdiff_t kRows = 3;
      const ptrdiff_t ss = n + 1, ds = n + 16;
      std::vector<uint8_t> src(static_cast<size_t>(kRows * ss)),
          dst(static_cast<size_t>(kRows * ds), 0xEE);
      for (size_t k = 0; k < src.size(); ++k) src[k] = static_cast<uint8_t>(k * 13 + 1);
      m.second(dst.data() + (kRows - 1) * ds, -ds, src.data(), ss, kRows, n);
      for (ptrdiff_t r = 0; r < kRows; ++r) {
        const uint8_t *d = dst.data() + (kRows - 1 - r) * ds;
        for (ptrdiff_t k = 0; k < n; ++k) {
          ASSERT_EQ(d[k], src[r * ss + n - 1 - k]) << m.first << " " << n;
        }
        for (ptrdiff_t k = n; k < ds; ++k) ASSERT_EQ(d[k], 0xEE) << m.first << " " << n;
      }
    }
  }
}

}  // namespace
#endif
