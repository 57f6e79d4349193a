// libyuv as an independent oracle: the same frames rotated by libyuv (into
// I420, then merged into NV21 order) must give our bytes, for I420, NV12 and
// NV21 sources at all four angles.
#include <gtest/gtest.h>
#include <libyuv.h>

#include <string>
#include <vector>

#include "frame_rotation/rotation_twins.h"
#include "tests/frame_rotation/frame_desc.h"
#include "zvutils.h"

namespace {

enum class Source { kI420, kNv12, kNv21 };

libyuv::RotationMode Mode(int angle) {
  return angle == 90    ? libyuv::kRotate90
         : angle == 180 ? libyuv::kRotate180
         : angle == 270 ? libyuv::kRotate270
                        : libyuv::kRotate0;
}

TEST(RotationAgainstLibyuv, FramesAtEveryAngle) {
  const int sizes[][2] = {{176, 144}, {64, 48}, {33, 17}, {130, 66}, {16, 16}};
  for (const auto &s : sizes) {
    const int w = s[0], h = s[1], w2 = (w + 1) / 2, h2 = (h + 1) / 2;
    std::vector<uint8_t> y(static_cast<size_t>(w * h)), u(static_cast<size_t>(w2 * h2)),
        v(u.size()), pairs(2 * u.size());
    uint32_t seed = 77;
    for (auto *p : {&y, &u, &v, &pairs}) {
      for (auto &b : *p) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    }
    for (Source src : {Source::kI420, Source::kNv12, Source::kNv21}) {
      for (int angle : {0, 90, 180, 270}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " source " +
                     std::to_string(static_cast<int>(src)) + " angle " + std::to_string(angle));
        const bool quarter = angle == 90 || angle == 270;
        const int tw = quarter ? h : w, tw2 = quarter ? h2 : w2, th2 = quarter ? w2 : h2;

        // libyuv: rotate into I420, then merge V and U into NV21 order.
        std::vector<uint8_t> expect(y.size() + pairs.size()), eu(u.size()), ev(u.size());
        const uint8_t *su = src == Source::kI420   ? u.data()
                            : src == Source::kNv12 ? pairs.data()
                                                   : pairs.data() + 1;
        const uint8_t *sv = src == Source::kI420   ? v.data()
                            : src == Source::kNv12 ? pairs.data() + 1
                                                   : pairs.data();
        const int ps = src == Source::kI420 ? 1 : 2;
        ASSERT_EQ(
            libyuv::Android420ToI420Rotate(y.data(), w, su, ps * w2, sv, ps * w2, ps, expect.data(),
                                           tw, eu.data(), tw2, ev.data(), tw2, w, h, Mode(angle)),
            0);
        libyuv::MergeUVPlane(ev.data(), tw2, eu.data(), tw2, expect.data() + y.size(), 2 * tw2, tw2,
                             th2);

        // Ours: the driver, which writes the chroma only for NV12 order;
        // the per-angle functions for the other two layouts.
        std::vector<uint8_t> got(expect.size(), 0);
        RotateFrameDesc d = rotation_test::FrameDesc(h, w, {y.data(), 1, w},
                                                     {{sv, ps, ps * w2}, {su, ps, ps * w2}});
        RotateYUVPlanesByMountAngle(got.data(), &d, angle);
        if (src != Source::kNv12) zv::rot::TwinsFor(angle).chroma(&d);
        EXPECT_TRUE(got == expect);
      }
    }
  }
}

}  // namespace
