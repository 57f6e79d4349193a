// The NEON kernel set of fast_paths.h, written for AArch64's 32 vector
// registers.
//
// Transposes hold whole tiles in registers and walk them down column strips
// in bands of 128 source rows, inlined, with the row pointers and strides in
// general registers (each load and store one instruction, register offset):
//   bytes   16 x 16, the four-step trn1/trn2 ladder (bytes, halves, words,
//           doublewords): 16 loads, 64 permutes, 16 stores
//   pairs   8 rows x 16 pairs (two registers a row), two 8 x 8 ladders of
//           16-bit lanes; NV12 order is turned into NV21 by rev16 on loading
//   planar  8 rows x 16 columns of Cr and of Cb, zipped into pairs on
//           loading, then as pairs
// Larger pair tiles (16 x 16 pairs) would need all 32 registers for the data
// alone and spill; they would not save permutes either, each 16-bit ladder
// step costing one instruction per register whatever the tile.
//
// Row kernels move 64 destination bytes per iteration with multi-register
// ld1/st1 (st2 to interleave, tbl to reverse); the last chunk of a row is
// pulled back to end at the row's end and overlaps its predecessor,
// rewriting a few bytes with the same values, so the loop never clamps.
// Rows shorter than one chunk take 16-byte chunks, rows shorter than 16
// bytes a byte loop.
//
// Unnamed namespace: see fast_paths.h.
#ifndef ZV_SRC_FRAME_ROTATION_ARM_KERNELS_NEON_H
#define ZV_SRC_FRAME_ROTATION_ARM_KERNELS_NEON_H

#include <arm_neon.h>
#include <stddef.h>
#include <stdint.h>

#include "frame_rotation/force_inline.h"

