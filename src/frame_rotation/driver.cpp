// RotateYUVPlanesByMountAngle: one camera frame into one packed NV21 buffer.
#include <stddef.h>

#include "frame_rotation/rotate_ref.h"
#include "zvlog/trace.h"
#include "zvutils.h"

namespace {

// ((d + 1) / 2) * 2, in 64 bits so that the largest sizes do not overflow.
inline int32_t MakeEven(int32_t d) { return static_cast<int32_t>((int64_t{d} + 1) / 2 * 2); }

}  // namespace

extern "C" void RotateYUVPlanesByMountAngle(uint8_t *pDst, RotateFrameDesc *pDesc,
                                            int32_t mountAngle) {
  ZV_TRACE(16, "H263 RotateYUVPlanesByMountAngle: %d", mountAngle);

  const int32_t h = pDesc->height, w = pDesc->width;
  const uint8_t *y = pDesc->pSrcY;
  const int32_t rs = pDesc->yRowStride, ps = pDesc->yPixelStride;
  const bool quarterTurn = mountAngle == 90 || mountAngle == 270;
  switch (mountAngle) {
    case 0:
      // Whole-row copies serve exactly the angle 0; 360, 45 and the like take
      // the element-wise copy below (same bytes).
      if (ps == 1) {
        RotateYPlaneBy0DegreesContigous(pDst, y, h, w, rs);
      } else {
        RotateYPlaneBy0Degrees(pDst, y, h, w, rs, ps);
      }
      break;
    case 90:
      RotateYPlaneBy90Degrees(pDst, y, h, w, rs, ps);
      break;
    case 180:
      RotateYPlaneBy180Degrees(pDst, y, h, w, rs, ps);
      break;
    case 270:
      RotateYPlaneBy270Degrees(pDst, y, h, w, rs, ps);
      break;
    default:
      RotateYPlaneBy0Degrees(pDst, y, h, w, rs, ps);
      break;
  }

  // The chroma area follows the luma with no gap; its rows hold exactly the
  // pairs of one turned chroma row. A frame with a size below 1 has no luma
  // bytes: its chroma area starts at pDst (no pointer formed outside it).
  const ptrdiff_t lumaBytes = h >= 1 && w >= 1 ? static_cast<ptrdiff_t>(w) * h : 0;
  pDesc->pDstChroma = pDst + lumaBytes;
  pDesc->dstChromaRowStride = quarterTurn ? MakeEven(h) : MakeEven(w);
  RotateUVPlane(pDesc, mountAngle);
}
