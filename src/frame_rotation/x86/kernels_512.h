// The avx512 level's kernels (the kernel set Avx512 of fast_paths.h), for
// every file built with -mavx512f -mavx512bw: the byte, pair and planar
// transposes on 512-bit registers, and the row kernels on 512-bit vectors
// for planes that fit L1. Planes of fewer rows than their tiles, and row
// kernels on larger planes (which run at the copy's speed at any width:
// see docs/rotation.md), from the avx2 kernels.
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

#include <type_traits>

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

// The rows left after the whole tiles of a plane, where they are at most
// a quarter of a tile, raised to `least` (the narrower kernels' smallest
// plane, so those rows overlap the tiles above and rewrite their bytes):
// they take avx2's narrower tiles instead of one more whole tile pulled
// back over rows already written, which cost a third more work on a
// 176x144 frame's planes. Longer rests keep the whole tile: half a tile's
// rows in avx2's tiles measured slower. 0 where one whole tile serves them.
ZV_INLINE ptrdiff_t TailRows(ptrdiff_t rows, ptrdiff_t tile, ptrdiff_t least) {
  const ptrdiff_t tail = rows % tile;
  if (rows < tile || tail == 0 || tail > tile / 4) return 0;
  return tail < least ? least : tail;
}

// The pair byte exchange in every lane.
inline Z SwapPairBytes512() {
  return _mm512_broadcast_i32x4(_mm256_castsi256_si128(SwapPairBytes()));
}

// Row kernels on 64-byte vectors for planes whose source and destination
// fit L1 together (kL1Plane bytes of both); larger planes run at the
// copy's speed whatever the width (the caches bind them) and take avx2's
// kernels, whose plain copy of one block is glibc's memcpy or rep movsb.
// The mirrors keep 64-byte vectors up to kL1Mirror: a 176x144 luma plane
// (50 KiB in and out) reversed in them measured faster than in avx2's,
// where its copy was slower than memcpy.
constexpr ptrdiff_t kL1Plane = 48 * 1024, kL1Mirror = 64 * 1024;

// The low `n` bytes of a 64-byte vector, 1 <= n <= 64.
ZV_INLINE __mmask64 LowBytes(ptrdiff_t n) { return ~0ull >> (64 - n); }

// In-lane byte orders for vpshufb, in all four lanes.
inline Z InLanes512(W order) { return _mm512_broadcast_i32x4(_mm256_castsi256_si128(order)); }

// The four 16-byte lanes in reverse order.
ZV_INLINE Z ReverseLanes(Z v) { return _mm512_shuffle_i64x2(v, v, 0x1B); }

// step(k) for k = 0, 64, ... over 64 <= n elements, the last step pulled
// back to end at n (it may overlap the one before): no loop for n <= 128.
template <typename Step>
ZV_INLINE void ShortSteps64(ptrdiff_t n, Step step) {
  for (ptrdiff_t k = 0; k < n - 64; k += 64) step(k);
  step(n - 64);
}

// Rows of n bytes, each op(v) of the source's 64-byte vectors at the same
// offsets. Rows of at least one vector take Chunks (kernels_128.h): one
// unaligned vector first, the rest stored on whole destination lines (a
// store that splits lines costs two), the last pulled back to end at the
// row's end. A shorter row is one masked load and store, so no byte
// outside it is read or written. kGrain: the element size.
template <ptrdiff_t kGrain, typename Op>
ZV_INLINE void ForwardRows64(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t n, Op op) {
  if (n < 64) {
    const __mmask64 m = LowBytes(n);
    for (ptrdiff_t r = 0; r < rows; ++r) {
      _mm512_mask_storeu_epi8(dst + r * ds, m, op(_mm512_maskz_loadu_epi8(m, src + r * ss)));
    }
    return;
  }
  for (ptrdiff_t r = 0; r < rows; ++r) {
    uint8_t *const d = dst + r * ds;
    const uint8_t *const s = src + r * ss;
    Chunks<64, 2>(n, AlignedStart<64, 1, kGrain>(d), [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
      _mm512_storeu_si512(d + k, op(_mm512_loadu_si512(s + k)));
    });
  }
}

