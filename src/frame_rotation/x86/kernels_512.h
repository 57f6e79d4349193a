// The avx512 level's kernels (the kernel set Avx512 of fast_paths.h), for
// every file built with -mavx512f -mavx512bw: the byte, pair and planar
// transposes on 512-bit registers. Everything else, and planes of fewer
// rows than their tiles, from the avx2 kernels, whose row kernels already
// run at the copy's speed (wider stores gain nothing there: see
// docs/rotation.md).
//
// Each tile loads 16 bytes of four rows into the four lanes of a register,
// so that after the in-lane transpose every register is one whole 64-byte
// destination row, written by one store: the destination lines are never
// written in parts. A 512-bit in-lane interleave costs what a 256-bit one
// does where AVX-512 runs at full width, so four lanes are transposed for
// the price of two.
//
// Unnamed namespace: see fast_paths.h.
#ifndef ZV_SRC_FRAME_ROTATION_X86_KERNELS_512_H
#define ZV_SRC_FRAME_ROTATION_X86_KERNELS_512_H

#if !defined(__AVX512F__) || !defined(__AVX512BW__)
#error "kernels_512.h needs -mavx512f -mavx512bw"
#endif

// GCC 12 builds most 512-bit intrinsics on a self-initialised "undefined"
// source, which -Wmaybe-uninitialized reports at the intrinsics' own lines
// once they are inlined. The warning is silenced for those lines only: this
// is their first inclusion in every file that builds these kernels.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "frame_rotation/x86/kernels_256.h"

namespace zv {
namespace rot {
namespace {

using Z = __m512i;

ZV_INLINE V Load16(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const V *>(p)); }

// 16 bytes of each of four rows, `step` apart, one a lane: rows p,
// p + step, p + 2 step, p + 3 step.
ZV_INLINE Z LoadQuarters(const uint8_t *p, ptrdiff_t step) {
  Z v = _mm512_castsi128_si512(Load16(p));
  v = _mm512_inserti32x4(v, Load16(p + step), 1);
  v = _mm512_inserti32x4(v, Load16(p + 2 * step), 2);
  return _mm512_inserti32x4(v, Load16(p + 3 * step), 3);
}

// Four stages of the perfect-shuffle network within each 128-bit lane,
// register k with k + 8 into 2k and 2k + 1 (bytes), or three on registers
// k and k + 4 (pairs): each lane's 16 x 16 bytes or 8 x 8 pairs transposed,
// register m holding column m of the lane's rows.
template <typename Lanes, int kRegs>
ZV_INLINE void InLaneTranspose(Z r[kRegs]) {
  constexpr int kHalf = kRegs / 2;
  constexpr int kStages = kRegs == 16 ? 4 : 3;
#pragma GCC unroll 4
  for (int stage = 0; stage < kStages; ++stage) {
    Z t[kRegs];
#pragma GCC unroll 8
    for (int k = 0; k < kHalf; ++k) {
      t[2 * k] = Lanes::Lo(r[k], r[k + kHalf]);
      t[2 * k + 1] = Lanes::Hi(r[k], r[k + kHalf]);
    }
#pragma GCC unroll 16
    for (int k = 0; k < kRegs; ++k) r[k] = t[k];
  }
}

struct ByteLanes512 {
  static ZV_INLINE Z Lo(Z a, Z b) { return _mm512_unpacklo_epi8(a, b); }
  static ZV_INLINE Z Hi(Z a, Z b) { return _mm512_unpackhi_epi8(a, b); }
};
struct PairLanes512 {
  static ZV_INLINE Z Lo(Z a, Z b) { return _mm512_unpacklo_epi16(a, b); }
  static ZV_INLINE Z Hi(Z a, Z b) { return _mm512_unpackhi_epi16(a, b); }
};

ZV_INLINE void Store64(uint8_t *p, Z v) { _mm512_storeu_si512(p, v); }

// 64 source rows x 16 columns into 16 destination rows of 64 bytes.
// Register k holds source rows k, k + 16, k + 32 and k + 48; four in-lane
// byte interleave stages transpose each lane's 16 x 16 bytes, so register m
// is destination row m.
ZV_INLINE void Tile64x16(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss) {
  Z r[16];
#pragma GCC unroll 16
  for (ptrdiff_t k = 0; k < 16; ++k) r[k] = LoadQuarters(s + k * ss, 16 * ss);
  InLaneTranspose<ByteLanes512, 16>(r);
#pragma GCC unroll 16
  for (ptrdiff_t m = 0; m < 16; ++m) Store64(d + m * ds, r[m]);
}

// 32 source rows x 8 pairs into 8 destination rows of 32 pairs. load(k)
// gives source rows k, k + 8, k + 16 and k + 24; three in-lane 16-bit
// interleave stages make register m destination row m.
template <typename Load>
ZV_INLINE void PairTile32x8(uint8_t *d, ptrdiff_t ds, Load load) {
  Z r[8];
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) r[k] = load(k);
  InLaneTranspose<PairLanes512, 8>(r);
#pragma GCC unroll 8
  for (ptrdiff_t m = 0; m < 8; ++m) Store64(d + m * ds, r[m]);
}

// 32 source rows x 16 columns of both planes into 16 destination rows of 32
// pairs: the byte interleave of Cr with Cb gives columns 0-7 (lo) and 8-15
// (hi) of rows k, k + 8, k + 16 and k + 24 as pairs, then the pair
// transpose of each.
ZV_INLINE void PlanarTile32x16(uint8_t *d, ptrdiff_t ds, const uint8_t *v, ptrdiff_t crs,
                               const uint8_t *u, ptrdiff_t cbs) {
  Z a[8], b[8];
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) {
    const Z r = LoadQuarters(v + k * crs, 8 * crs);
    const Z c = LoadQuarters(u + k * cbs, 8 * cbs);
    a[k] = _mm512_unpacklo_epi8(r, c);
    b[k] = _mm512_unpackhi_epi8(r, c);
  }
  InLaneTranspose<PairLanes512, 8>(a);
#pragma GCC unroll 8
  for (ptrdiff_t m = 0; m < 8; ++m) Store64(d + m * ds, a[m]);
  InLaneTranspose<PairLanes512, 8>(b);
#pragma GCC unroll 8
  for (ptrdiff_t m = 0; m < 8; ++m) Store64(d + (m + 8) * ds, b[m]);
}

