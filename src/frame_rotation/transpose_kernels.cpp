// Tile transposes in registers, walked over the plane in cache blocks.
//
// Tiles are built from eight-row steps, whose working set (8 rows + 8
// temporaries) fits the 16 vector registers of x86-64:
//   bytes   16 x 16: two 8 x 16 halves, each turned into 16 half rows, then
//           joined into whole 16-byte destination rows
//   pairs   8 rows x 8 pairs    -> 8 destination rows of 8 pairs
//   planar  8 rows x 8 columns of Cr and of Cb, interleaved on loading
//           into 8 pairs a row, then as pairs
#include "frame_rotation/kernels.h"

#if ZV_ROTATION_SIMD
namespace zv {
namespace kern {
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
inline void WalkTiles(ptrdiff_t rows, ptrdiff_t cols, ptrdiff_t blockCols, Tile tile) {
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

struct ByteLanes {
  static V Lo(V a, V b) { return simd::ZipLo8(a, b); }
  static V Hi(V a, V b) { return simd::ZipHi8(a, b); }
};
struct PairLanes {
  static V Lo(V a, V b) { return simd::ZipLo16(a, b); }
  static V Hi(V a, V b) { return simd::ZipHi16(a, b); }
};

// One stage of the perfect-shuffle network: register k and k + 4
// interleaved into 2k and 2k + 1. Three stages on 16-bit lanes transpose an
// 8 x 8 tile of pairs; three on bytes turn 8 rows of 16 bytes into 16 rows
// of 8 (row 2k in the low half of register k, row 2k + 1 in the high half).
template <typename Lanes>
inline void ShuffleStage(V r[8]) {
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
inline void Shuffle(V r[8]) {
  ShuffleStage<Lanes>(r);
  ShuffleStage<Lanes>(r);
  ShuffleStage<Lanes>(r);
}

template <typename Load>
inline void LoadRows(V r[8], Load load) {
  r[0] = load(0);
  r[1] = load(1);
  r[2] = load(2);
  r[3] = load(3);
  r[4] = load(4);
  r[5] = load(5);
  r[6] = load(6);
  r[7] = load(7);
}

inline void StoreRows(uint8_t *d, ptrdiff_t ds, const V r[8]) {
  simd::Store(d, r[0]);
  simd::Store(d + ds, r[1]);
  simd::Store(d + 2 * ds, r[2]);
  simd::Store(d + 3 * ds, r[3]);
  simd::Store(d + 4 * ds, r[4]);
  simd::Store(d + 5 * ds, r[5]);
  simd::Store(d + 6 * ds, r[6]);
  simd::Store(d + 7 * ds, r[7]);
}

}  // namespace

void TransposeBytes(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                    ptrdiff_t rows, ptrdiff_t cols) {
#if ZV_ROTATION_AVX2
  if (HaveAvx2()) {
    TransposeBytes256(dst, dstStride, src, srcStride, rows, cols);
    return;
  }
#endif
  TransposeBytes128(dst, dstStride, src, srcStride, rows, cols);
}

void TransposeBytes128(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                       ptrdiff_t rows, ptrdiff_t cols) {
  WalkTiles<kByteTileRows, kByteTileCols>(rows, cols, kBlockBytes, [&](ptrdiff_t i, ptrdiff_t j) {
    const uint8_t *s = src + i * srcStride + j;
    V a[8], b[8];
    LoadRows(a, [&](ptrdiff_t k) { return simd::Load(s + k * srcStride); });
    Shuffle<ByteLanes>(a);
    LoadRows(b, [&](ptrdiff_t k) { return simd::Load(s + (k + 8) * srcStride); });
    Shuffle<ByteLanes>(b);
    uint8_t *d = dst + j * dstStride + i;
#pragma GCC unroll 8
    for (ptrdiff_t k = 0; k < 8; ++k) {
      simd::Store(d + (2 * k) * dstStride, simd::ZipLo64(a[k], b[k]));
      simd::Store(d + (2 * k + 1) * dstStride, simd::ZipHi64(a[k], b[k]));
    }
  });
}

void TransposePairs(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                    ptrdiff_t rows, ptrdiff_t cols, bool swap) {
  auto run = [&](auto swapBytes) {
    WalkTiles<kPairTileRows, kPairTileCols>(
        rows, cols, kBlockBytes / 2, [&](ptrdiff_t i, ptrdiff_t j) {
          const uint8_t *s = src + i * srcStride + 2 * j;
          V r[8];
          LoadRows(r, [&](ptrdiff_t k) { return swapBytes(simd::Load(s + k * srcStride)); });
          Shuffle<PairLanes>(r);
          StoreRows(dst + j * dstStride + 2 * i, dstStride, r);
        });
  };
  // Two instantiations, so the swap is no test inside the tile.
  if (swap) {
    run([](V v) { return simd::Swap16(v); });
  } else {
    run([](V v) { return v; });
  }
}

void TransposePlanarToPairs(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *cr,
                            ptrdiff_t crStride, const uint8_t *cb, ptrdiff_t cbStride,
                            ptrdiff_t rows, ptrdiff_t cols) {
  WalkTiles<kPlanarTileRows, kPlanarTileCols>(
      rows, cols, kBlockBytes / 2, [&](ptrdiff_t i, ptrdiff_t j) {
        const uint8_t *v = cr + i * crStride + j, *u = cb + i * cbStride + j;
        V r[8];
        LoadRows(r, [&](ptrdiff_t k) {
          return simd::ZipLo8(simd::LoadLo(v + k * crStride), simd::LoadLo(u + k * cbStride));
        });
        Shuffle<PairLanes>(r);
        StoreRows(dst + j * dstStride + 2 * i, dstStride, r);
      });
}

}  // namespace kern
}  // namespace zv
#endif  // ZV_ROTATION_SIMD