namespace zv {
namespace rot {
namespace {

using V = uint8x16_t;

ZV_INLINE V Trn1_8(V a, V b) { return vtrn1q_u8(a, b); }
ZV_INLINE V Trn2_8(V a, V b) { return vtrn2q_u8(a, b); }
ZV_INLINE V Trn1_16(V a, V b) {
  return vreinterpretq_u8_u16(vtrn1q_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
}
ZV_INLINE V Trn2_16(V a, V b) {
  return vreinterpretq_u8_u16(vtrn2q_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
}
ZV_INLINE V Trn1_32(V a, V b) {
  return vreinterpretq_u8_u32(vtrn1q_u32(vreinterpretq_u32_u8(a), vreinterpretq_u32_u8(b)));
}
ZV_INLINE V Trn2_32(V a, V b) {
  return vreinterpretq_u8_u32(vtrn2q_u32(vreinterpretq_u32_u8(a), vreinterpretq_u32_u8(b)));
}
ZV_INLINE V Trn1_64(V a, V b) {
  return vreinterpretq_u8_u64(vtrn1q_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b)));
}
ZV_INLINE V Trn2_64(V a, V b) {
  return vreinterpretq_u8_u64(vtrn2q_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b)));
}

// One ladder step: registers k and k + d (k's bit d clear) exchange the
// lanes that differ in the same bit, so that bit moves from the register
// number into the lane number and back.
template <int kD, V (*kLo)(V, V), V (*kHi)(V, V), int kN>
ZV_INLINE void Step(V (&r)[kN]) {
#pragma GCC unroll 16
  for (int k = 0; k < kN; ++k) {
    if (k & kD) continue;
    const V a = r[k], b = r[k + kD];
    r[k] = kLo(a, b);
    r[k + kD] = kHi(a, b);
  }
}

// 8 x 8 tile of 16-bit lanes, r[k] = row k -> r[k] = column k.
ZV_INLINE void Ladder8x8Pairs(V (&r)[8]) {
  Step<1, Trn1_16, Trn2_16>(r);
  Step<2, Trn1_32, Trn2_32>(r);
  Step<4, Trn1_64, Trn2_64>(r);
}

// Full byte reversal, and reversal of the 16-bit lanes, as one tbl each.
constexpr uint8_t kReverse8[16] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
constexpr uint8_t kReverse16[16] = {14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1};

// Walks the tiles of a rows x cols plane (each at least one tile) in bands of
// kBand source rows; within a band, column strip by column strip, and down
// each strip, so that the destination lines a band writes are whole and
// the source lines a strip reads are still in L1 for the next strip.
// run(i, j, count) turns `count` tiles at source rows i, i + kRows, ... and
// columns j. The last tile of each direction is pulled back to end at the
// plane's edge (it rewrites a few bytes with the same values).
template <ptrdiff_t kRows, ptrdiff_t kCols, typename Run>
ZV_INLINE void WalkTiles(ptrdiff_t rows, ptrdiff_t cols, Run run) {
  constexpr ptrdiff_t kBand = 128;
  static_assert(kBand % kRows == 0, "bands hold whole tiles");
  const ptrdiff_t lastI = rows - kRows, lastJ = cols - kCols;
  for (ptrdiff_t bi = 0; bi < rows; bi += kBand) {
    const ptrdiff_t left = rows - bi;
    const ptrdiff_t full = (left < kBand ? left : kBand) / kRows;
    const bool tail = left < kBand && left % kRows != 0;
    for (ptrdiff_t j = 0;; j += kCols) {
      const ptrdiff_t jj = j < lastJ ? j : lastJ;
      if (full > 0) run(bi, jj, full);
      if (tail) run(lastI, jj, 1);
      if (jj == lastJ) break;
    }
  }
}

// One 16 x 16 byte tile: r[k] = source row k, and after the trn1/trn2
// ladder r[k] = column k = destination row k. Source row k is at p[k & 3] +
// (k >> 2) * s4, destination row k at q[k & 3] + (k >> 2) * d4. Then on to
// the tile below (kNext), 16 rows down and 16 bytes to the right; the last
// tile of a strip does not move its source pointers, so that none points
// beyond the plane.
template <bool kNext>
ZV_INLINE void ByteTile(const uint8_t *(&p)[4], ptrdiff_t s4, ptrdiff_t s8, ptrdiff_t s12,
                        ptrdiff_t s16, uint8_t *(&q)[4], ptrdiff_t d4, ptrdiff_t d8,
                        ptrdiff_t d12) {
  V r[16];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    r[k] = vld1q_u8(p[k]);
    r[k + 4] = vld1q_u8(p[k] + s4);
    r[k + 8] = vld1q_u8(p[k] + s8);
    r[k + 12] = vld1q_u8(p[k] + s12);
    if (kNext) p[k] += s16;
  }
  Step<1, Trn1_8, Trn2_8>(r);
  Step<2, Trn1_16, Trn2_16>(r);
  Step<4, Trn1_32, Trn2_32>(r);
  Step<8, Trn1_64, Trn2_64>(r);
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    vst1q_u8(q[k] + d4, r[k + 4]);
    vst1q_u8(q[k] + d8, r[k + 8]);
    vst1q_u8(q[k] + d12, r[k + 12]);
    vst1q_u8(q[k], r[k]);
    if (kNext) q[k] += 16;
  }
}

// `count` byte tiles down a column strip.
ZV_INLINE void ByteStrip(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss,
                         ptrdiff_t count) {
  const ptrdiff_t s4 = 4 * ss, s8 = 8 * ss, s12 = 12 * ss, s16 = 16 * ss;
  const ptrdiff_t d4 = 4 * ds, d8 = 8 * ds, d12 = 12 * ds;
  const uint8_t *p[4] = {s, s + ss, s + 2 * ss, s + 3 * ss};
  uint8_t *q[4] = {d, d + ds, d + 2 * ds, d + 3 * ds};
  for (; count > 1; --count) ByteTile<true>(p, s4, s8, s12, s16, q, d4, d8, d12);
  ByteTile<false>(p, s4, s8, s12, s16, q, d4, d8, d12);
}

// 8 rows x 16 pairs, held as the left (pairs 0-7) and right (8-15) halves
// of each row; after the ladders, destination rows 0-7 and 8-15.
struct PairTile {
  V lo[8], hi[8];
};

// Destination rows k, k + 4, k + 8 and k + 12 of a pair tile through q[k]
// and three offsets; then on to the next tile, 16 bytes to the right.
ZV_INLINE void StorePairTile(uint8_t *(&q)[4], ptrdiff_t d4, ptrdiff_t d8, ptrdiff_t d12,
                             const PairTile &t) {
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    vst1q_u8(q[k] + d4, t.lo[k + 4]);
    vst1q_u8(q[k] + d8, t.hi[k]);
    vst1q_u8(q[k] + d12, t.hi[k + 4]);
    vst1q_u8(q[k], t.lo[k]);
    q[k] += 16;
  }
}

