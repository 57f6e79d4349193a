// RotateUVPlane (layout test, traces, dispatch by angle) and the four exported
// per-angle chroma functions.
//
// Fast paths, each giving exactly the reference's bytes:
//  - a plane of pairs: pixel strides 2, equal row strides, the planes one
//    byte apart. Cr first is already NV21 order; Cb first (NV12) has the two
//    bytes of every pair exchanged on the way.
//  - planar chroma (pixel strides 1): interleaved on the way.
// Every other layout, and planes smaller than one tile at 90 and 270, take
// the reference loops.
#include <stddef.h>
#include <string.h>

#include "frame_rotation/kernels.h"
#include "frame_rotation/rotate_ref.h"
#include "zvlog/trace.h"
#include "zvutils.h"

namespace {

enum class Kind { kPairs, kPlanar, kOther };

struct Layout {
  Kind kind;
  const uint8_t *pairs;  // kPairs: the first byte of the first pair
  bool swap;             // kPairs: Cb comes first
};

Layout Classify(const RotateFrameDesc &d) {
  if (d.crPixelStride == 1 && d.cbPixelStride == 1) return {Kind::kPlanar, nullptr, false};
  if (d.crPixelStride == 2 && d.cbPixelStride == 2 && d.crRowStride == d.cbRowStride) {
    if (d.pSrcCb == d.pSrcCr + 1) return {Kind::kPairs, d.pSrcCr, false};
    if (d.pSrcCr == d.pSrcCb + 1) return {Kind::kPairs, d.pSrcCb, true};
  }
  return {Kind::kOther, nullptr, false};
}

// Chroma geometry of a record, widened once.
struct Geometry {
  ptrdiff_t h2, w2;  // chroma rows and columns of the source
  ptrdiff_t ds;      // destination row stride
  ptrdiff_t rs, crRs, cbRs;
};

Geometry Measure(const RotateFrameDesc &d) {
  return {zv::ref::HalfUp(d.height),
          zv::ref::HalfUp(d.width),
          d.dstChromaRowStride,
          d.crRowStride,
          d.crRowStride,
          d.cbRowStride};
}

// 90 and 270 degrees: one transpose of the source's chroma grid. `clockwise`
// picks the direction: 90 reads the source from its last row (negated
// source stride), 270 writes from the last destination row (negated
// destination stride). Returns false when no fast path applies.
bool QuarterTurn(const RotateFrameDesc &d, bool clockwise) {
#if ZV_ROTATION_SIMD
  const Layout l = Classify(d);
  const Geometry g = Measure(d);
  const bool pairs =
      l.kind == Kind::kPairs && g.h2 >= zv::kern::kPairTileRows && g.w2 >= zv::kern::kPairTileCols;
  const bool planar = l.kind == Kind::kPlanar && g.h2 >= zv::kern::kPlanarTileRows &&
                      g.w2 >= zv::kern::kPlanarTileCols;
  if (!pairs && !planar) return false;
  uint8_t *dst = clockwise ? d.pDstChroma : d.pDstChroma + (g.w2 - 1) * g.ds;
  const ptrdiff_t ds = clockwise ? g.ds : -g.ds;
  const ptrdiff_t first = clockwise ? g.h2 - 1 : 0;  // source row of transpose row 0
  const ptrdiff_t step = clockwise ? -1 : 1;
  if (pairs) {
    zv::kern::TransposePairs(dst, ds, l.pairs + first * g.rs, step * g.rs, g.h2, g.w2, l.swap);
  } else {
    zv::kern::TransposePlanarToPairs(dst, ds, d.pSrcCr + first * g.crRs, step * g.crRs,
                                     d.pSrcCb + first * g.cbRs, step * g.cbRs, g.h2, g.w2);
  }
  return true;
#else
  (void)d;
  (void)clockwise;
#endif
  return false;
}

}  // namespace

