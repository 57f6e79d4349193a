// RotateUVPlane (layout test, traces, dispatch by angle) and the four exported
// per-angle chroma functions.
#include "frame_rotation/rotate_ref.h"
#include "zvlog/trace_records.h"
#include "zvutils.h"

extern "C" {

void RotateUVPlane(const RotateFrameDesc *pDesc, int32_t mountAngle) {
  const RotateFrameDesc &d = *pDesc;
  // Planar and already-NV21 chroma are recognised and left to the caller:
  // the destination keeps its contents whatever the angle.
  if (d.crPixelStride == 1 && d.cbPixelStride == 1) {
    zv::Trace(zv::kTraceBit16, zv::kTraceUvPlanar);
    return;
  }
  if (d.crPixelStride == 2 && d.cbPixelStride == 2 && d.crRowStride == d.cbRowStride &&
      d.pSrcCb == d.pSrcCr + 1) {
    zv::Trace(zv::kTraceBit16, zv::kTraceUvAlreadyNv21);
    return;
  }
  zv::Trace(zv::kTraceBit16, zv::kTraceUvGeneric);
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

void RotateUVPlaneBy0Degrees(const RotateFrameDesc *pDesc) { zv::ref::RotateUV0(pDesc); }

void RotateUVPlaneBy90Degrees(const RotateFrameDesc *pDesc) { zv::ref::RotateUV90(pDesc); }

void RotateUVPlaneBy180Degrees(const RotateFrameDesc *pDesc) {
  zv::Trace(zv::kTraceBit16, zv::kTraceUv180, pDesc->width, pDesc->height);
  zv::ref::RotateUV180(pDesc);
}

void RotateUVPlaneBy270Degrees(const RotateFrameDesc *pDesc) { zv::ref::RotateUV270(pDesc); }

}  // extern "C"
