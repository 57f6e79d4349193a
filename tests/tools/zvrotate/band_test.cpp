// Frames larger than several bands, written to a file a band at a time:
// every angle, layout and output format, even sizes (cut into bands) and
// odd ones (cut at 0 and 90 degrees only), against the whole turned frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/zvrotate/format_oracle.h"
#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"
#include "zvrotate/geometry/frame_layout.h"
#include "zvrotate/geometry/nv21_rotation.h"
#include "zvrotate/output/output_format.h"

namespace {

using namespace zvtest;

TEST(ZvrotateBands, FramesOfSeveralBandsTurnWholeInEveryLayoutAndFormat) {
  // A little over three bands a frame, at every angle.
  const int w3 = static_cast<int>(3 * zvrotate::kBandBytes / 1500 + 2) / 2 * 2;
  const int sizes[][2] = {{w3, 1000}, {w3 - 1, 1001}};
  for (const auto &s : sizes) {
    const int w = s[0], h = s[1];
    const std::vector<Picture> frames = {RandomPicture(w, h, 3), RandomPicture(w, h, 4)};
    std::vector<Layout> layouts = {Named("i420", w, h), Named("nv12", w, h)};
    for (const Layout &l : CustomLayouts(w, h)) layouts.push_back(l);
    for (int angle : {0, 90, 180, 270}) {
      zvrotate::FrameLayout shape;
      shape.width = w;
      shape.height = h;
      const bool cut = zvrotate::BandRows(shape, angle) > 0;
      // Only an odd height at 180 and an odd width at 270 are not cut.
      EXPECT_EQ(cut, (w % 2 == 0 && h % 2 == 0) || angle == 0 || angle == 90) << angle;
      const std::vector<uint8_t> nv21 = ExpectedNv21(frames, angle);
      const int ow = angle % 180 == 0 ? w : h, oh = angle % 180 == 0 ? h : w;
      for (const Layout &l : layouts) {
        ScratchDir dir;
        dir.Write("in.yuv", Pack(frames, l));
        // Every row of the format table from I420, NV21 (the first) from
        // every layout.
        for (size_t i = 0; i < zvrotate::kOutputFormatCount; ++i) {
          const zvrotate::OutputFormat &f = zvrotate::kOutputFormats[i];
          if (l.name != "i420" && i != 0) continue;
          SCOPED_TRACE(l.name + ", " + std::to_string(w) + "x" + std::to_string(h) + ", " +
                       std::to_string(angle) + " degrees, " + f.name);
          const RunResult r = dir.Run("zvrotate " + SizeArg(w, h) + " " + l.options + " -a " +
                                      std::to_string(angle) + " -o " + f.name + " in.yuv out");
          ASSERT_EQ(r.status, 0) << r.err;
          const std::vector<uint8_t> got = dir.Read("out");
          EXPECT_TRUE(AfterStreamHeader(f, got) == ExpectedFrames(f, nv21, ow, oh));
          // A stream header is written once, before the bands, as the row's
          // function has it for a raw input.
          if (f.streamHeader != nullptr) {
            zvrotate::StreamFacts facts;
            facts.width = ow;
            facts.height = oh;
            facts.angle = angle;
            const std::string header = f.streamHeader(facts);
            EXPECT_EQ(std::string(got.begin(), got.begin() + std::min(got.size(), header.size())),
                      header);
          }
        }
      }
    }
  }
}

}  // namespace