// A 64-byte vector reversed. Bytes: reversed in each lane, then the lanes
// (two permutes). Pairs: one permute of the 32 words.
struct ReverseBytes64 {
  Z order = InLanes512(ReverseBytesInLanes());
  ZV_INLINE Z operator()(Z v) const { return ReverseLanes(_mm512_shuffle_epi8(v, order)); }
};
struct ReversePairs64 {
  Z order = _mm512_set_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                             20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  ZV_INLINE Z operator()(Z v) const { return _mm512_permutexvar_epi16(order, v); }
};
template <ptrdiff_t kGrain>
using Reverse64 = typename std::conditional<kGrain == 1, ReverseBytes64, ReversePairs64>::type;

// Rows of n >= 64 bytes reversed: destination vector k is the source
// vector ending n - k bytes into the row, reversed by `rev`; Chunks as
// above.
template <typename Rev>
ZV_INLINE Z Mirror64(const uint8_t *s, ptrdiff_t n, ptrdiff_t k, Rev rev) {
  return rev(_mm512_loadu_si512(s + n - 64 - k));
}
template <ptrdiff_t kGrain>
ZV_INLINE void MirrorRows64(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                            ptrdiff_t rows, ptrdiff_t n) {
  const Reverse64<kGrain> rev;
  for (ptrdiff_t r = 0; r < rows; ++r) {
    uint8_t *const d = dst + r * ds;
    const uint8_t *const s = src + r * ss;
    Chunks<64, 2>(n, AlignedStart<64, 1, kGrain>(d), [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
      _mm512_storeu_si512(d + k, Mirror64(s, n, k, rev));
    });
  }
}

// 64 Cr and 64 Cb samples into 64 pairs (128 bytes). The in-lane byte
// interleave takes quadwords 2L and 2L + 1 of each lane L, so the
// quadwords are first put in the order 0 4 1 5 2 6 3 7.
ZV_INLINE Z QuadwordsForPairs(Z v) {
  return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 4, 1, 5, 2, 6, 3, 7), v);
}
ZV_INLINE void Interleave128(uint8_t *d, const uint8_t *v, const uint8_t *u) {
  const Z a = QuadwordsForPairs(_mm512_loadu_si512(v));
  const Z b = QuadwordsForPairs(_mm512_loadu_si512(u));
  _mm512_storeu_si512(d, _mm512_unpacklo_epi8(a, b));
  _mm512_storeu_si512(d + 64, _mm512_unpackhi_epi8(a, b));
}

// Cr and Cb rows of n samples into rows of n pairs: Chunks of 64 samples
// where a row has them, else the samples masked.
ZV_INLINE void InterleaveRows64(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                                const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
  for (ptrdiff_t r = 0; r < rows; ++r) {
    uint8_t *const d = dst + r * ds;
    const uint8_t *const v = cr + r * crs;
    const uint8_t *const u = cb + r * cbs;
    if (n >= 64) {
      Chunks<64, 2>(n, AlignedStart<64, 2>(d),
                    [=](ptrdiff_t k) ZV_INLINE_LAMBDA { Interleave128(d + 2 * k, v + k, u + k); });
      continue;
    }
    const __mmask64 m = LowBytes(n);
    const Z a = QuadwordsForPairs(_mm512_maskz_loadu_epi8(m, v));
    const Z b = QuadwordsForPairs(_mm512_maskz_loadu_epi8(m, u));
    if (n >= 32) {
      _mm512_storeu_si512(d, _mm512_unpacklo_epi8(a, b));
      if (n > 32) _mm512_mask_storeu_epi8(d + 64, LowBytes(2 * n - 64), _mm512_unpackhi_epi8(a, b));
    } else {
      _mm512_mask_storeu_epi8(d, LowBytes(2 * n), _mm512_unpacklo_epi8(a, b));
    }
  }
}

// Cr and Cb rows of n >= 64 samples into rows of n pairs, the samples
// taken from the row's end: each 64 of a plane reversed before the
// interleave. The lane reversal and the quadword order of
// QuadwordsForPairs are one permute.
struct MirrorForPairs {
  Z order = InLanes512(ReverseBytesInLanes());
  Z quads = _mm512_setr_epi64(6, 2, 7, 3, 4, 0, 5, 1);
  ZV_INLINE Z operator()(Z v) const {
    return _mm512_permutexvar_epi64(quads, _mm512_shuffle_epi8(v, order));
  }
};
ZV_INLINE void MirrorInterleaveRows64(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                                      const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows,
                                      ptrdiff_t n) {
  const MirrorForPairs rev;
  for (ptrdiff_t r = 0; r < rows; ++r) {
    uint8_t *const d = dst + r * ds;
    const uint8_t *const v = cr + r * crs;
    const uint8_t *const u = cb + r * cbs;
    Chunks<64, 2>(n, AlignedStart<64, 2>(d), [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
      const Z a = Mirror64(v, n, k, rev);
      const Z b = Mirror64(u, n, k, rev);
      _mm512_storeu_si512(d + 2 * k, _mm512_unpacklo_epi8(a, b));
      _mm512_storeu_si512(d + 2 * k + 64, _mm512_unpackhi_epi8(a, b));
    });
  }
}