extern "C" {

void RotateUVPlane(const RotateFrameDesc *pDesc, int32_t mountAngle) {
  const RotateFrameDesc &d = *pDesc;
  // Planar and already-NV21 chroma are recognised and left to the caller:
  // the destination keeps its contents whatever the angle.
  if (d.crPixelStride == 1 && d.cbPixelStride == 1) {
    ZV_TRACE(16, "H263 RoatateUVPlane:NV21 : input data was I420/YV12 or similar");
    return;
  }
  if (d.crPixelStride == 2 && d.cbPixelStride == 2 && d.crRowStride == d.cbRowStride &&
      d.pSrcCb == d.pSrcCr + 1) {
    ZV_TRACE(16, "H263 RoatateUVPlane: NV21 cb/cr planes happened to be laid out in same");
    return;
  }
  ZV_TRACE(16, "H263 RoatateUVPlane:NV21 : Generic data copying into NV21");
  switch (mountAngle) {
    case 90:
      RotateUVPlaneBy90Degrees(pDesc);
      break;
    case 180:
      RotateUVPlaneBy180Degrees(pDesc);
      break;
    case 270:
      RotateUVPlaneBy270Degrees(pDesc);
      break;
    default:
      RotateUVPlaneBy0Degrees(pDesc);
      break;
  }
}

void RotateUVPlaneBy0Degrees(const RotateFrameDesc *pDesc) {
  const RotateFrameDesc &d = *pDesc;
  const Layout l = Classify(d);
  const Geometry g = Measure(d);
  if (l.kind == Kind::kOther || g.h2 < 1 || g.w2 < 1) {
    zv::ref::RotateUV0(pDesc);
    return;
  }
  for (ptrdiff_t r = 0; r < g.h2; ++r) {
    uint8_t *dst = d.pDstChroma + r * g.ds;
    if (l.kind == Kind::kPlanar) {
      zv::kern::InterleaveRow(dst, d.pSrcCr + r * g.crRs, d.pSrcCb + r * g.cbRs, g.w2);
    } else if (l.swap) {
      zv::kern::SwapPairs(dst, l.pairs + r * g.rs, g.w2);
    } else {
      memcpy(dst, l.pairs + r * g.rs, static_cast<size_t>(2 * g.w2));
    }
  }
}

void RotateUVPlaneBy90Degrees(const RotateFrameDesc *pDesc) {
  if (!QuarterTurn(*pDesc, /*clockwise=*/true)) zv::ref::RotateUV90(pDesc);
}

void RotateUVPlaneBy180Degrees(const RotateFrameDesc *pDesc) {
  const RotateFrameDesc &d = *pDesc;
  ZV_TRACE(16, "RotateUVPlaneBy180Degrees width %d, height %d", d.width, d.height);
  const Layout l = Classify(d);
  const Geometry g = Measure(d);
  if (l.kind == Kind::kOther || g.h2 < 1 || g.w2 < 1) {
    zv::ref::RotateUV180(pDesc);
    return;
  }
  // Destination row r is source chroma row h2 - 1 - r, mirrored.
  if (l.kind == Kind::kPairs && l.swap) {
    // Mirroring the pairs and exchanging their bytes is one byte reversal.
    zv::kern::MirrorBytes(d.pDstChroma, g.ds, l.pairs + (g.h2 - 1) * g.rs, -g.rs, g.h2, 2 * g.w2);
    return;
  }
  for (ptrdiff_t r = 0; r < g.h2; ++r) {
    uint8_t *dst = d.pDstChroma + r * g.ds;
    const ptrdiff_t s = g.h2 - 1 - r;
    if (l.kind == Kind::kPlanar) {
      zv::kern::MirrorInterleaveRow(dst, d.pSrcCr + s * g.crRs, d.pSrcCb + s * g.cbRs, g.w2);
    } else {
      zv::kern::MirrorPairs(dst, l.pairs + s * g.rs, g.w2);
    }
  }
}

void RotateUVPlaneBy270Degrees(const RotateFrameDesc *pDesc) {
  if (!QuarterTurn(*pDesc, /*clockwise=*/false)) zv::ref::RotateUV270(pDesc);
}

}  // extern "C"
