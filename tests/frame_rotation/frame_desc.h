// Frame records for the rotation tests, filled in one place: a luma plane
// and two chroma planes, each a first sample with its pixel and row stride.
// The destination fields stay zero (the driver sets them; chroma tests set
// them per call).
#ifndef ZV_TESTS_FRAME_ROTATION_FRAME_DESC_H
#define ZV_TESTS_FRAME_ROTATION_FRAME_DESC_H

#include <stdint.h>

#include "zvutils.h"

namespace rotation_test {

struct Plane {
  const uint8_t *first = nullptr;  // sample (0, 0)
  int32_t pixelStride = 0;
  int32_t rowStride = 0;
};

struct Chroma {
  Plane cr, cb;
};

// Two planes of samples side by side (pixel strides 1).
inline Chroma PlanarChroma(const uint8_t *cr, int32_t crRowStride, const uint8_t *cb,
                           int32_t cbRowStride) {
  return {{cr, 1, crRowStride}, {cb, 1, cbRowStride}};
}

// One plane of pairs: Cr first (NV21 order) or Cb first (NV12 order).
inline Chroma PairChroma(const uint8_t *pairs, int32_t rowStride, bool crFirst) {
  const uint8_t *cr = crFirst ? pairs : pairs + 1;
  const uint8_t *cb = crFirst ? pairs + 1 : pairs;
  return {{cr, 2, rowStride}, {cb, 2, rowStride}};
}

inline void SetChroma(RotateFrameDesc *d, const Chroma &c) {
  d->pSrcCr = c.cr.first;
  d->crPixelStride = c.cr.pixelStride;
  d->crRowStride = c.cr.rowStride;
  d->pSrcCb = c.cb.first;
  d->cbPixelStride = c.cb.pixelStride;
  d->cbRowStride = c.cb.rowStride;
}

inline RotateFrameDesc FrameDesc(int32_t height, int32_t width, const Plane &y,
                                 const Chroma &chroma) {
  RotateFrameDesc d{};
  d.height = height;
  d.width = width;
  d.pSrcY = y.first;
  d.yPixelStride = y.pixelStride;
  d.yRowStride = y.rowStride;
  SetChroma(&d, chroma);
  return d;
}

// A record for the chroma functions alone: no luma plane.
inline RotateFrameDesc ChromaDesc(int32_t height, int32_t width, const Chroma &chroma) {
  return FrameDesc(height, width, Plane{}, chroma);
}

}  // namespace rotation_test

#endif  // ZV_TESTS_FRAME_ROTATION_FRAME_DESC_H