struct Avx512 : Avx2 {
  // One block of 64 to kShortBlock bytes (a small frame's plane with no gap
  // between its rows) is turned inline, with no loop up to 128 bytes; every
  // other call goes out of line, where planes larger than L1 take avx2's
  // kernels. The short path then needs no saved registers and no stack
  // frame.
  static void CopyRows(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss, ptrdiff_t rows,
                       ptrdiff_t n) {
    if (rows == 1 && n >= 64 && n <= kShortBlock) {
      ShortSteps64(n, [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
        _mm512_storeu_si512(dst + k, _mm512_loadu_si512(src + k));
      });
      return;
    }
    CopyOutOfLine(dst, ds, src, ss, rows, n);
  }

  static void SwapPairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                        ptrdiff_t rows, ptrdiff_t pairs) {
    const ptrdiff_t n = 2 * pairs;
    if (rows == 1 && n >= 64 && n <= kShortBlock) {
      const Z order = InLanes512(SwapPairBytes());
      ShortSteps64(n, [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
        _mm512_storeu_si512(dst + k, _mm512_shuffle_epi8(_mm512_loadu_si512(src + k), order));
      });
      return;
    }
    SwapOutOfLine(dst, ds, src, ss, rows, pairs);
  }

  static void MirrorBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                          ptrdiff_t rows, ptrdiff_t n) {
    if (rows == 1 && n >= 64 && n <= kShortBlock) {
      const ReverseBytes64 rev;
      ShortSteps64(n, [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
        _mm512_storeu_si512(dst + k, Mirror64(src, n, k, rev));
      });
      return;
    }
    MirrorOutOfLine<1>(dst, ds, src, ss, rows, n);
  }

  static void MirrorPairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                          ptrdiff_t rows, ptrdiff_t pairs) {
    const ptrdiff_t n = 2 * pairs;
    if (rows == 1 && n >= 64 && n <= kShortBlock) {
      const ReversePairs64 rev;
      ShortSteps64(n, [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
        _mm512_storeu_si512(dst + k, Mirror64(src, n, k, rev));
      });
      return;
    }
    MirrorOutOfLine<2>(dst, ds, src, ss, rows, n);
  }

  static void Interleave(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                         const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
    if (rows == 1 && n >= 64 && 2 * n <= kShortBlock) {
      ShortSteps64(
          n, [=](ptrdiff_t k) ZV_INLINE_LAMBDA { Interleave128(dst + 2 * k, cr + k, cb + k); });
      return;
    }
    InterleaveOutOfLine(dst, ds, cr, crs, cb, cbs, rows, n);
  }

  static void MirrorInterleave(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                               const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
    if (n < 64 || 4 * rows * n > kL1Mirror) {
      Avx2::MirrorInterleave(dst, ds, cr, crs, cb, cbs, rows, n);
      return;
    }
    MirrorInterleaveRows64(dst, ds, cr, crs, cb, cbs, rows, n);
  }

  static void TransposeBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    if (rows < 64) {
      Avx2::TransposeBytes(dst, ds, src, ss, rows, cols);
      return;
    }
    const ptrdiff_t tail = TailRows(rows, 64, Avx2::kByteTile);
    const ptrdiff_t main = tail == 0 ? rows : rows - rows % 64;
    WalkTiles<64, 16>(main, cols, kBlockBytes, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
      FetchAhead<64, 16>(src + i * ss + j, ss, i, j, main, cols, kBlockBytes, 1);
      Tile64x16(dst + j * ds + i, ds, src + i * ss + j, ss);
    });
    if (tail != 0) {
      const ptrdiff_t i = rows - tail;
      Avx2::TransposeBytes(dst + i, ds, src + i * ss, ss, tail, cols);
    }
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
    const ptrdiff_t tail = TailRows(rows, 32, Avx2::kPlanarTile);
    const ptrdiff_t main = tail == 0 ? rows : rows - rows % 32;
    WalkTiles<32, 16>(main, cols, kBlockBytes / 2, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
      const uint8_t *v = cr + i * crs + j, *u = cb + i * cbs + j;
      FetchAhead<32, 16>(v, crs, i, j, main, cols, kBlockBytes / 2, 1);
      FetchAhead<32, 16>(u, cbs, i, j, main, cols, kBlockBytes / 2, 1);
      PlanarTile32x16(dst + j * ds + 2 * i, ds, v, crs, u, cbs);
    });
    if (tail != 0) {
      const ptrdiff_t i = rows - tail;
      Avx2::TransposePlanar(dst + 2 * i, ds, cr + i * crs, crs, cb + i * cbs, cbs, tail, cols);
    }
  }

 private:
  static __attribute__((noinline)) void CopyOutOfLine(uint8_t *dst, ptrdiff_t ds,
                                                      const uint8_t *src, ptrdiff_t ss,
                                                      ptrdiff_t rows, ptrdiff_t n) {
    if (2 * rows * n > kL1Plane) {
      Avx2::CopyRows(dst, ds, src, ss, rows, n);
      return;
    }
    ForwardRows64<1>(dst, ds, src, ss, rows, n, [](Z v) ZV_INLINE_LAMBDA { return v; });
  }

  static __attribute__((noinline)) void SwapOutOfLine(uint8_t *dst, ptrdiff_t ds,
                                                      const uint8_t *src, ptrdiff_t ss,
                                                      ptrdiff_t rows, ptrdiff_t pairs) {
    if (4 * rows * pairs > kL1Plane) {
      Avx2::SwapPairs(dst, ds, src, ss, rows, pairs);
      return;
    }
    const Z order = InLanes512(SwapPairBytes());
    ForwardRows64<2>(dst, ds, src, ss, rows, 2 * pairs,
                     [=](Z v) ZV_INLINE_LAMBDA { return _mm512_shuffle_epi8(v, order); });
  }

  // Rows of n bytes (kGrain-byte elements) mirrored; rows shorter than one
  // vector take avx2's kernels too.
  template <ptrdiff_t kGrain>
  static __attribute__((noinline)) void MirrorOutOfLine(uint8_t *dst, ptrdiff_t ds,
                                                        const uint8_t *src, ptrdiff_t ss,
                                                        ptrdiff_t rows, ptrdiff_t n) {
    if (n < 64 || 2 * rows * n > kL1Mirror) {
      if (kGrain == 1) {
        Avx2::MirrorBytes(dst, ds, src, ss, rows, n);
      } else {
        Avx2::MirrorPairs(dst, ds, src, ss, rows, n / 2);
      }
      return;
    }
    MirrorRows64<kGrain>(dst, ds, src, ss, rows, n);
  }

  static __attribute__((noinline)) void InterleaveOutOfLine(uint8_t *dst, ptrdiff_t ds,
                                                            const uint8_t *cr, ptrdiff_t crs,
                                                            const uint8_t *cb, ptrdiff_t cbs,
                                                            ptrdiff_t rows, ptrdiff_t n) {
    if (4 * rows * n > kL1Plane) {
      Avx2::Interleave(dst, ds, cr, crs, cb, cbs, rows, n);
      return;
    }
    InterleaveRows64(dst, ds, cr, crs, cb, cbs, rows, n);
  }

  // The pair transpose in 32 x 8 tiles, each pair's two bytes exchanged on
  // loading where kSwap.
  template <bool kSwap>
  static void PairsAs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss, ptrdiff_t rows,
                      ptrdiff_t cols) {
    if (rows < 32) {
      TransposePairsAs<kSwap>(dst, ds, src, ss, rows, cols);  // avx2's
      return;
    }
    const ptrdiff_t tail = TailRows(rows, 32, Avx2::kPairTile);
    const ptrdiff_t main = tail == 0 ? rows : rows - rows % 32;
    const Z order = SwapPairBytes512();
    WalkTiles<32, 8>(main, cols, kBlockBytes / 2, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
      const uint8_t *s = src + i * ss + 2 * j;
      FetchAhead<32, 8>(s, ss, i, j, main, cols, kBlockBytes / 2, 2);
      PairTile32x8(dst + j * ds + 2 * i, ds, [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
        const Z v = LoadQuarters(s + k * ss, 8 * ss);
        return kSwap ? _mm512_shuffle_epi8(v, order) : v;
      });
    });
    if (tail != 0) {
      const ptrdiff_t i = rows - tail;
      TransposePairsAs<kSwap>(dst + 2 * i, ds, src + i * ss, ss, tail, cols);
    }
  }
};

}  // namespace
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_X86_KERNELS_512_H
