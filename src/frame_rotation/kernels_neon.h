// The NEON kernel set of fast_paths.h, written for AArch64's 32 vector
// registers.
//
// Transposes work on whole tiles held in registers, their strides kept in
// registers across the tile walk:
//   bytes   16 x 16, the four-step trn1/trn2 ladder (bytes, halves, words,
//           doublewords): 16 loads, 64 permutes, 16 stores
//   pairs   8 rows x 16 pairs, two 8 x 8 ladders of 16-bit lanes; the first
//           step of the NV12 order is a two-register tbl that also exchanges
//           each pair's bytes
//   planar  8 rows x 16 columns of Cr and of Cb, zipped into pairs on
//           loading, then as pairs
// Row kernels move 64 destination bytes per iteration with multi-register
// ld1/st1 (ld1/st2 to interleave); the last chunk of a row is pulled back to
// end at the row's end and overlaps its predecessor, rewriting a few bytes
// with the same values, so the loop never clamps. Rows shorter than one
// chunk take 16-byte chunks, and rows shorter than 16 bytes a byte loop.
//
// Unnamed namespace: see fast_paths.h.
#ifndef ZV_SRC_FRAME_ROTATION_KERNELS_NEON_H
#define ZV_SRC_FRAME_ROTATION_KERNELS_NEON_H

#include <arm_neon.h>
#include <stddef.h>
#include <stdint.h>

namespace zv {
namespace rot {
namespace {

#define ZV_INLINE inline __attribute__((always_inline))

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

// The last two steps of Ladder8x8Pairs, for a first step done otherwise.
ZV_INLINE void Ladder8x8PairsTail(V (&r)[8]) {
  Step<2, Trn1_32, Trn2_32>(r);
  Step<4, Trn1_64, Trn2_64>(r);
}

// Full byte reversal, and reversal of the 16-bit lanes, as one tbl each.
constexpr uint8_t kReverse8[16] = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
constexpr uint8_t kReverse16[16] = {14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1};
// trn1/trn2 of 16-bit lanes with each lane's two bytes exchanged, over the
// 32-byte table {a, b}.
constexpr uint8_t kTrn1Swap[16] = {1, 0, 17, 16, 5, 4, 21, 20, 9, 8, 25, 24, 13, 12, 29, 28};
constexpr uint8_t kTrn2Swap[16] = {3, 2, 19, 18, 7, 6, 23, 22, 11, 10, 27, 26, 15, 14, 31, 30};

// Walks the tiles of a rows x cols plane (each at least one tile) in bands of
// kBand source rows; within a band, column tile by column tile, so that each
// destination line is written whole while in L1. The last tile of each
// direction is pulled back to end at the plane's edge (it rewrites a few
// bytes with the same values). tile(i, j) gets the tile's first source row
// and column.
template <ptrdiff_t kRows, ptrdiff_t kCols, typename Tile>
ZV_INLINE void WalkTiles(ptrdiff_t rows, ptrdiff_t cols, Tile tile) {
  constexpr ptrdiff_t kBand = 64;
  const ptrdiff_t lastI = rows - kRows, lastJ = cols - kCols;
  for (ptrdiff_t bi = 0; bi < rows; bi += kBand) {
    const ptrdiff_t iEnd = bi + kBand < rows ? bi + kBand : rows;
    for (ptrdiff_t j = 0;; j += kCols) {
      const ptrdiff_t jj = j < lastJ ? j : lastJ;
      for (ptrdiff_t i = bi; i < iEnd; i += kRows) tile(i < lastI ? i : lastI, jj);
      if (jj == lastJ) break;
    }
  }
}

// 16 x 16 bytes: r[k] = source row k -> r[k] = column k.
ZV_INLINE void TileBytes(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss) {
  V r[16];
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) r[k] = vld1q_u8(s + k * ss);
  Step<1, Trn1_8, Trn2_8>(r);
  Step<2, Trn1_16, Trn2_16>(r);
  Step<4, Trn1_32, Trn2_32>(r);
  Step<8, Trn1_64, Trn2_64>(r);
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) vst1q_u8(d + k * ds, r[k]);
}

// 8 rows x 16 pairs, held as the left (pairs 0-7) and right (8-15) halves
// of each row: after the ladders, destination rows 0-7 and 8-15.
ZV_INLINE void StorePairColumns(uint8_t *d, ptrdiff_t ds, const V (&lo)[8], const V (&hi)[8]) {
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) vst1q_u8(d + k * ds, lo[k]);
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) vst1q_u8(d + (k + 8) * ds, hi[k]);
}

