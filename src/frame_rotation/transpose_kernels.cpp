// Tile transposes in registers, walked over the plane in cache blocks.
#include "frame_rotation/kernels.h"

#if ZV_ROTATION_SIMD
namespace zv {
namespace kern {
namespace {

using simd::V;

// A block of source rows x columns is finished before the next one starts,
// so the destination rows it writes stay in L1 until their cache lines are
// complete. 64 x 64 bytes of source and of destination: 8 KiB in all.
constexpr ptrdiff_t kBlockBytes = 64;

// Calls tile(i, j) for the tiles of a rows x cols plane, block by block.
// The last tile of each direction is pulled back to end at the plane's edge
// and overlaps its neighbour; it rewrites those bytes with the same values.
// Requires rows >= tileRows and cols >= tileCols.
template <ptrdiff_t kTileRows, ptrdiff_t kTileCols, typename Tile>
inline void WalkTiles(ptrdiff_t rows, ptrdiff_t cols, ptrdiff_t blockRows, ptrdiff_t blockCols,
                      Tile tile) {
  for (ptrdiff_t bi = 0; bi < rows; bi += blockRows) {
    const ptrdiff_t iEnd = bi + blockRows < rows ? bi + blockRows : rows;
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

// Perfect-shuffle network: each stage interleaves row k with row k + n/2.
// After log2(n) stages of the same interleave the n x n tile is transposed
// (16 x 16 bytes: four byte stages; 8 x 8 pairs: three 16-bit stages).
inline void TransposeTile16x16(V r[16]) {
  for (int stage = 0; stage < 4; ++stage) {
    V t[16];
    for (int k = 0; k < 8; ++k) {
      t[2 * k] = simd::ZipLo8(r[k], r[k + 8]);
      t[2 * k + 1] = simd::ZipHi8(r[k], r[k + 8]);
    }
    for (int k = 0; k < 16; ++k) r[k] = t[k];
  }
}

inline void TransposeTile8x8Pairs(V r[8]) {
  for (int stage = 0; stage < 3; ++stage) {
    V t[8];
    for (int k = 0; k < 4; ++k) {
      t[2 * k] = simd::ZipLo16(r[k], r[k + 4]);
      t[2 * k + 1] = simd::ZipHi16(r[k], r[k + 4]);
    }
    for (int k = 0; k < 8; ++k) r[k] = t[k];
  }
}

}  // namespace

void TransposeBytes(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                    ptrdiff_t rows, ptrdiff_t cols) {
  WalkTiles<kByteTileRows, kByteTileCols>(rows, cols, kBlockBytes, kBlockBytes,
                                          [&](ptrdiff_t i, ptrdiff_t j) {
                                            V r[16];
                                            const uint8_t *s = src + i * srcStride + j;
                                            for (int k = 0; k < 16; ++k)
                                              r[k] = simd::Load(s + k * srcStride);
                                            TransposeTile16x16(r);
                                            uint8_t *d = dst + j * dstStride + i;
                                            for (int k = 0; k < 16; ++k)
                                              simd::Store(d + k * dstStride, r[k]);
                                          });
}

void TransposePairs(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *src, ptrdiff_t srcStride,
                    ptrdiff_t rows, ptrdiff_t cols, bool swap) {
  auto run = [&](auto swapBytes) {
    WalkTiles<kPairTileRows, kPairTileCols>(rows, cols, kBlockBytes / 2, kBlockBytes / 2,
                                            [&](ptrdiff_t i, ptrdiff_t j) {
                                              V r[8];
                                              const uint8_t *s = src + i * srcStride + 2 * j;
                                              for (int k = 0; k < 8; ++k)
                                                r[k] = swapBytes(simd::Load(s + k * srcStride));
                                              TransposeTile8x8Pairs(r);
                                              uint8_t *d = dst + j * dstStride + 2 * i;
                                              for (int k = 0; k < 8; ++k)
                                                simd::Store(d + k * dstStride, r[k]);
                                            });
  };
  // Two instantiations, so the swap is not a test inside the tile.
  if (swap) {
    run([](V v) { return simd::Swap16(v); });
  } else {
    run([](V v) { return v; });
  }
}

void TransposePlanarToPairs(uint8_t *dst, ptrdiff_t dstStride, const uint8_t *cr,
                            ptrdiff_t crStride, const uint8_t *cb, ptrdiff_t cbStride,
                            ptrdiff_t rows, ptrdiff_t cols) {
  // 8 source rows x 16 columns: interleaved, each row is 16 pairs, i.e. two
  // 8 x 8 pair tiles side by side, which become destination rows 0-7, 8-15.
  WalkTiles<kPlanarTileRows, kPlanarTileCols>(
      rows, cols, kBlockBytes / 2, kBlockBytes, [&](ptrdiff_t i, ptrdiff_t j) {
        V left[8], right[8];
        for (int k = 0; k < 8; ++k) {
          const V v = simd::Load(cr + (i + k) * crStride + j);
          const V u = simd::Load(cb + (i + k) * cbStride + j);
          left[k] = simd::ZipLo8(v, u);
          right[k] = simd::ZipHi8(v, u);
        }
        TransposeTile8x8Pairs(left);
        TransposeTile8x8Pairs(right);
        uint8_t *d = dst + j * dstStride + 2 * i;
        for (int k = 0; k < 8; ++k) {
          simd::Store(d + k * dstStride, left[k]);
          simd::Store(d + (k + 8) * dstStride, right[k]);
        }
      });
}

}  // namespace kern
}  // namespace zv
#endif  // ZV_ROTATION_SIMD
