// The avx2 level's kernels (the kernel set Avx2 of fast_paths.h), for every
// file built with -mavx2: isa_avx2.cpp and any level above it that falls
// back to them. 256-bit transposes (luma, pairs, planar chroma) and row
// kernels; rows shorter than one 256-bit vector, planes smaller than a
// tile, and the rest, from the 128-bit kernels with SSSE3's byte orders.
//
// Unnamed namespace: see fast_paths.h.
#ifndef ZV_SRC_FRAME_ROTATION_X86_KERNELS_256_H
#define ZV_SRC_FRAME_ROTATION_X86_KERNELS_256_H

#if !defined(__AVX2__)
#error "kernels_256.h needs -mavx2"
#endif

#include <immintrin.h>

#include "frame_rotation/x86/kernels_128.h"
#include "frame_rotation/x86/order_ssse3.h"

namespace zv {
namespace rot {
namespace {

using W = __m256i;

ZV_INLINE W LoadTwo(const uint8_t *lo, const uint8_t *hi) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(lo))),
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(hi)), 1);
}

struct ByteLanes256 {
  static W Lo(W a, W b) { return _mm256_unpacklo_epi8(a, b); }
  static W Hi(W a, W b) { return _mm256_unpackhi_epi8(a, b); }
};
struct PairLanes256 {
  static W Lo(W a, W b) { return _mm256_unpacklo_epi16(a, b); }
  static W Hi(W a, W b) { return _mm256_unpackhi_epi16(a, b); }
};

// Three stages of the perfect-shuffle network within each 128-bit lane:
// register k and k + 4 interleaved into 2k and 2k + 1.
template <typename Lanes>
ZV_INLINE void InLaneShuffle(W r[8]) {
#pragma GCC unroll 3
  for (ptrdiff_t stage = 0; stage < 3; ++stage) {
    W t[8];
#pragma GCC unroll 4
    for (ptrdiff_t k = 0; k < 4; ++k) {
      t[2 * k] = Lanes::Lo(r[k], r[k + 4]);
      t[2 * k + 1] = Lanes::Hi(r[k], r[k + 4]);
    }
#pragma GCC unroll 8
    for (ptrdiff_t k = 0; k < 8; ++k) r[k] = t[k];
  }
}

// Register k holds source rows k (low lane) and k + 8 (high lane). Three
// in-lane byte interleaves of k with k + 4 transpose each lane's 8 x 16
// bytes (destination rows 2k and 2k + 1 in the lane's two halves); one
// cross-lane permute then joins the halves of both lanes into two whole
// 16-byte destination rows.
ZV_INLINE void Tile16x16(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss) {
  W r[8];
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) r[k] = LoadTwo(s + k * ss, s + (k + 8) * ss);
  InLaneShuffle<ByteLanes256>(r);
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) {
    const W rows = _mm256_permute4x64_epi64(r[k], 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 2 * k * ds), _mm256_castsi256_si128(rows));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + (2 * k + 1) * ds),
                     _mm256_extracti128_si256(rows, 1));
  }
}

// 32 source rows x 16 columns into 16 destination rows of 32 bytes. Two
// groups of 8 registers: register k of group g holds source rows 8g + k
// (low lane) and 8g + k + 16 (high lane). Three in-lane byte interleave
// stages turn each group into half rows (in each lane, destination rows
// 2k and 2k + 1 from the group's 8 source rows), and one 64-bit interleave
// of the two groups joins the halves into whole destination rows, lane 0
// holding bytes 0 to 15 and lane 1 bytes 16 to 31. Against the 16 x 16
// tile this saves the cross-lane permute and the half-vector stores.
ZV_INLINE void Tile32x16(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss) {
  W a[8], b[8];
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) a[k] = LoadTwo(s + k * ss, s + (k + 16) * ss);
  InLaneShuffle<ByteLanes256>(a);
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) b[k] = LoadTwo(s + (k + 8) * ss, s + (k + 24) * ss);
  InLaneShuffle<ByteLanes256>(b);
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) {
    _mm256_storeu_si256(reinterpret_cast<W *>(d + 2 * k * ds), _mm256_unpacklo_epi64(a[k], b[k]));
    _mm256_storeu_si256(reinterpret_cast<W *>(d + (2 * k + 1) * ds),
                        _mm256_unpackhi_epi64(a[k], b[k]));
  }
}