ZV_INLINE void TilePairs(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss) {
  V lo[8], hi[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const uint8x16x2_t v = vld1q_u8_x2(s + k * ss);
    lo[k] = v.val[0];
    hi[k] = v.val[1];
  }
  Ladder8x8Pairs(lo);
  Ladder8x8Pairs(hi);
  StorePairColumns(d, ds, lo, hi);
}

ZV_INLINE void TilePairsSwapped(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss, V trn1,
                                V trn2) {
  V lo[8], hi[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const uint8x16x2_t v = vld1q_u8_x2(s + k * ss);
    lo[k] = v.val[0];
    hi[k] = v.val[1];
  }
#pragma GCC unroll 4
  for (int k = 0; k < 8; k += 2) {
    const uint8x16x2_t l = {{lo[k], lo[k + 1]}}, h = {{hi[k], hi[k + 1]}};
    lo[k] = vqtbl2q_u8(l, trn1);
    lo[k + 1] = vqtbl2q_u8(l, trn2);
    hi[k] = vqtbl2q_u8(h, trn1);
    hi[k + 1] = vqtbl2q_u8(h, trn2);
  }
  Ladder8x8PairsTail(lo);
  Ladder8x8PairsTail(hi);
  StorePairColumns(d, ds, lo, hi);
}

ZV_INLINE void TilePlanar(uint8_t *d, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                          const uint8_t *cb, ptrdiff_t cbs) {
  V lo[8], hi[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    const V v = vld1q_u8(cr + k * crs), u = vld1q_u8(cb + k * cbs);
    lo[k] = vzip1q_u8(v, u);
    hi[k] = vzip2q_u8(v, u);
  }
  Ladder8x8Pairs(lo);
  Ladder8x8Pairs(hi);
  StorePairColumns(d, ds, lo, hi);
}

// Runs a row kernel over the rows: chunk64(d, s, k) writes the 64
// destination bytes from k, chunk16 the 16 from k, byte(d, s, k) one
// element; n destination bytes a row, `unit` bytes an element.
template <typename Chunk64, typename Chunk16, typename Byte>
ZV_INLINE void Rows(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss, ptrdiff_t rows,
                    ptrdiff_t n, ptrdiff_t unit, Chunk64 chunk64, Chunk16 chunk16, Byte byte) {
  if (n >= 64) {
    for (ptrdiff_t r = 0; r < rows; ++r, dst += ds, src += ss) {
      ptrdiff_t k = 0;
      for (; k < n - 64; k += 64) chunk64(dst, src, k);
      chunk64(dst, src, n - 64);
    }
  } else if (n >= 16) {
    for (ptrdiff_t r = 0; r < rows; ++r, dst += ds, src += ss) {
      ptrdiff_t k = 0;
      for (; k < n - 16; k += 16) chunk16(dst, src, k);
      chunk16(dst, src, n - 16);
    }
  } else {
    for (ptrdiff_t r = 0; r < rows; ++r, dst += ds, src += ss) {
      for (ptrdiff_t k = 0; k < n; k += unit) byte(dst, src, k);
    }
  }
}

