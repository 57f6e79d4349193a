// Which frames zvrotate writes: --skip, --frames and the preview's frame,
// and how many it knows it will write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"
#include "zvrotate/run/conversion.h"

namespace {

using namespace zvtest;

TEST(ZvrotateFrames, SkipFramesAndPreviewFrameChooseTheFrames) {
  ScratchDir dir;
  std::vector<Picture> frames;
  for (unsigned i = 0; i < 4; ++i) frames.push_back(RandomPicture(4, 2, 50 + i));
  dir.Write("in.yuv", Pack(frames, Named("i420", 4, 2)));
  auto some = [&](size_t first, size_t count) {
    return ExpectedNv21(
        std::vector<Picture>(frames.begin() + first, frames.begin() + first + count), 180);
  };
  const struct {
    const char *options;
    size_t first, count;
  } kCases[] = {
      {"--frames 2", 0, 2},          {"--skip 1", 1, 3},
      {"--skip=2 --frames=1", 2, 1}, {"--frames 9", 0, 4},
      {"--skip 3 --frames 5", 3, 1},
  };
  for (const auto &c : kCases) {
    const std::string rotate = std::string("zvrotate -s 4x2 -l i420 -a 180 ") + c.options;
    for (const std::string &command :
         {rotate + " in.yuv out.nv21", rotate + " - out.nv21 < in.yuv",
          rotate + " - - < in.yuv > out.nv21", "cat in.yuv | " + rotate + " - - > out.nv21"}) {
      SCOPED_TRACE(command);
      const RunResult r = dir.Run(command);
      ASSERT_EQ(r.status, 0) << r.err;
      ExpectSummary(r, static_cast<int>(c.count));
      EXPECT_EQ(dir.Read("out.nv21"), some(c.first, c.count));
    }
  }
  // The preview shows the chosen frame among those written.
  ASSERT_EQ(dir.Run("zvrotate -s 4x2 -l i420 -a 180 --skip 1 --preview-frame 2 --preview a.png "
                    "in.yuv out.nv21")
                .status,
            0);
  ASSERT_EQ(
      dir.Run("zvrotate -s 4x2 -l i420 -a 180 --skip 3 --preview b.png in.yuv out.nv21").status, 0);
  ASSERT_EQ(dir.Run("zvrotate -s 4x2 -l i420 -a 180 --preview c.png in.yuv out.nv21").status, 0);
  EXPECT_EQ(dir.Read("a.png"), dir.Read("b.png"));
  EXPECT_NE(dir.Read("a.png"), dir.Read("c.png"));
  // A device is no file: the same one on both sides is read and written.
  if (!dir.MakeDevice("zero")) GTEST_SKIP() << "no device node can be made in " << dir.path();
  const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 0 --frames 2 zero zero");
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectSummary(r, 2);
}

TEST(ZvrotateFrames, KnowsTheFramesToWriteFromTheInputOrFromFrames) {
  const struct {
    int64_t known, frames, want;
  } kCases[] = {
      {0, -1, 0},  // a pipe, every frame: unknown
      {0, 5, 5},   // a pipe with --frames: at most that many
      {7, -1, 7}, {7, 5, 5}, {3, 5, 3},
  };
  for (const auto &c : kCases) {
    EXPECT_EQ(zvrotate::FramesToWrite(c.known, c.frames), c.want) << c.known << ", " << c.frames;
  }
}

}  // namespace