ZV_INLINE void PairLadders(PairTile &t) {
  Ladder8x8Pairs(t.lo);
  Ladder8x8Pairs(t.hi);
}

// Pair tiles of one plane of pairs: source row k of a tile at p[k & 3] +
// (k >> 2) * s4, its two halves 16 bytes apart. kSwap exchanges each pair's
// two bytes (NV12 order in, NV21 out).
template <bool kSwap>
ZV_INLINE void PairStrip(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss,
                         ptrdiff_t count) {
  const ptrdiff_t s4 = 4 * ss, s8 = 8 * ss;
  const ptrdiff_t d4 = 4 * ds, d8 = 8 * ds, d12 = 12 * ds;
  const uint8_t *p[4] = {s, s + ss, s + 2 * ss, s + 3 * ss};
  uint8_t *q[4] = {d, d + ds, d + 2 * ds, d + 3 * ds};
  for (;;) {
    PairTile t;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      t.lo[k] = vld1q_u8(p[k]);
      t.hi[k] = vld1q_u8(p[k] + 16);
      t.lo[k + 4] = vld1q_u8(p[k] + s4);
      t.hi[k + 4] = vld1q_u8(p[k] + s4 + 16);
    }
    if (kSwap) {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        t.lo[k] = vrev16q_u8(t.lo[k]);
        t.hi[k] = vrev16q_u8(t.hi[k]);
      }
    }
    PairLadders(t);
    StorePairTile(q, d4, d8, d12, t);
    if (--count == 0) break;
    for (const uint8_t *&row : p) row += s8;
  }
}

// Pair tiles from planar Cr and Cb: 16 bytes of row k of each, zipped into
// the row's 16 pairs.
ZV_INLINE void PlanarStrip(uint8_t *d, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                           const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t count) {
  const ptrdiff_t v4 = 4 * crs, v8 = 8 * crs, u4 = 4 * cbs, u8 = 8 * cbs;
  const ptrdiff_t d4 = 4 * ds, d8 = 8 * ds, d12 = 12 * ds;
  const uint8_t *v[4] = {cr, cr + crs, cr + 2 * crs, cr + 3 * crs};
  const uint8_t *u[4] = {cb, cb + cbs, cb + 2 * cbs, cb + 3 * cbs};
  uint8_t *q[4] = {d, d + ds, d + 2 * ds, d + 3 * ds};
  for (;;) {
    PairTile t;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const V a = vld1q_u8(v[k]), b = vld1q_u8(u[k]);
      const V a4 = vld1q_u8(v[k] + v4), b4 = vld1q_u8(u[k] + u4);
      t.lo[k] = vzip1q_u8(a, b);
      t.hi[k] = vzip2q_u8(a, b);
      t.lo[k + 4] = vzip1q_u8(a4, b4);
      t.hi[k + 4] = vzip2q_u8(a4, b4);
    }
    PairLadders(t);
    StorePairTile(q, d4, d8, d12, t);
    if (--count == 0) break;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      v[k] += v8;
      u[k] += u8;
    }
  }
}

// Runs a row kernel over the rows: chunk64(d, s, k) writes the 64
// destination bytes from k, chunk16 the 16 from k, byte(d, s, k) one
// element; n destination bytes a row, `unit` bytes an element.
template <typename Chunk64, typename Chunk16, typename Byte>
ZV_INLINE void Rows(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss, ptrdiff_t rows,
                    ptrdiff_t n, ptrdiff_t unit, Chunk64 chunk64, Chunk16 chunk16, Byte byte) {
  if (n >= 64) {
    for (ptrdiff_t r = 0; r < rows; ++r) {
      uint8_t *d = dst + r * ds;
      const uint8_t *s = src + r * ss;
      ptrdiff_t k = 0;
      for (; k < n - 64; k += 64) chunk64(d, s, k);
      chunk64(d, s, n - 64);
    }
  } else if (n >= 16) {
    for (ptrdiff_t r = 0; r < rows; ++r) {
      uint8_t *d = dst + r * ds;
      const uint8_t *s = src + r * ss;
      ptrdiff_t k = 0;
      for (; k < n - 16; k += 16) chunk16(d, s, k);
      chunk16(d, s, n - 16);
    }
  } else {
    for (ptrdiff_t r = 0; r < rows; ++r) {
      for (ptrdiff_t k = 0; k < n; k += unit) byte(dst + r * ds, src + r * ss, k);
    }
  }
}

