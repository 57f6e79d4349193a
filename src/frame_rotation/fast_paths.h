// The exported functions' decisions, written once over a level's kernels.
//
// Each isa_<level>.cpp defines a kernel set K (a struct of static functions,
// in an unnamed namespace) and builds its table with MakeTable<K>(). The
// file is compiled with that level's code-generation flags, so everything
// this header defines stays in unnamed namespaces: a copy built for AVX2
// must never be linked into the SSE2 table.
//
// What K provides. Strides are ptrdiff_t and may be negative; sizes are at
// least 1, and at least one tile for the transposes. Every kernel writes
// exactly the bytes named here and reads nothing outside the samples named.
//
//   static constexpr ptrdiff_t kByteTile, kPairTile, kPlanarTile;
//       smallest rows and columns each transpose takes
//   TransposeBytes(dst, ds, src, ss, rows, cols)
//       dst[j * ds + i] = src[i * ss + j]                  i < rows, j < cols
//   TransposePairs(dst, ds, src, ss, rows, cols)           (2-byte elements)
//       dst[j * ds + 2i + b] = src[i * ss + 2j + b]                  b < 2
//   TransposePairsSwapped(dst, ds, src, ss, rows, cols)
//       dst[j * ds + 2i + b] = src[i * ss + 2j + 1 - b]
//   TransposePlanar(dst, ds, cr, crs, cb, cbs, rows, cols)
//       dst[j * ds + 2i] = cr[i * crs + j], dst[j * ds + 2i + 1] = cb[i * cbs + j]
//   CopyRows(dst, ds, src, ss, rows, n)
//       dst[r * ds + k] = src[r * ss + k]                       r < rows, k < n
//   MirrorBytes(dst, ds, src, ss, rows, n)
//       dst[r * ds + k] = src[r * ss + n - 1 - k]
//   MirrorPairs(dst, ds, src, ss, rows, n)                  n pairs a row
//       dst[r * ds + 2k + b] = src[r * ss + 2(n - 1 - k) + b]
//   SwapPairs(dst, ds, src, ss, rows, n)
//       dst[r * ds + 2k + b] = src[r * ss + 2k + 1 - b]
//   Interleave(dst, ds, cr, crs, cb, cbs, rows, n)
//       dst[r * ds + 2k] = cr[r * crs + k], dst[r * ds + 2k + 1] = cb[r * cbs + k]
//   MirrorInterleave(dst, ds, cr, crs, cb, cbs, rows, n)
//       the same with k replaced by n - 1 - k on the source side
#ifndef ZV_SRC_FRAME_ROTATION_FAST_PATHS_H
#define ZV_SRC_FRAME_ROTATION_FAST_PATHS_H

#include <stddef.h>
#include <stdint.h>

#include "frame_rotation/dispatch.h"
#include "frame_rotation/layout.h"
#include "frame_rotation/rotate_ref.h"
#include "zvutils.h"