ZV_INLINE W Load32(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const W *>(p)); }
ZV_INLINE void Store32(uint8_t *p, W v) { _mm256_storeu_si256(reinterpret_cast<W *>(p), v); }

// In-lane byte orders for vpshufb: each 16-byte lane reversed, its pairs
// reversed, its pairs' bytes exchanged.
inline W ReverseBytesInLanes() {
  return _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                          10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}
inline W ReversePairsInLanes() {
  return _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13, 10,
                          11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
}
inline W SwapPairBytes() {
  return _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7,
                          6, 9, 8, 11, 10, 13, 12, 15, 14);
}

// 32 source bytes, in-lane shuffled by `order`, then the two lanes
// exchanged: with the in-lane reversals, the whole vector reversed.
ZV_INLINE W Reverse32(W v, W order) {
  return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, order), 0x4E);
}

// 32 Cr and 32 Cb samples into 32 pairs (64 bytes). The interleave works
// within lanes, so the 8-byte quarters are first put in the order 0 2 1 3;
// kQuarters may fold a reversal of the quarters into the same permute.
template <int kQuarters>
ZV_INLINE void Interleave64(uint8_t *d, W v, W u) {
  v = _mm256_permute4x64_epi64(v, kQuarters);
  u = _mm256_permute4x64_epi64(u, kQuarters);
  Store32(d, _mm256_unpacklo_epi8(v, u));
  Store32(d + 32, _mm256_unpackhi_epi8(v, u));
}
constexpr int kQuarters0213 = 0xD8;
// Lanes exchanged, then 0 2 1 3: quarters 2 0 3 1.
constexpr int kQuarters2031 = 0x72;

// The largest block (bytes written) that the row kernels take inline in
// ShortSteps.
constexpr ptrdiff_t kShortBlock = 1024;

// step(k) for k = 0, 32, ... over n >= 32 elements, two steps an iteration,
// the last two pulled back to end at n (they may overlap the ones before).
// No aligned head: on blocks this short it cost more than the split stores
// it saves.
template <typename Step>
ZV_INLINE void ShortSteps(ptrdiff_t n, Step step) {
  if (n <= 64) {
    step(0);
    step(n - 32);
    return;
  }
  for (ptrdiff_t k = 0; k < n - 64; k += 64) {
    step(k);
    step(k + 32);
  }
  step(n - 64);
  step(n - 32);
}

// A row kernel on 32-byte steps where the row has at least 32 bytes; shorter
// rows take the 128-bit kernel `narrow`. value(s, k) is the vector for
// destination bytes k to k + 31 of the row whose source is s; kUnroll steps
// an iteration, chosen per kernel: with two, the pair swap ran slower on
// frames beyond the caches; with four, the mirrors ran slower on frames in
// L2 (docs/rotation-results.md).
template <ptrdiff_t kGrain, int kUnroll, typename Value, typename Narrow>
ZV_INLINE void Rows32(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss, ptrdiff_t rows,
                      ptrdiff_t n, Value value, Narrow narrow) {
  if (n < 32) {
    narrow();
    return;
  }
  for (ptrdiff_t r = 0; r < rows; ++r) {
    uint8_t *const d = dst + r * ds;
    const uint8_t *const s = src + r * ss;
    Chunks<32, kUnroll>(n, AlignedStart<32, 1, kGrain>(d),
                        [=](ptrdiff_t k) ZV_INLINE_LAMBDA { Store32(d + k, value(s, k)); });
  }
}

// 16 source rows x 8 pairs into 8 destination rows of 16 pairs. load(k)
// gives source rows k (low lane) and k + 8 (high lane) as pairs; three
// in-lane 16-bit interleave stages transpose both lanes at once, so
// register k is destination row k whole.
template <typename Load>
ZV_INLINE void PairTile16x8(uint8_t *d, ptrdiff_t ds, Load load) {
  W r[8];
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) r[k] = load(k);
  InLaneShuffle<PairLanes256>(r);
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) Store32(d + k * ds, r[k]);
}

