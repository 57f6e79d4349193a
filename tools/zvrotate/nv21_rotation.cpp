#include "zvrotate/nv21_rotation.h"

#include <zvutils.h>

namespace zvrotate {
namespace {

// RotateYUVPlanesByMountAngle leaves two chroma layouts to its caller, and
// this is its test for them: planar chroma, and chroma already interleaved
// in NV21 order.
bool DriverLeavesChroma(const RotateFrameDesc &d) {
  if (d.crPixelStride == 1 && d.cbPixelStride == 1) return true;
  return d.crPixelStride == 2 && d.cbPixelStride == 2 && d.crRowStride == d.cbRowStride &&
         d.pSrcCb == d.pSrcCr + 1;
}

}  // namespace

int32_t OutputWidth(const FrameLayout &layout, int32_t angle) {
  return angle == 90 || angle == 270 ? layout.height : layout.width;
}

int32_t OutputHeight(const FrameLayout &layout, int32_t angle) {
  return angle == 90 || angle == 270 ? layout.width : layout.height;
}

void RotateFrameToNv21(const FrameLayout &layout, const uint8_t *frame, int32_t angle,
                       uint8_t *nv21) {
  RotateFrameDesc d = {};
  d.height = layout.height;
  d.width = layout.width;
  d.pSrcY = frame + layout.y.offset;
  d.yPixelStride = layout.y.pixelStride;
  d.yRowStride = layout.y.rowStride;
  d.pSrcCr = frame + layout.v.offset;
  d.crPixelStride = layout.v.pixelStride;
  d.crRowStride = layout.v.rowStride;
  d.pSrcCb = frame + layout.u.offset;
  d.cbPixelStride = layout.u.pixelStride;
  d.cbRowStride = layout.u.rowStride;

  // The driver writes the luma and sets the destination chroma fields of the
  // record, whatever the layout.
  RotateYUVPlanesByMountAngle(nv21, &d, angle);
  if (!DriverLeavesChroma(d)) return;
  switch (angle) {
    case 90:
      RotateUVPlaneBy90Degrees(&d);
      break;
    case 180:
      RotateUVPlaneBy180Degrees(&d);
      break;
    case 270:
      RotateUVPlaneBy270Degrees(&d);
      break;
    default:
      RotateUVPlaneBy0Degrees(&d);
      break;
  }
}

}  // namespace zvrotate
