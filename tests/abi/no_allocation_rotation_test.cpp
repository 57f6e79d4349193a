// Frame rotation writes only the caller's buffers: every angle and every
// chroma layout runs without the heap (buffers are made before counting).
#include <vector>

#include "tests/abi/no_allocation_fixture.h"
#include "tests/frame_rotation/frame_desc.h"

namespace {

TEST_F(NoAllocation, FrameRotation) {
  constexpr int32_t kW = 64, kH = 48;
  std::vector<uint8_t> y(kW * kH, 1), u(kW * kH / 4, 2), v(kW * kH / 4, 3);
  // Holds 6144 bytes, more than the 4608 of a packed 64x48 frame. The direct chroma calls below
  // need the excess: a quarter turn gives 32 chroma rows of 48 bytes, which at offset 3072 and
  // stride 64 end at byte 5104.
  std::vector<uint8_t> nv21(kW * kH * 2, 0);  // 2 x semi-planar chroma pairs, interleaved
  std::vector<uint8_t> uv(kW * kH / 2, 4);
  const rotation_test::Plane luma{y.data(), 1, kW};
  // Both lambdas build a fresh descriptor over the shared planes. They run inside the counting
  // window, so building the descriptor must not allocate either.
  auto planar = [&] {
    return rotation_test::FrameDesc(
        kH, kW, luma, rotation_test::PlanarChroma(v.data(), kW / 2, u.data(), kW / 2));
  };
  auto semiPlanar = [&] {  // NV12 order: Cb at even bytes, so no shortcut applies
    return rotation_test::FrameDesc(kH, kW, luma,
                                    rotation_test::PairChroma(uv.data(), kW, /*crFirst=*/false));
  };
  std::vector<NamedCall> calls;
  // 45 is not a quarter turn; it puts an unsupported angle under the same check.
  for (int32_t angle : {0, 90, 180, 270, 45}) {
    // The angle is captured by value because the calls run only after the loop has ended; the
    // buffers outlive them and can be captured by reference.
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
    // Copies the function pointer into the closure, so the stored call does not depend on the
    // loop's reference.
    calls.push_back({c.first, [&, fn = c.second] {
                       RotateFrameDesc d = semiPlanar();
                       // Called directly, the chroma functions take no output pointer, so the
                       // destination is set here: 64 * 48 = 3072 bytes in, just behind the luma.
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
  // All names, closures and buffers exist by now, so their own allocations fall outside the
  // counting windows, which open one per call.
  ExpectNoAllocation(calls);
}

}  // namespace
