/* Turns a 4 x 2 I420 camera frame by 90 degrees into NV21, as a calling
 * library would, and checks the bytes. Planar chroma is left to the caller
 * by RotateYUVPlanesByMountAngle, so the program interleaves it itself. */
#include <stdio.h>
#include <string.h>
#include <zvutils.h>

int main(void) {
  /* Luma rows 1 2 3 4 and 5 6 7 8; one chroma row: Cb 20 21, Cr 30 31. */
  const uint8_t frame[12] = {1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 30, 31};
  static const uint8_t expected[12] = {5, 1, 6, 2, 7, 3, 8, 4, 30, 20, 31, 21};
  uint8_t nv21[12] = {0};

  RotateFrameDesc desc;
  memset(&desc, 0, sizeof desc);
  desc.height = 2;
  desc.width = 4;
  desc.pSrcY = frame;
  desc.yPixelStride = 1;
  desc.yRowStride = 4;
  desc.pSrcCb = frame + 8;
  desc.cbPixelStride = 1;
  desc.cbRowStride = 2;
  desc.pSrcCr = frame + 10;
  desc.crPixelStride = 1;
  desc.crRowStride = 2;
  RotateYUVPlanesByMountAngle(nv21, &desc, 90);
  RotateUVPlaneBy90Degrees(&desc); /* the driver set pDstChroma and its stride */

  if (memcmp(nv21, expected, sizeof expected) != 0) {
    fprintf(stderr, "c_consumer: unexpected NV21 bytes\n");
    return 1;
  }
  if (zvLogEquipCallId("4294967297") != 1u) {
    fprintf(stderr, "c_consumer: unexpected call id\n");
    return 1;
  }
  printf("c_consumer: 4x2 I420 frame turned by 90 degrees into NV21 as expected\n");
  return 0;
}
