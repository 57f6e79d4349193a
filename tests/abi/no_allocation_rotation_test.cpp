// Frame rotation writes only the caller's buffers: every angle and every
// chroma layout runs without the heap (buffers are made before counting).
#include <vector>

#include "abi/no_allocation_fixture.h"

namespace {

TEST_F(NoAllocation, FrameRotation) {
  constexpr int32_t kW = 64, kH = 48;
  std::vector<uint8_t> y(kW * kH, 1), u(kW * kH / 4, 2), v(kW * kH / 4, 3);
  std::vector<uint8_t> nv21(kW * kH * 2, 0);  // 2 x semi-planar chroma pairs, interleaved
  std::vector<uint8_t> uv(kW * kH / 2, 4);
  auto planar = [&] {
    RotateFrameDesc d{};
    d.height = kH;
    d.width = kW;
    d.pSrcY = y.data();
    d.yPixelStride = 1;
    d.yRowStride = kW;
    d.pSrcCr = v.data();
    d.crPixelStride = 1;
    d.crRowStride = kW / 2;
    d.pSrcCb = u.data();
    d.cbPixelStride = 1;
    d.cbRowStride = kW / 2;
    return d;
  };
  auto semiPlanar = [&] {  // NV12 order: Cb at even bytes, so no shortcut applies
    RotateFrameDesc d = planar();
    d.pSrcCb = uv.data();
    d.pSrcCr = uv.data() + 1;
    d.cbPixelStride = d.crPixelStride = 2;
    d.cbRowStride = d.crRowStride = kW;
    return d;
  };
  std::vector<NamedCall> calls;
  for (int32_t angle : {0, 90, 180, 270, 45}) {
    calls.push_back({"RotateYUVPlanesByMountAngle planar " + std::to_string(angle), [&, angle] {
                       RotateFrameDesc d = planar();
                       RotateYUVPlanesByMountAngle(nv21.data(), &d, angle);
                     }});
    calls.push_back(
        {"RotateYUVPlanesByMountAngle semi-planar " + std::to_string(angle), [&, angle] {
           RotateFrameDesc d = semiPlanar();
           RotateYUVPlanesByMountAngle(nv21.data(), &d, angle);
         }});
  }
  calls.push_back({"RotateYPlaneBy0Degrees",
                   [&] { RotateYPlaneBy0Degrees(nv21.data(), y.data(), kH, kW, kW, 1); }});
  calls.push_back({"RotateYPlaneBy90Degrees",
                   [&] { RotateYPlaneBy90Degrees(nv21.data(), y.data(), kH, kW, kW, 1); }});
  calls.push_back({"RotateYPlaneBy180Degrees",
                   [&] { RotateYPlaneBy180Degrees(nv21.data(), y.data(), kH, kW, kW, 1); }});
  calls.push_back({"RotateYPlaneBy270Degrees",
                   [&] { RotateYPlaneBy270Degrees(nv21.data(), y.data(), kH, kW, kW, 1); }});
  calls.push_back({"RotateYPlaneBy0DegreesContigous",
                   [&] { RotateYPlaneBy0DegreesContigous(nv21.data(), y.data(), kH, kW, kW); }});
  using UvRotate = void (*)(const RotateFrameDesc *);
  const std::pair<const char *, UvRotate> uvCalls[] = {
      {"RotateUVPlaneBy0Degrees", RotateUVPlaneBy0Degrees},
      {"RotateUVPlaneBy90Degrees", RotateUVPlaneBy90Degrees},
      {"RotateUVPlaneBy180Degrees", RotateUVPlaneBy180Degrees},
      {"RotateUVPlaneBy270Degrees", RotateUVPlaneBy270Degrees}};
  for (const auto &c : uvCalls) {
    calls.push_back({c.first, [&, fn = c.second] {
                       RotateFrameDesc d = semiPlanar();
                       d.pDstChroma = nv21.data() + kW * kH;
                       d.dstChromaRowStride = kW;
                       fn(&d);
                     }});
  }
  calls.push_back({"RotateUVPlane", [&] {
                     RotateFrameDesc d = semiPlanar();
                     d.pDstChroma = nv21.data() + kW * kH;
                     d.dstChromaRowStride = kW;
                     RotateUVPlane(&d, 90);
                   }});
  ExpectNoAllocation(calls);
}

}  // namespace