// The same over two planes of n samples a row, interleaved into one
// destination row of n pairs: chunk32(d, v, u, e) writes the 32 pairs from
// pair e at d (v and u are the source rows), chunk16 the 16 from e,
// pair(d, v, u, e) pair e alone at d.
template <typename Chunk32, typename Chunk16, typename Pair>
ZV_INLINE void Rows2(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                     const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n, Chunk32 chunk32,
                     Chunk16 chunk16, Pair pair) {
  if (n >= 32) {
    for (ptrdiff_t r = 0; r < rows; ++r) {
      uint8_t *d = dst + r * ds;
      const uint8_t *v = cr + r * crs, *u = cb + r * cbs;
      ptrdiff_t e = 0;
      for (; e < n - 32; e += 32) chunk32(d + 2 * e, v, u, e);
      chunk32(d + 2 * (n - 32), v, u, n - 32);
    }
  } else if (n >= 16) {
    for (ptrdiff_t r = 0; r < rows; ++r) {
      uint8_t *d = dst + r * ds;
      const uint8_t *v = cr + r * crs, *u = cb + r * cbs;
      ptrdiff_t e = 0;
      for (; e < n - 16; e += 16) chunk16(d + 2 * e, v, u, e);
      chunk16(d + 2 * (n - 16), v, u, n - 16);
    }
  } else {
    for (ptrdiff_t r = 0; r < rows; ++r) {
      for (ptrdiff_t e = 0; e < n; ++e) pair(dst + r * ds + 2 * e, cr + r * crs, cb + r * cbs, e);
    }
  }
}

// 64 bytes reversed by `rev` on each register, the registers in reverse
// order.
ZV_INLINE void Mirror64(uint8_t *d, const uint8_t *s, V rev) {
  const uint8x16x4_t v = vld1q_u8_x4(s);
  const uint8x16x4_t m = {{vqtbl1q_u8(v.val[3], rev), vqtbl1q_u8(v.val[2], rev),
                           vqtbl1q_u8(v.val[1], rev), vqtbl1q_u8(v.val[0], rev)}};
  vst1q_u8_x4(d, m);
}

struct Neon {
  static constexpr ptrdiff_t kByteTile = 16, kPairTile = 16, kPlanarTile = 16;

