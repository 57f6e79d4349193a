#include "zvrotate/geometry/nv21_rotation.h"

#include <zvutils.h>

#include <algorithm>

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

int32_t BandRows(const FrameLayout &layout, int32_t angle) {
  if ((angle == 180 && layout.height % 2 != 0) || (angle == 270 && layout.width % 2 != 0)) return 0;
  const int64_t width = OutputWidth(layout, angle);
  const int64_t height = OutputHeight(layout, angle);
  const int64_t rows =
      std::max<int64_t>(2, static_cast<int64_t>(kBandBytes) / (width * 3 / 2 + 1) / 2 * 2);
  return 2 * rows < height ? static_cast<int32_t>(rows) : 0;
}

FrameLayout BandSource(const FrameLayout &layout, int32_t angle, int32_t first, int32_t rows) {
  FrameLayout band = layout;
  // The turned rows come from source rows at 0 and 180 degrees, from source
  // columns at 90 and 270; at 180 and 270 from the far end.
  const bool columns = angle == 90 || angle == 270;
  const int32_t extent = columns ? layout.width : layout.height;
  const int64_t from = angle == 180 || angle == 270 ? extent - first - rows : first;
  auto shift = [&](PlaneLayout *p, int64_t by) {
    p->offset += by * (columns ? p->pixelStride : p->rowStride);
  };
  shift(&band.y, from);
  shift(&band.u, from / 2);
  shift(&band.v, from / 2);
  (columns ? band.width : band.height) = rows;
  return band;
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