// 16 source rows x 16 columns of both planes into 16 destination rows of
// 16 pairs: each 16-byte load serves two 8-pair tiles, the byte interleave
// of Cr with Cb giving columns 0 to 7 (lo) and 8 to 15 (hi) of rows k and
// k + 8, then the pair transpose of each half. Against a 16 x 8 tile of
// 8-byte loads, each interleaved in 128 bits and joined across lanes, this
// takes a third fewer shuffles, and less time on L2- and L3-sized planes.
ZV_INLINE void PlanarTile16x16(uint8_t *d, ptrdiff_t ds, const uint8_t *v, ptrdiff_t crs,
                               const uint8_t *u, ptrdiff_t cbs) {
  W a[8], b[8];
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) {
    const W r = LoadTwo(v + k * crs, v + (k + 8) * crs);
    const W c = LoadTwo(u + k * cbs, u + (k + 8) * cbs);
    a[k] = _mm256_unpacklo_epi8(r, c);
    b[k] = _mm256_unpackhi_epi8(r, c);
  }
  InLaneShuffle<PairLanes256>(a);
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) Store32(d + k * ds, a[k]);
  InLaneShuffle<PairLanes256>(b);
#pragma GCC unroll 8
  for (ptrdiff_t k = 0; k < 8; ++k) Store32(d + (k + 8) * ds, b[k]);
}

using Vec128Kernels = Vec128With<Ssse3Order>;

// The pair transpose in 16 x 8 tiles, each pair's two bytes exchanged on
// loading where kSwap; planes of fewer than 16 rows take the 128-bit one.
template <bool kSwap>
void TransposePairsAs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss, ptrdiff_t rows,
                      ptrdiff_t cols) {
  if (rows < 16) {
    if (kSwap) {
      Vec128Kernels::TransposePairsSwapped(dst, ds, src, ss, rows, cols);
    } else {
      Vec128Kernels::TransposePairs(dst, ds, src, ss, rows, cols);
    }
    return;
  }
  const W order = SwapPairBytes();
  WalkTiles<16, 8>(rows, cols, kBlockBytes / 2, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
    const uint8_t *s = src + i * ss + 2 * j;
    FetchAhead<16, 8>(s, ss, i, j, rows, cols, kBlockBytes / 2, 2);
    PairTile16x8(dst + j * ds + 2 * i, ds, [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
      const W v = LoadTwo(s + k * ss, s + (k + 8) * ss);
      return kSwap ? _mm256_shuffle_epi8(v, order) : v;
    });
  });
}