// The pair byte exchange in every lane.
inline Z SwapPairBytes512() {
  return _mm512_broadcast_i32x4(_mm256_castsi256_si128(SwapPairBytes()));
}

struct Avx512 : Avx2 {
  static void TransposeBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    if (rows < 64) {
      Avx2::TransposeBytes(dst, ds, src, ss, rows, cols);
      return;
    }
    WalkTiles<64, 16>(rows, cols, kBlockBytes, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
      FetchAhead<64, 16>(src + i * ss + j, ss, i, j, rows, cols, kBlockBytes, 1);
      Tile64x16(dst + j * ds + i, ds, src + i * ss + j, ss);
    });
  }

  static void TransposePairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    PairsAs<false>(dst, ds, src, ss, rows, cols);
  }

  static void TransposePairsSwapped(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                    ptrdiff_t rows, ptrdiff_t cols) {
    PairsAs<true>(dst, ds, src, ss, rows, cols);
  }

  static void TransposePlanar(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                              const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t cols) {
    if (rows < 32 || cols < 16) {
      Avx2::TransposePlanar(dst, ds, cr, crs, cb, cbs, rows, cols);
      return;
    }
    WalkTiles<32, 16>(rows, cols, kBlockBytes / 2, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
      const uint8_t *v = cr + i * crs + j, *u = cb + i * cbs + j;
      FetchAhead<32, 16>(v, crs, i, j, rows, cols, kBlockBytes / 2, 1);
      FetchAhead<32, 16>(u, cbs, i, j, rows, cols, kBlockBytes / 2, 1);
      PlanarTile32x16(dst + j * ds + 2 * i, ds, v, crs, u, cbs);
    });
  }

 private:
  // The pair transpose in 32 x 8 tiles, each pair's two bytes exchanged on
  // loading where kSwap.
  template <bool kSwap>
  static void PairsAs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss, ptrdiff_t rows,
                      ptrdiff_t cols) {
    if (rows < 32) {
      TransposePairsAs<kSwap>(dst, ds, src, ss, rows, cols);  // avx2's
      return;
    }
    const Z order = SwapPairBytes512();
    WalkTiles<32, 8>(rows, cols, kBlockBytes / 2, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
      const uint8_t *s = src + i * ss + 2 * j;
      FetchAhead<32, 8>(s, ss, i, j, rows, cols, kBlockBytes / 2, 2);
      PairTile32x8(dst + j * ds + 2 * i, ds, [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
        const Z v = LoadQuarters(s + k * ss, 8 * ss);
        return kSwap ? _mm512_shuffle_epi8(v, order) : v;
      });
    });
  }
};

}  // namespace
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_X86_KERNELS_512_H