  static void TransposeBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    WalkTiles<16, 16>(rows, cols, [=](ptrdiff_t i, ptrdiff_t j, ptrdiff_t count) ZV_INLINE_LAMBDA {
      ByteStrip(dst + j * ds + i, ds, src + i * ss + j, ss, count);
    });
  }

  static void TransposePairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    WalkTiles<8, 16>(rows, cols, [=](ptrdiff_t i, ptrdiff_t j, ptrdiff_t count) ZV_INLINE_LAMBDA {
      PairStrip<false>(dst + j * ds + 2 * i, ds, src + i * ss + 2 * j, ss, count);
    });
  }

  static void TransposePairsSwapped(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                    ptrdiff_t rows, ptrdiff_t cols) {
    WalkTiles<8, 16>(rows, cols, [=](ptrdiff_t i, ptrdiff_t j, ptrdiff_t count) ZV_INLINE_LAMBDA {
      PairStrip<true>(dst + j * ds + 2 * i, ds, src + i * ss + 2 * j, ss, count);
    });
  }

  static void TransposePlanar(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                              const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t cols) {
    WalkTiles<8, 16>(rows, cols, [=](ptrdiff_t i, ptrdiff_t j, ptrdiff_t count) ZV_INLINE_LAMBDA {
      PlanarStrip(dst + j * ds + 2 * i, ds, cr + i * crs + j, crs, cb + i * cbs + j, cbs, count);
    });
  }

  static void CopyRows(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss, ptrdiff_t rows,
                       ptrdiff_t n) {
    Rows(
        dst, ds, src, ss, rows, n, 1,
        [](uint8_t *d, const uint8_t *s, ptrdiff_t k) { vst1q_u8_x4(d + k, vld1q_u8_x4(s + k)); },
        [](uint8_t *d, const uint8_t *s, ptrdiff_t k) { vst1q_u8(d + k, vld1q_u8(s + k)); },
        [](uint8_t *d, const uint8_t *s, ptrdiff_t k) { d[k] = s[k]; });
  }

  static void MirrorBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                          ptrdiff_t rows, ptrdiff_t n) {
    const V rev = vld1q_u8(kReverse8);
    Rows(
        dst, ds, src, ss, rows, n, 1,
        [=](uint8_t *d, const uint8_t *s, ptrdiff_t k) { Mirror64(d + k, s + n - 64 - k, rev); },
        [=](uint8_t *d, const uint8_t *s, ptrdiff_t k) {
          vst1q_u8(d + k, vqtbl1q_u8(vld1q_u8(s + n - 16 - k), rev));
        },
        [=](uint8_t *d, const uint8_t *s, ptrdiff_t k) { d[k] = s[n - 1 - k]; });
  }

  static void MirrorPairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                          ptrdiff_t rows, ptrdiff_t pairs) {
    const V rev = vld1q_u8(kReverse16);
    const ptrdiff_t n = 2 * pairs;
    Rows(
        dst, ds, src, ss, rows, n, 2,
        [=](uint8_t *d, const uint8_t *s, ptrdiff_t k) { Mirror64(d + k, s + n - 64 - k, rev); },
        [=](uint8_t *d, const uint8_t *s, ptrdiff_t k) {
          vst1q_u8(d + k, vqtbl1q_u8(vld1q_u8(s + n - 16 - k), rev));
        },
        [=](uint8_t *d, const uint8_t *s, ptrdiff_t k) {
          d[k] = s[n - 2 - k];
          d[k + 1] = s[n - 1 - k];
        });
  }

  static void SwapPairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                        ptrdiff_t rows, ptrdiff_t pairs) {
    Rows(
        dst, ds, src, ss, rows, 2 * pairs, 2,
        [](uint8_t *d, const uint8_t *s, ptrdiff_t k) {
          const uint8x16x4_t v = vld1q_u8_x4(s + k);
          const uint8x16x4_t w = {{vrev16q_u8(v.val[0]), vrev16q_u8(v.val[1]), vrev16q_u8(v.val[2]),
                                   vrev16q_u8(v.val[3])}};
          vst1q_u8_x4(d + k, w);
        },
        [](uint8_t *d, const uint8_t *s, ptrdiff_t k) {
          vst1q_u8(d + k, vrev16q_u8(vld1q_u8(s + k)));
        },
        [](uint8_t *d, const uint8_t *s, ptrdiff_t k) {
          d[k] = s[k + 1];
          d[k + 1] = s[k];
        });
  }

  static void Interleave(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                         const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
    Rows2(
        dst, ds, cr, crs, cb, cbs, rows, n,
        [](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t e) {
          vst2q_u8(d, (uint8x16x2_t{{vld1q_u8(v + e), vld1q_u8(u + e)}}));
          vst2q_u8(d + 32, (uint8x16x2_t{{vld1q_u8(v + e + 16), vld1q_u8(u + e + 16)}}));
        },
        [](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t e) {
          vst2q_u8(d, (uint8x16x2_t{{vld1q_u8(v + e), vld1q_u8(u + e)}}));
        },
        [](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t e) {
          d[0] = v[e];
          d[1] = u[e];
        });
  }

  // Destination pair e comes from source sample n - 1 - e: the chunk at e
  // reads the samples ending there, reversed.
  static void MirrorInterleave(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                               const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
    const V rev = vld1q_u8(kReverse8);
    Rows2(
        dst, ds, cr, crs, cb, cbs, rows, n,
        [=](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t e) {
          const ptrdiff_t at = n - 32 - e;
          vst2q_u8(d, (uint8x16x2_t{{vqtbl1q_u8(vld1q_u8(v + at + 16), rev),
                                     vqtbl1q_u8(vld1q_u8(u + at + 16), rev)}}));
          vst2q_u8(d + 32, (uint8x16x2_t{{vqtbl1q_u8(vld1q_u8(v + at), rev),
                                          vqtbl1q_u8(vld1q_u8(u + at), rev)}}));
        },
        [=](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t e) {
          const ptrdiff_t at = n - 16 - e;
          vst2q_u8(d, (uint8x16x2_t{
                          {vqtbl1q_u8(vld1q_u8(v + at), rev), vqtbl1q_u8(vld1q_u8(u + at), rev)}}));
        },
        [=](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t e) {
          d[0] = v[n - 1 - e];
          d[1] = u[n - 1 - e];
        });
  }
};

#undef ZV_INLINE
#undef ZV_INLINE_LAMBDA

}  // namespace
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_ARM_KERNELS_NEON_H
