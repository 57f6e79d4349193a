// The five exported luma entry points, each one call through the active
// kernel level's table (dispatch.h).
#include "frame_rotation/dispatch.h"
#include "zvutils.h"

extern "C" {

// The luma table is indexed by clockwise quarter turns, 0 to 3, so its entries must keep that
// order. Arguments pass through unchecked.
void RotateYPlaneBy0Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                            int32_t rowStride, int32_t pixelStride) {
  zv::rot::Calls().luma[0](pDst, pSrc, height, width, rowStride, pixelStride);
}

// Sample (i, j) lands at row j, column height - 1 - i of a packed plane whose rows are height
// bytes long.
void RotateYPlaneBy90Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                             int32_t rowStride, int32_t pixelStride) {
  zv::rot::Calls().luma[1](pDst, pSrc, height, width, rowStride, pixelStride);
}

// Sample (i, j) lands at (height - 1 - i, width - 1 - j); the plane keeps its shape.
void RotateYPlaneBy180Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                              int32_t rowStride, int32_t pixelStride) {
  zv::rot::Calls().luma[2](pDst, pSrc, height, width, rowStride, pixelStride);
}

// Sample (i, j) lands at row width - 1 - j, column i.
void RotateYPlaneBy270Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height, int32_t width,
                              int32_t rowStride, int32_t pixelStride) {
  zv::rot::Calls().luma[3](pDst, pSrc, height, width, rowStride, pixelStride);
}

// Takes no pixel stride: samples must be adjacent, since whole rows are copied.
void RotateYPlaneBy0DegreesContigous(uint8_t *pDst, const uint8_t *pSrc, int32_t height,
                                     int32_t width, int32_t rowStride) {
  zv::rot::Calls().lumaRows(pDst, pSrc, height, width, rowStride);
}

}  // extern "C"