// The same over two planes read into one destination (Cr, Cb interleaved):
// k counts destination bytes, two per element.
template <typename Chunk64, typename Chunk16, typename Byte>
ZV_INLINE void Rows2(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                     const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n, Chunk64 chunk64,
                     Chunk16 chunk16, Byte byte) {
  if (n >= 64) {
    for (ptrdiff_t r = 0; r < rows; ++r, dst += ds, cr += crs, cb += cbs) {
      ptrdiff_t k = 0;
      for (; k < n - 64; k += 64) chunk64(dst, cr, cb, k);
      chunk64(dst, cr, cb, n - 64);
    }
  } else if (n >= 32) {
    for (ptrdiff_t r = 0; r < rows; ++r, dst += ds, cr += crs, cb += cbs) {
      ptrdiff_t k = 0;
      for (; k < n - 32; k += 32) chunk16(dst, cr, cb, k);
      chunk16(dst, cr, cb, n - 32);
    }
  } else {
    for (ptrdiff_t r = 0; r < rows; ++r, dst += ds, cr += crs, cb += cbs) {
      for (ptrdiff_t k = 0; k < n; k += 2) byte(dst, cr, cb, k);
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
    WalkTiles<16, 16>(rows, cols, [=](ptrdiff_t i, ptrdiff_t j) {
      TileBytes(dst + j * ds + i, ds, src + i * ss + j, ss);
    });
  }

  static void TransposePairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    WalkTiles<8, 16>(rows, cols, [=](ptrdiff_t i, ptrdiff_t j) {
      TilePairs(dst + j * ds + 2 * i, ds, src + i * ss + 2 * j, ss);
    });
  }

  static void TransposePairsSwapped(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                    ptrdiff_t rows, ptrdiff_t cols) {
    const V trn1 = vld1q_u8(kTrn1Swap), trn2 = vld1q_u8(kTrn2Swap);
    WalkTiles<8, 16>(rows, cols, [=](ptrdiff_t i, ptrdiff_t j) {
      TilePairsSwapped(dst + j * ds + 2 * i, ds, src + i * ss + 2 * j, ss, trn1, trn2);
    });
  }

  static void TransposePlanar(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                              const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t cols) {
    WalkTiles<8, 16>(rows, cols, [=](ptrdiff_t i, ptrdiff_t j) {
      TilePlanar(dst + j * ds + 2 * i, ds, cr + i * crs + j, crs, cb + i * cbs + j, cbs);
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
        dst, ds, cr, crs, cb, cbs, rows, 2 * n,
        [](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t k) {
          const uint8x16x2_t a = vld1q_u8_x2(v + k / 2), b = vld1q_u8_x2(u + k / 2);
          vst2q_u8(d + k, (uint8x16x2_t{{a.val[0], b.val[0]}}));
          vst2q_u8(d + k + 32, (uint8x16x2_t{{a.val[1], b.val[1]}}));
        },
        [](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t k) {
          vst2q_u8(d + k, (uint8x16x2_t{{vld1q_u8(v + k / 2), vld1q_u8(u + k / 2)}}));
        },
        [](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t k) {
          d[k] = v[k / 2];
          d[k + 1] = u[k / 2];
        });
  }

  static void MirrorInterleave(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                               const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
    const V rev = vld1q_u8(kReverse8);
    Rows2(
        dst, ds, cr, crs, cb, cbs, rows, 2 * n,
        [=](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t k) {
          const ptrdiff_t at = n - 32 - k / 2;
          const uint8x16x2_t a = vld1q_u8_x2(v + at), b = vld1q_u8_x2(u + at);
          vst2q_u8(d + k, (uint8x16x2_t{{vqtbl1q_u8(a.val[1], rev), vqtbl1q_u8(b.val[1], rev)}}));
          vst2q_u8(d + k + 32,
                   (uint8x16x2_t{{vqtbl1q_u8(a.val[0], rev), vqtbl1q_u8(b.val[0], rev)}}));
        },
        [=](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t k) {
          const ptrdiff_t at = n - 16 - k / 2;
          vst2q_u8(d + k, (uint8x16x2_t{{vqtbl1q_u8(vld1q_u8(v + at), rev),
                                         vqtbl1q_u8(vld1q_u8(u + at), rev)}}));
        },
        [=](uint8_t *d, const uint8_t *v, const uint8_t *u, ptrdiff_t k) {
          d[k] = v[n - 1 - k / 2];
          d[k + 1] = u[n - 1 - k / 2];
        });
  }
};

#undef ZV_INLINE

}  // namespace
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_KERNELS_NEON_H
