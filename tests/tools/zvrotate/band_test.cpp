// Frames larger than several bands, written to a file a band at a time:
// every angle, layout and output format, even sizes (cut into bands) and
// odd ones (cut at 0 and 90 degrees only), against the whole turned frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/zvrotate/tool_runner.h"
#include "tools/zvrotate/zvrotate_fixture.h"
#include "zvrotate/frame_layout.h"
#include "zvrotate/nv21_rotation.h"

namespace {

using namespace zvtest;

// The turned frames of `w` x `h` in each output format, as zvrotate writes
// them after -o.
struct Format {
  const char *option;
  std::vector<uint8_t> (*from)(const std::vector<uint8_t> &nv21, int w, int h);
};
const Format kFormats[] = {
    {"nv21", [](const std::vector<uint8_t> &nv21, int, int) { return nv21; }},
    {"nv12",
     [](const std::vector<uint8_t> &nv21, int w, int h) { return FromNv21(nv21, w, h, false); }},
    {"i420",
     [](const std::vector<uint8_t> &nv21, int w, int h) { return FromNv21(nv21, w, h, true); }},
    {"y4m",
     [](const std::vector<uint8_t> &nv21, int w, int h) {
       const std::vector<uint8_t> i420 = FromNv21(nv21, w, h, true);
       const std::string header = "YUV4MPEG2 W" + std::to_string(w) + " H" + std::to_string(h) +
                                  " F25:1 Ip A0:0 C420jpeg\n";
       std::vector<uint8_t> bytes(header.begin(), header.end());
       const size_t frame = i420.size() / 2;
       for (size_t at = 0; at < i420.size(); at += frame) {
         const std::string mark = "FRAME\n";
         bytes.insert(bytes.end(), mark.begin(), mark.end());
         bytes.insert(bytes.end(), i420.begin() + at, i420.begin() + at + frame);
       }
       return bytes;
     }},
};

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
        // Every format from I420, NV21 from every layout.
        for (const Format &f : kFormats) {
          if (l.name != "i420" && std::string(f.option) != "nv21") continue;
          SCOPED_TRACE(l.name + ", " + std::to_string(w) + "x" + std::to_string(h) + ", " +
                       std::to_string(angle) + " degrees, " + f.option);
          const RunResult r = dir.Run("zvrotate " + SizeArg(w, h) + " " + l.options + " -a " +
                                      std::to_string(angle) + " -o " + f.option + " in.yuv out");
          ASSERT_EQ(r.status, 0) << r.err;
          EXPECT_EQ(dir.Read("out"), f.from(nv21, ow, oh));
        }
      }
    }
  }
}

}  // namespace
