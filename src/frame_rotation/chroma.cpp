// RotateUVPlane (layout test, traces, dispatch by angle) and the four exported
// per-angle chroma functions, each one call through the active kernel
// level's table (dispatch.h).
#include "frame_rotation/dispatch.h"
#include "frame_rotation/layout.h"
#include "zvlog/trace.h"
#include "zvutils.h"

extern "C" {

void RotateUVPlane(const RotateFrameDesc *pDesc, int32_t mountAngle) {
  const zv::rot::ChromaLayout l = zv::rot::ClassifyChroma(*pDesc);
  // Planar and already-NV21 chroma are recognised and left to the caller:
  // the destination keeps its contents whatever the angle.
  if (l.kind == zv::rot::ChromaKind::kPlanar) {
    ZV_TRACE(16, "H263 RoatateUVPlane:NV21 : input data was I420/YV12 or similar");
    return;
  }
  if (l.kind == zv::rot::ChromaKind::kPairs && !l.swap) {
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

void RotateUVPlaneBy0Degrees(const RotateFrameDesc *pDesc) { zv::rot::Calls().chroma[0](pDesc); }

void RotateUVPlaneBy90Degrees(const RotateFrameDesc *pDesc) { zv::rot::Calls().chroma[1](pDesc); }

void RotateUVPlaneBy180Degrees(const RotateFrameDesc *pDesc) {
  ZV_TRACE(16, "RotateUVPlaneBy180Degrees width %d, height %d", pDesc->width, pDesc->height);
  zv::rot::Calls().chroma[2](pDesc);
}

void RotateUVPlaneBy270Degrees(const RotateFrameDesc *pDesc) { zv::rot::Calls().chroma[3](pDesc); }

}  // extern "C"
