// Kernels on 128-bit vectors through the few SSE2 operations of simd.h: the
// kernel set Vec128 of fast_paths.h.
//
// Transposes are built from eight-row steps, whose working set (8 rows + 8
// temporaries) fits 16 vector registers:
//   bytes   16 x 16: two 8 x 16 halves, each turned into 16 half rows, then
//           joined into whole 16-byte destination rows
//   pairs   8 rows x 8 pairs    -> 8 destination rows of 8 pairs
//   planar  8 rows x 8 columns of Cr and of Cb, interleaved on loading
//           into 8 pairs a row, then as pairs
// Row kernels move 64 bytes an iteration; the rest of a row takes single
// vectors, and a row that is not a whole number of vectors ends with one
// vector that overlaps the previous one: it rewrites a few bytes with the
// same values, which is cheaper than a scalar tail and never leaves the row.
// An unaligned row starts with one such vector too, and the steps after it
// start at the first aligned destination byte: a store that splits two
// cache lines costs two (docs/rotation-results.md). Rows with
// gaps between them are copied by such a loop too (for rows of a few
// kilobytes it beats a memcpy call a row); one block takes CopyBlock.
// Tiles and row steps are forced inline so that strides and pointers stay
// in registers.
//
// The byte-order operations (pair swap, reversals) come from a template
// parameter, so a level with a faster shuffle (SSSE3) reuses the kernels.
//
// Unnamed namespace: see fast_paths.h.
#ifndef ZV_SRC_FRAME_ROTATION_X86_KERNELS_128_H
#define ZV_SRC_FRAME_ROTATION_X86_KERNELS_128_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "frame_rotation/x86/simd.h"