namespace zv {
namespace rot {
namespace {

// Chroma rows or columns of a luma size, rounded up, in 64 bits. A shift,
// not a division: every caller tests the result against 1 or more, and
// for sizes below 1 both are below 1, while the division's rounding
// toward zero costs four more instructions in every call.
inline ptrdiff_t Half(int32_t size) { return (ptrdiff_t{size} + 1) >> 1; }

// Luma. Fast paths serve pixel stride 1 (every camera's luma); any other
// pixel stride, and planes smaller than one tile, take the reference loops.

template <typename K>
void LumaRows(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
              int32_t rowStride) {
  if (height < 1 || width < 1) return;
  if (rowStride == width) {
    // Rows that follow each other with no gap are one block, one row of the
    // row copy.
    const ptrdiff_t n = ptrdiff_t{height} * width;
    K::CopyRows(pDst, n, pSrc, n, 1, n);
    return;
  }
  K::CopyRows(pDst, width, pSrc, rowStride, height, width);
}

template <typename K>
void Luma0(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width, int32_t rowStride,
           int32_t pixelStride) {
  if (pixelStride == 1) {
    LumaRows<K>(pDst, pSrc, height, width, rowStride);
    return;
  }
  ref::RotateY0(pDst, pSrc, height, width, rowStride, pixelStride);
}

template <typename K>
void Luma90(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width, int32_t rowStride,
            int32_t pixelStride) {
  if (pixelStride == 1 && height >= K::kByteTile && width >= K::kByteTile) {
    // Clockwise: the transpose of the plane read from its last row upwards.
    const ptrdiff_t rs = rowStride;
    K::TransposeBytes(pDst, height, pSrc + (height - 1) * rs, -rs, height, width);
    return;
  }
  ref::RotateY90(pDst, pSrc, height, width, rowStride, pixelStride);
}

template <typename K>
void Luma180(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width, int32_t rowStride,
             int32_t pixelStride) {
  if (pixelStride == 1 && height >= 1 && width >= 1) {
    // Destination row r is source row height - 1 - r mirrored: the source
    // is read from its last row, and the destination written forwards,
    // which the hardware prefetchers and write combining follow best.
    // Rows with no gap between them make the whole plane one reversal.
    const ptrdiff_t rs = rowStride, w = width;
    if (rs == w) {
      const ptrdiff_t n = ptrdiff_t{height} * w;
      K::MirrorBytes(pDst, n, pSrc, n, 1, n);
      return;
    }
    K::MirrorBytes(pDst, w, pSrc + (height - 1) * rs, -rs, height, w);
    return;
  }
  ref::RotateY180(pDst, pSrc, height, width, rowStride, pixelStride);
}

template <typename K>
void Luma270(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width, int32_t rowStride,
             int32_t pixelStride) {
  if (pixelStride == 1 && height >= K::kByteTile && width >= K::kByteTile) {
    // Counter-clockwise: the transpose written from the last destination
    // row upwards.
    const ptrdiff_t h = height;
    K::TransposeBytes(pDst + (width - 1) * h, -h, pSrc, rowStride, height, width);
    return;
  }
  ref::RotateY270(pDst, pSrc, height, width, rowStride, pixelStride);
}

// Chroma. Fast paths: a plane of pairs in either order, and planar chroma;
// every other layout, and planes smaller than one tile at 90 and 270, take
// the reference loops.

struct ChromaGeometry {
  ptrdiff_t h2, w2;  // chroma rows and columns of the source
  ptrdiff_t ds;      // destination row stride
};

inline ChromaGeometry MeasureChroma(const RotateFrameDesc &d) {
  return {Half(d.height), Half(d.width), d.dstChromaRowStride};
}

// True where the source rows and the destination rows of a 0 or 180 degree
// turn follow each other with no gap (planar: both planes), so that the
// plane can be walked as one row.
inline bool AdjacentRows(const RotateFrameDesc &d, ChromaKind kind, const ChromaGeometry &g) {
  if (g.ds != 2 * g.w2) return false;
  if (kind == ChromaKind::kPlanar) return d.crRowStride == g.w2 && d.cbRowStride == g.w2;
  return d.crRowStride == g.ds;
}

// A 0-degree turn's rows: where neither source nor destination rows have a
// gap between them, the plane is one row, so per-row setup and tails come
// once.
struct RowsOf0 {
  ptrdiff_t ds, rows, n;  // destination stride, rows, pairs a row
};

inline RowsOf0 MeasureRows0(const RotateFrameDesc &d, ChromaKind kind) {
  const ChromaGeometry g = MeasureChroma(d);
  const bool adjacent = AdjacentRows(d, kind, g);
  return {g.ds, adjacent ? 1 : g.h2, adjacent ? g.h2 * g.w2 : g.w2};
}

// A call of a few hundred bytes takes about as long as its tests, so the
// planar interleave, whose kernel takes eight arguments and more registers,
// has a function of its own, reached by one jump: sharing one body with the
// pair kernels, it made every call pay for its register and stack needs (a
// 16x16 pair swap took a third longer). It takes the record alone: a
// layout passed by reference had to be written to the stack, which gave
// every call a stack frame and read the pair order back from memory.
template <typename K>
__attribute__((noinline)) void Planar0(const RotateFrameDesc &d) {
  const RowsOf0 r = MeasureRows0(d, ChromaKind::kPlanar);
  K::Interleave(d.pDstChroma, r.ds, d.pSrcCr, d.crRowStride, d.pSrcCb, d.cbRowStride, r.rows, r.n);
}

// The pairs' two orders each a function of their own too, for the same
// reason: with the layout test and both kernels in one body, the pair
// order and the row stride were kept in saved registers, and every call
// pushed and popped three of them.
template <typename K, bool kSwap>
__attribute__((noinline)) void Pairs0(const RotateFrameDesc &d, const uint8_t *pairs) {
  const RowsOf0 r = MeasureRows0(d, ChromaKind::kPairs);
  if (kSwap) {
    K::SwapPairs(d.pDstChroma, r.ds, pairs, d.crRowStride, r.rows, r.n);
  } else {
    K::CopyRows(d.pDstChroma, r.ds, pairs, d.crRowStride, r.rows, 2 * r.n);
  }
}

template <typename K>
void Chroma0(const RotateFrameDesc *pDesc) {
  const RotateFrameDesc &d = *pDesc;
  const ChromaLayout l = ClassifyChroma(d);
  if (l.kind == ChromaKind::kOther || (d.height < d.width ? d.height : d.width) < 1) {
    ref::RotateUV0(pDesc);
    return;
  }
  if (l.kind == ChromaKind::kPlanar) {
    Planar0<K>(d);
    return;
  }
  if (l.swap) {
    Pairs0<K, true>(d, l.pairs);
  } else {
    Pairs0<K, false>(d, l.pairs);
  }
}

template <typename K>
void Chroma180(const RotateFrameDesc *pDesc) {
  const RotateFrameDesc &d = *pDesc;
  const ChromaLayout l = ClassifyChroma(d);
  const ChromaGeometry g = MeasureChroma(d);
  if (l.kind == ChromaKind::kOther || g.h2 < 1 || g.w2 < 1) {
    ref::RotateUV180(pDesc);
    return;
  }
  // Destination row r is source chroma row h2 - 1 - r, mirrored; the source
  // is read from its last row, the destination written forwards. Rows with
  // no gap between them make the whole plane one reversal, read from its
  // first byte.
  const bool adjacent = AdjacentRows(d, l.kind, g);
  const ptrdiff_t last = adjacent ? 0 : g.h2 - 1;
  const ptrdiff_t rows = adjacent ? 1 : g.h2, n = adjacent ? g.h2 * g.w2 : g.w2;
  if (l.kind == ChromaKind::kPlanar) {
    const ptrdiff_t crRs = d.crRowStride, cbRs = d.cbRowStride;
    K::MirrorInterleave(d.pDstChroma, g.ds, d.pSrcCr + last * crRs, -crRs, d.pSrcCb + last * cbRs,
                        -cbRs, rows, n);
    return;
  }
  const ptrdiff_t rs = d.crRowStride;
  if (l.swap) {
    // Mirroring the pairs and exchanging their bytes is one byte reversal.
    K::MirrorBytes(d.pDstChroma, g.ds, l.pairs + last * rs, -rs, rows, 2 * n);
  } else {
    K::MirrorPairs(d.pDstChroma, g.ds, l.pairs + last * rs, -rs, rows, n);
  }
}

// 90 and 270 degrees: one transpose of the source's chroma grid. Clockwise
// reads the source from its last row (negated source stride); counter-
// clockwise writes from the last destination row (negated destination
// stride). False when no fast path applies.
template <typename K>
bool ChromaQuarterTurn(const RotateFrameDesc &d, bool clockwise) {
  const ChromaLayout l = ClassifyChroma(d);
  const ChromaGeometry g = MeasureChroma(d);
  const bool pairs = l.kind == ChromaKind::kPairs && g.h2 >= K::kPairTile && g.w2 >= K::kPairTile;
  const bool planar =
      l.kind == ChromaKind::kPlanar && g.h2 >= K::kPlanarTile && g.w2 >= K::kPlanarTile;
  if (!pairs && !planar) return false;
  uint8_t *dst = clockwise ? d.pDstChroma : d.pDstChroma + (g.w2 - 1) * g.ds;
  const ptrdiff_t ds = clockwise ? g.ds : -g.ds;
  const ptrdiff_t first = clockwise ? g.h2 - 1 : 0;  // source row of transpose row 0
  const ptrdiff_t step = clockwise ? -1 : 1;
  if (planar) {
    const ptrdiff_t crRs = d.crRowStride, cbRs = d.cbRowStride;
    K::TransposePlanar(dst, ds, d.pSrcCr + first * crRs, step * crRs, d.pSrcCb + first * cbRs,
                       step * cbRs, g.h2, g.w2);
    return true;
  }
  const ptrdiff_t rs = d.crRowStride;
  if (l.swap) {
    K::TransposePairsSwapped(dst, ds, l.pairs + first * rs, step * rs, g.h2, g.w2);
  } else {
    K::TransposePairs(dst, ds, l.pairs + first * rs, step * rs, g.h2, g.w2);
  }
  return true;
}

template <typename K>
void Chroma90(const RotateFrameDesc *pDesc) {
  if (!ChromaQuarterTurn<K>(*pDesc, /*clockwise=*/true)) ref::RotateUV90(pDesc);
}

template <typename K>
void Chroma270(const RotateFrameDesc *pDesc) {
  if (!ChromaQuarterTurn<K>(*pDesc, /*clockwise=*/false)) ref::RotateUV270(pDesc);
}

template <typename K>
constexpr Table MakeTable(Level level) {
  return {level,
          {Luma0<K>, Luma90<K>, Luma180<K>, Luma270<K>},
          LumaRows<K>,
          {Chroma0<K>, Chroma90<K>, Chroma180<K>, Chroma270<K>}};
}

}  // namespace
}  // namespace rot
}  // namespace zv

#endif  // ZV_SRC_FRAME_ROTATION_FAST_PATHS_H