struct Avx2 : Vec128Kernels {
  static void TransposeBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    if (rows >= 32) {
      WalkTiles<32, 16>(rows, cols, kBlockBytes, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
        FetchAhead<32, 16>(src + i * ss + j, ss, i, j, rows, cols, kBlockBytes, 1);
        Tile32x16(dst + j * ds + i, ds, src + i * ss + j, ss);
      });
      return;
    }
    WalkTiles<16, 16>(rows, cols, kBlockBytes, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
      FetchAhead<16, 16>(src + i * ss + j, ss, i, j, rows, cols, kBlockBytes, 1);
      Tile16x16(dst + j * ds + i, ds, src + i * ss + j, ss);
    });
  }

  static void TransposePairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    TransposePairsAs<false>(dst, ds, src, ss, rows, cols);
  }

  static void TransposePairsSwapped(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                    ptrdiff_t rows, ptrdiff_t cols) {
    TransposePairsAs<true>(dst, ds, src, ss, rows, cols);
  }

  static void TransposePlanar(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                              const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t cols) {
    if (rows < 16 || cols < 16) {
      Vec128Kernels::TransposePlanar(dst, ds, cr, crs, cb, cbs, rows, cols);
      return;
    }
    WalkTiles<16, 16>(rows, cols, kBlockBytes / 2, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
      const uint8_t *v = cr + i * crs + j, *u = cb + i * cbs + j;
      FetchAhead<16, 16>(v, crs, i, j, rows, cols, kBlockBytes / 2, 1);
      FetchAhead<16, 16>(u, cbs, i, j, rows, cols, kBlockBytes / 2, 1);
      PlanarTile16x16(dst + j * ds + 2 * i, ds, v, crs, u, cbs);
    });
  }

  static void MirrorBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                          ptrdiff_t rows, ptrdiff_t n) {
    RowKernel<MirrorOp<1>>(dst, ds, src, ss, rows, n);
  }

  static void MirrorPairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                          ptrdiff_t rows, ptrdiff_t pairs) {
    RowKernel<MirrorOp<2>>(dst, ds, src, ss, rows, 2 * pairs);
  }

  static void SwapPairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                        ptrdiff_t rows, ptrdiff_t pairs) {
    RowKernel<SwapPairsOp>(dst, ds, src, ss, rows, 2 * pairs);
  }

  static void CopyRows(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss, ptrdiff_t rows,
                       ptrdiff_t n) {
    if (rows == 1) {
      CopyBlock(dst, src, static_cast<size_t>(n));
      return;
    }
    RowsOutOfLine<CopyRowsOp>(dst, ds, src, ss, rows, n);
  }

  static void Interleave(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                         const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
    PlanarKernel<InterleaveOp>(dst, ds, cr, crs, cb, cbs, rows, n);
  }

  static void MirrorInterleave(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                               const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
    PlanarKernel<MirrorInterleaveOp>(dst, ds, cr, crs, cb, cbs, rows, n);
  }

 private:
  // The row kernels as operations on a row of n bytes (planar: n samples of
  // each plane): Value(n) gives the vector for destination bytes (pairs) k
  // to k + 31 of the row read at s, Narrow the 128-bit kernel for rows
  // shorter than one vector; kGrain is the element size, kUnroll the steps
  // an iteration of the long rows.
  //
  // The mirrors of bytes (kGrain 1) and of pairs (kGrain 2).
  template <ptrdiff_t kElement>
  struct MirrorOp {
    static constexpr ptrdiff_t kGrain = kElement;
    static constexpr int kUnroll = 2;
    static ZV_INLINE auto Value(ptrdiff_t n) {
      const W order = kGrain == 1 ? ReverseBytesInLanes() : ReversePairsInLanes();
      return [=](const uint8_t *s, ptrdiff_t k)
                 ZV_INLINE_LAMBDA { return Reverse32(Load32(s + n - 32 - k), order); };
    }
    static ZV_INLINE void Narrow(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                 ptrdiff_t rows, ptrdiff_t n) {
      if (kGrain == 1) {
        Vec128Kernels::MirrorBytes(dst, ds, src, ss, rows, n);
      } else {
        Vec128Kernels::MirrorPairs(dst, ds, src, ss, rows, n / 2);
      }
    }
  };
  struct SwapPairsOp {
    static constexpr ptrdiff_t kGrain = 2;
    static constexpr int kUnroll = 4;
    static ZV_INLINE auto Value(ptrdiff_t) {
      const W order = SwapPairBytes();
      return [=](const uint8_t *s, ptrdiff_t k)
                 ZV_INLINE_LAMBDA { return _mm256_shuffle_epi8(Load32(s + k), order); };
    }
    static ZV_INLINE void Narrow(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                 ptrdiff_t rows, ptrdiff_t n) {
      Vec128Kernels::SwapPairs(dst, ds, src, ss, rows, n / 2);
    }
  };
  struct CopyRowsOp {
    static constexpr ptrdiff_t kGrain = 1;
    static constexpr int kUnroll = 4;
    static ZV_INLINE auto Value(ptrdiff_t) {
      return [](const uint8_t *s, ptrdiff_t k) ZV_INLINE_LAMBDA { return Load32(s + k); };
    }
    static ZV_INLINE void Narrow(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                 ptrdiff_t rows, ptrdiff_t n) {
      Vec128Kernels::CopyRows(dst, ds, src, ss, rows, n);
    }
  };
  struct InterleaveOp {
    static constexpr int kQuarters = kQuarters0213;
    static ZV_INLINE auto Value(ptrdiff_t) {
      return [](const uint8_t *s, ptrdiff_t k) ZV_INLINE_LAMBDA { return Load32(s + k); };
    }
    static ZV_INLINE void Narrow(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                                 const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
      Vec128Kernels::Interleave(dst, ds, cr, crs, cb, cbs, rows, n);
    }
  };
  struct MirrorInterleaveOp {
    static constexpr int kQuarters = kQuarters2031;
    static ZV_INLINE auto Value(ptrdiff_t n) {
      const W order = ReverseBytesInLanes();
      return [=](const uint8_t *s, ptrdiff_t k)
                 ZV_INLINE_LAMBDA { return _mm256_shuffle_epi8(Load32(s + n - 32 - k), order); };
    }
    static ZV_INLINE void Narrow(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                                 const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
      Vec128Kernels::MirrorInterleave(dst, ds, cr, crs, cb, cbs, rows, n);
    }
  };

  // One block of 32 to kShortBlock bytes (the small frames' planes with no
  // gap between their rows) in single 32-byte steps, inline; every other
  // call goes out of line. The short path then needs no saved registers
  // and no stack frame, which were most of a 16x16 call's time.
  template <typename Op>
  static ZV_INLINE void RowKernel(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                  ptrdiff_t rows, ptrdiff_t n) {
    if (rows == 1 && n >= 32 && n <= kShortBlock) {
      const auto value = Op::Value(n);
      ShortSteps(n, [=](ptrdiff_t k) ZV_INLINE_LAMBDA { Store32(dst + k, value(src, k)); });
      return;
    }
    RowsOutOfLine<Op>(dst, ds, src, ss, rows, n);
  }

  template <typename Op>
  static __attribute__((noinline)) void RowsOutOfLine(uint8_t *dst, ptrdiff_t ds,
                                                      const uint8_t *src, ptrdiff_t ss,
                                                      ptrdiff_t rows, ptrdiff_t n) {
    Rows32<Op::kGrain, Op::kUnroll>(dst, ds, src, ss, rows, n, Op::Value(n),
                                    [=] { Op::Narrow(dst, ds, src, ss, rows, n); });
  }

  // The same for the planar interleaves, n samples of each plane a row.
  template <typename Op>
  static ZV_INLINE void PlanarKernel(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                                     const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows,
                                     ptrdiff_t n) {
    if (rows == 1 && n >= 32 && 2 * n <= kShortBlock) {
      const auto load = Op::Value(n);
      ShortSteps(n, [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
        Interleave64<Op::kQuarters>(dst + 2 * k, load(cr, k), load(cb, k));
      });
      return;
    }
    PlanarOutOfLine<Op>(dst, ds, cr, crs, cb, cbs, rows, n);
  }

  template <typename Op>
  static __attribute__((noinline)) void PlanarOutOfLine(uint8_t *dst, ptrdiff_t ds,
                                                        const uint8_t *cr, ptrdiff_t crs,
                                                        const uint8_t *cb, ptrdiff_t cbs,
                                                        ptrdiff_t rows, ptrdiff_t n) {
    if (n < 32) {
      Op::Narrow(dst, ds, cr, crs, cb, cbs, rows, n);
      return;
    }
    InterleaveRows<Op::kQuarters>(dst, ds, cr, crs, cb, cbs, rows, n, Op::Value(n));
  }

  // Rows of at least 32 samples: load(row, k) is the vector of either plane
  // for destination pairs k to k + 31.
  template <int kQuarters, typename Load>
  static ZV_INLINE void InterleaveRows(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                                       const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows,
                                       ptrdiff_t n, Load load) {
    for (ptrdiff_t r = 0; r < rows; ++r) {
      uint8_t *const d = dst + r * ds;
      const uint8_t *const crRow = cr + r * crs;
      const uint8_t *const cbRow = cb + r * cbs;
      Chunks<32, 2>(n, AlignedStart<32, 2>(d), [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
        Interleave64<kQuarters>(d + 2 * k, load(crRow, k), load(cbRow, k));
      });
    }
  }
};

}  // namespace
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_X86_KERNELS_256_H