namespace zv {
namespace rot {
namespace {

using simd::V;

// A block of source rows x columns is finished before the next one starts,
// so the destination cache lines it writes are complete while still in L1.
constexpr ptrdiff_t kBlockRows = 64, kBlockBytes = 64;

// Calls tile(i, j) for the tiles of a rows x cols plane, block by block.
// The last tile of each direction is pulled back to end at the plane's edge
// and overlaps its neighbour; it rewrites those bytes with the same values.
// Requires rows >= kTileRows and cols >= kTileCols.
template <ptrdiff_t kTileRows, ptrdiff_t kTileCols, typename Tile>
ZV_INLINE void WalkTiles(ptrdiff_t rows, ptrdiff_t cols, ptrdiff_t blockCols, Tile tile) {
  for (ptrdiff_t bi = 0; bi < rows; bi += kBlockRows) {
    const ptrdiff_t iEnd = bi + kBlockRows < rows ? bi + kBlockRows : rows;
    for (ptrdiff_t bj = 0; bj < cols; bj += blockCols) {
      const ptrdiff_t jEnd = bj + blockCols < cols ? bj + blockCols : cols;
      for (ptrdiff_t i = bi; i < iEnd; i += kTileRows) {
        const ptrdiff_t ti = i < rows - kTileRows ? i : rows - kTileRows;
        for (ptrdiff_t j = bj; j < jEnd; j += kTileCols) {
          tile(ti, j < cols - kTileCols ? j : cols - kTileCols);
        }
      }
    }
  }
}

// The source rows of a block two blocks further right are fetched by the
// tiles of the block's first tile row, each tile its share of the rows
// (a quarter where a block row has four tiles). A block reads 64 rows, more
// streams than the hardware prefetchers follow, so a transpose of a frame
// larger than the caches otherwise waits on memory at every block; one
// block ahead is less than the memory's latency, two are faster on frames
// beyond the caches and four slower again. All of a block's fetches
// from its first tile queued more misses than the core holds, and the
// tile's own loads waited behind them. Near the right edge the fetch wraps
// to the first blocks of the next row of blocks, which were otherwise met
// unfetched. Only addresses of samples are formed: nothing past the last
// block. `s` is the tile's first source byte, at row i and column j
// (elements of `bytes` bytes); a tile pulled back to the plane's edge
// takes the share of the tile it replaces.
constexpr ptrdiff_t kFetchBlocks = 2;
template <ptrdiff_t kRows, ptrdiff_t kTileCols>
ZV_INLINE void FetchAhead(const uint8_t *s, ptrdiff_t ss, ptrdiff_t i, ptrdiff_t j, ptrdiff_t rows,
                          ptrdiff_t cols, ptrdiff_t blockCols, ptrdiff_t bytes) {
  const ptrdiff_t ahead = kFetchBlocks * blockCols;
  const ptrdiff_t tiles = blockCols / kTileCols;  // tiles in a block row
  const ptrdiff_t q = (j % blockCols + kTileCols - 1) / kTileCols;
  if (q >= tiles) return;
  const uint8_t *next = s + ahead * bytes;
  if (j + ahead >= cols) {
    if (i + kBlockRows + kRows > rows) return;
    const ptrdiff_t c = j + ahead - cols < cols ? j + ahead - cols : j;
    next = s + kBlockRows * ss + (c - j) * bytes;
  }
  const ptrdiff_t first = q * kRows / tiles, end = (q + 1) * kRows / tiles;
#pragma GCC unroll 16
  for (ptrdiff_t k = first; k < end; ++k) __builtin_prefetch(next + k * ss);
}

struct ByteLanes {
  static ZV_INLINE V Lo(V a, V b) { return simd::ZipLo8(a, b); }
  static ZV_INLINE V Hi(V a, V b) { return simd::ZipHi8(a, b); }
};
struct PairLanes {
  static ZV_INLINE V Lo(V a, V b) { return simd::ZipLo16(a, b); }
  static ZV_INLINE V Hi(V a, V b) { return simd::ZipHi16(a, b); }
};

// One stage of the perfect-shuffle network: register k and k + 4
// interleaved into 2k and 2k + 1. Three stages on 16-bit lanes transpose an
// 8 x 8 tile of pairs; three on bytes turn 8 rows of 16 bytes into 16 rows
// of 8 (row 2k in the low half of register k, row 2k + 1 in the high half).
template <typename Lanes>
ZV_INLINE void ShuffleStage(V r[8]) {
  const V t0 = Lanes::Lo(r[0], r[4]), t1 = Lanes::Hi(r[0], r[4]);
  const V t2 = Lanes::Lo(r[1], r[5]), t3 = Lanes::Hi(r[1], r[5]);
  const V t4 = Lanes::Lo(r[2], r[6]), t5 = Lanes::Hi(r[2], r[6]);
  const V t6 = Lanes::Lo(r[3], r[7]), t7 = Lanes::Hi(r[3], r[7]);
  r[0] = t0;
  r[1] = t1;
  r[2] = t2;
  r[3] = t3;
  r[4] = t4;
  r[5] = t5;
  r[6] = t6;
  r[7] = t7;
}

template <typename Lanes>
ZV_INLINE void Shuffle(V r[8]) {
  ShuffleStage<Lanes>(r);
  ShuffleStage<Lanes>(r);
  ShuffleStage<Lanes>(r);
}

template <typename Load>
ZV_INLINE void LoadRows(V r[8], Load load) {
  r[0] = load(0);
  r[1] = load(1);
  r[2] = load(2);
  r[3] = load(3);
  r[4] = load(4);
  r[5] = load(5);
  r[6] = load(6);
  r[7] = load(7);
}

ZV_INLINE void StoreRows(uint8_t *d, ptrdiff_t ds, const V r[8]) {
  simd::Store(d, r[0]);
  simd::Store(d + ds, r[1]);
  simd::Store(d + 2 * ds, r[2]);
  simd::Store(d + 3 * ds, r[3]);
  simd::Store(d + 4 * ds, r[4]);
  simd::Store(d + 5 * ds, r[5]);
  simd::Store(d + 6 * ds, r[6]);
  simd::Store(d + 7 * ds, r[7]);
}

constexpr ptrdiff_t kVec = 16;

// The first step of a row after its head: where destination byte kScale * k
// of the row at d is kAlign-aligned, as near as kScale and a start on a
// whole element (k a multiple of kGrain) allow, so that no store of the
// steps after the head splits a cache line.
template <ptrdiff_t kAlign, ptrdiff_t kScale, ptrdiff_t kGrain = 1>
ZV_INLINE ptrdiff_t AlignedStart(const uint8_t *d) {
  const auto gap = static_cast<ptrdiff_t>((0 - reinterpret_cast<uintptr_t>(d)) & (kAlign - 1));
  return gap / kScale / kGrain * kGrain;
}

// Calls step(k) over a row of n >= kStep elements: one step at 0 where the
// destination is unaligned (start = AlignedStart, below kStep), then
// k = start, start + kStep, ... kUnroll steps an iteration, then single
// steps, then one step pulled back to end at n - kStep.
template <ptrdiff_t kStep, int kUnroll, typename Step>
ZV_INLINE void Chunks(ptrdiff_t n, ptrdiff_t start, Step step) {
  ptrdiff_t k = 0;
  if (start != 0) {
    step(0);
    k = start;
  }
  // Counted down, not compared with n: the loop is then two instructions
  // shorter, and its speed no longer depends on where it is placed (at some
  // code addresses the compared form ran far slower).
  for (ptrdiff_t left = (n - k) / (kUnroll * kStep); left > 0; --left, k += kUnroll * kStep) {
#pragma GCC unroll 4
    for (int u = 0; u < kUnroll; ++u) step(k + u * kStep);
  }
  for (; k + kStep <= n; k += kStep) step(k);
  if (k < n) step(n - kStep);
}

// Rows of n bytes from rows of the source: vector(s, k) gives destination
// bytes k .. k + 15 of the row read at s (k a multiple of kGrain, the
// element size), in 64-byte steps where a row holds a vector; scalar(d, s)
// writes a shorter row. Row pointers are formed from the row number, never
// stepped past the last row.
template <ptrdiff_t kGrain, typename Vector, typename Scalar>
ZV_INLINE void ByteRows(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                        ptrdiff_t rows, ptrdiff_t n, Vector vector, Scalar scalar) {
  if (n < kVec) {
    for (ptrdiff_t r = 0; r < rows; ++r) scalar(dst + r * ds, src + r * ss);
    return;
  }
  for (ptrdiff_t r = 0; r < rows; ++r) {
    uint8_t *const d = dst + r * ds;
    const uint8_t *const s = src + r * ss;
    Chunks<kVec, 4>(n, AlignedStart<kVec, 1, kGrain>(d),
                    [=](ptrdiff_t k) ZV_INLINE_LAMBDA { simd::Store(d + k, vector(s, k)); });
  }
}

// One block of n bytes (rows with no gap between them). From 4 KiB rep
// movsb: fast-string stores skip reading the destination lines, and it is
// faster than glibc's memcpy above the 1 MiB where memcpy leaves rep movsb
// on AMD processors, and level with it below (glibc starts rep movsb near
// 2 KiB itself; at 2 KiB direct rep movsb was slower than memcpy's vector
// moves, at 4 KiB faster). Its destination is aligned to a cache line
// first (a 64-byte head copy), as memcpy does: unaligned it is slower.
// Below 4 KiB, memcpy. Figures: docs/rotation-results.md.
constexpr size_t kFastStringMin = 4096;
ZV_INLINE void CopyBlock(uint8_t *dst, const uint8_t *src, size_t n) {
  if (n < kFastStringMin) {
    memcpy(dst, src, n);
    return;
  }
  const size_t head = (0 - reinterpret_cast<uintptr_t>(dst)) & 63;
  memcpy(dst, src, 64);
  uint8_t *d = dst + head;
  const uint8_t *s = src + head;
  size_t left = n - head;
  __asm__ volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(left) : : "memory");
}

// The byte-order operations of SSE2 (simd.h).
struct BaseOrder {
  static ZV_INLINE V Swap16(V v) { return simd::Swap16(v); }
  static ZV_INLINE V Reverse16(V v) { return simd::Reverse16(v); }
  static ZV_INLINE V Reverse8(V v) { return simd::Reverse8(v); }
};

template <typename SwapBytes>
ZV_INLINE void TransposePairsWith(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                  ptrdiff_t rows, ptrdiff_t cols, SwapBytes swapBytes) {
  WalkTiles<8, 8>(rows, cols, kBlockBytes / 2, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
    const uint8_t *s = src + i * ss + 2 * j;
    FetchAhead<8, 8>(s, ss, i, j, rows, cols, kBlockBytes / 2, 2);
    V r[8];
    LoadRows(r, [&](ptrdiff_t k) { return swapBytes(simd::Load(s + k * ss)); });
    Shuffle<PairLanes>(r);
    StoreRows(dst + j * ds + 2 * i, ds, r);
  });
}

// The kernel set of fast_paths.h on 128-bit vectors, with the byte-order
// operations of Order.
template <typename Order>
struct Vec128With {
  static constexpr ptrdiff_t kByteTile = 16, kPairTile = 8, kPlanarTile = 8;

  static void TransposeBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    WalkTiles<16, 16>(rows, cols, kBlockBytes, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
      const uint8_t *s = src + i * ss + j;
      FetchAhead<16, 16>(s, ss, i, j, rows, cols, kBlockBytes, 1);
      V a[8], b[8];
      LoadRows(a, [&](ptrdiff_t k) { return simd::Load(s + k * ss); });
      Shuffle<ByteLanes>(a);
      LoadRows(b, [&](ptrdiff_t k) { return simd::Load(s + (k + 8) * ss); });
      Shuffle<ByteLanes>(b);
      uint8_t *d = dst + j * ds + i;
#pragma GCC unroll 8
      for (ptrdiff_t k = 0; k < 8; ++k) {
        simd::Store(d + (2 * k) * ds, simd::ZipLo64(a[k], b[k]));
        simd::Store(d + (2 * k + 1) * ds, simd::ZipHi64(a[k], b[k]));
      }
    });
  }

  static void TransposePairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                             ptrdiff_t rows, ptrdiff_t cols) {
    TransposePairsWith(dst, ds, src, ss, rows, cols, [](V v) ZV_INLINE_LAMBDA { return v; });
  }

  static void TransposePairsSwapped(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                    ptrdiff_t rows, ptrdiff_t cols) {
    TransposePairsWith(dst, ds, src, ss, rows, cols,
                       [](V v) ZV_INLINE_LAMBDA { return Order::Swap16(v); });
  }

  static void TransposePlanar(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                              const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t cols) {
    WalkTiles<8, 8>(rows, cols, kBlockBytes / 2, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
      const uint8_t *v = cr + i * crs + j, *u = cb + i * cbs + j;
      FetchAhead<8, 8>(v, crs, i, j, rows, cols, kBlockBytes / 2, 1);
      FetchAhead<8, 8>(u, cbs, i, j, rows, cols, kBlockBytes / 2, 1);
      V r[8];
      LoadRows(r, [&](ptrdiff_t k) {
        return simd::ZipLo8(simd::LoadLo(v + k * crs), simd::LoadLo(u + k * cbs));
      });
      Shuffle<PairLanes>(r);
      StoreRows(dst + j * ds + 2 * i, ds, r);
    });
  }

  static void CopyRows(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss, ptrdiff_t rows,
                       ptrdiff_t n) {
    if (rows == 1) {
      CopyBlock(dst, src, static_cast<size_t>(n));
      return;
    }
    ByteRows<1>(
        dst, ds, src, ss, rows, n,
        [](const uint8_t *s, ptrdiff_t k) ZV_INLINE_LAMBDA { return simd::Load(s + k); },
        [n](uint8_t *d, const uint8_t *s) { memcpy(d, s, static_cast<size_t>(n)); });
  }

  static void MirrorBytes(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                          ptrdiff_t rows, ptrdiff_t n) {
    ByteRows<1>(
        dst, ds, src, ss, rows, n,
        [n](const uint8_t *s, ptrdiff_t k)
            ZV_INLINE_LAMBDA { return Order::Reverse8(simd::Load(s + n - kVec - k)); },
        [n](uint8_t *d, const uint8_t *s) {
          for (ptrdiff_t k = 0; k < n; ++k) d[k] = s[n - 1 - k];
        });
  }

  static void MirrorPairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                          ptrdiff_t rows, ptrdiff_t pairs) {
    const ptrdiff_t n = 2 * pairs;
    ByteRows<2>(
        dst, ds, src, ss, rows, n,
        [n](const uint8_t *s, ptrdiff_t k)
            ZV_INLINE_LAMBDA { return Order::Reverse16(simd::Load(s + n - kVec - k)); },
        [n](uint8_t *d, const uint8_t *s) {
          for (ptrdiff_t k = 0; k < n; k += 2) {
            d[k] = s[n - 2 - k];
            d[k + 1] = s[n - 1 - k];
          }
        });
  }

  static void SwapPairs(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                        ptrdiff_t rows, ptrdiff_t pairs) {
    ByteRows<2>(
        dst, ds, src, ss, rows, 2 * pairs,
        [](const uint8_t *s, ptrdiff_t k)
            ZV_INLINE_LAMBDA { return Order::Swap16(simd::Load(s + k)); },
        [pairs](uint8_t *d, const uint8_t *s) {
          for (ptrdiff_t k = 0; k < 2 * pairs; k += 2) {
            d[k] = s[k + 1];
            d[k + 1] = s[k];
          }
        });
  }

  static void Interleave(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                         const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
    InterleaveRows(
        dst, ds, cr, crs, cb, cbs, rows, n,
        [](const uint8_t *s, ptrdiff_t k) ZV_INLINE_LAMBDA { return simd::Load(s + k); },
        [](ptrdiff_t k) { return k; });
  }

  static void MirrorInterleave(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                               const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows, ptrdiff_t n) {
    InterleaveRows(
        dst, ds, cr, crs, cb, cbs, rows, n,
        [=](const uint8_t *s, ptrdiff_t k)
            ZV_INLINE_LAMBDA { return Order::Reverse8(simd::Load(s + n - kVec - k)); },
        [=](ptrdiff_t k) { return n - 1 - k; });
  }

 private:
  // Cr and Cb rows into pairs: load(row, k) is the vector of either plane
  // for destination pairs k to k + kVec - 1, at(k) the sample of pair k in
  // rows shorter than one vector.
  template <typename Load, typename At>
  static ZV_INLINE void InterleaveRows(uint8_t *dst, ptrdiff_t ds, const uint8_t *cr, ptrdiff_t crs,
                                       const uint8_t *cb, ptrdiff_t cbs, ptrdiff_t rows,
                                       ptrdiff_t n, Load load, At at) {
    for (ptrdiff_t r = 0; r < rows; ++r) {
      uint8_t *const d = dst + r * ds;
      const uint8_t *const crRow = cr + r * crs;
      const uint8_t *const cbRow = cb + r * cbs;
      if (n >= kVec) {
        Chunks<kVec, 2>(n, AlignedStart<kVec, 2>(d), [=](ptrdiff_t k) ZV_INLINE_LAMBDA {
          const V v = load(crRow, k), u = load(cbRow, k);
          simd::Store(d + 2 * k, simd::ZipLo8(v, u));
          simd::Store(d + 2 * k + kVec, simd::ZipHi8(v, u));
        });
        continue;
      }
      for (ptrdiff_t k = 0; k < n; ++k) {
        d[2 * k] = crRow[at(k)];
        d[2 * k + 1] = cbRow[at(k)];
      }
    }
  }
};

using Vec128 = Vec128With<BaseOrder>;

}  // namespace
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_X86_KERNELS_128_H
