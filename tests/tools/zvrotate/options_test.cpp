// zvrotate's options: every spelling of them through the tool, the limits of
// 32-bit strides, and the parser in the test's own process, where it can be
// called more than once, as the fuzz target does.
#include "zvrotate/run/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/rotation_levels.h"
#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"

namespace {

using namespace zvtest;

// The words stay the caller's: getopt may keep pointing into them.
zvrotate::Options Parse(std::vector<std::string> &words) {
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  return zvrotate::ParseOptions(static_cast<int>(words.size()), argv.data());
}

TEST(ZvrotateOptions, EachCallStartsAFreshScan) {
  // The first scan stops inside a cluster of short options, and a second
  // one that carried on from there would read the old cluster's "V".
  std::vector<std::string> first = {"zvrotate", "-hV"};
  EXPECT_TRUE(Parse(first).help);
  std::vector<std::string> second = {"zvrotate", "in.yuv", "-s4x2", "-li420", "-a90", "out.nv21"};
  const zvrotate::Options o = Parse(second);
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
  EXPECT_EQ(o.angle, 90);
  EXPECT_EQ(o.width, 4);
  EXPECT_EQ(o.input, "in.yuv");
  EXPECT_EQ(o.output, "out.nv21");
  // And again after an operand was moved behind the options.
  std::vector<std::string> third = {"zvrotate", "a", "-a", "180", "-s", "2x2", "-l", "nv12", "b"};
  const zvrotate::Options again = Parse(third);
  EXPECT_EQ(again.angle, 180);
  EXPECT_EQ(again.input, "a");
  EXPECT_EQ(again.output, "b");
}

TEST(ZvrotateOptions, EverySpellingOfTheOptionsMeansTheSame) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 31)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 4, 2)));
  dir.Write("-in.yuv", Pack(frames, Named("i420", 4, 2)));
  const std::vector<uint8_t> want = ExpectedNv21(frames, 90);
  const char *const commands[] = {
      "zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21",
      "zvrotate -s4x2 -li420 -a90 in.yuv out.nv21",
      "zvrotate --size=4x2 --layout=i420 --angle=90 in.yuv out.nv21",
      "zvrotate --size 4x2 --layout i420 --angle 90 in.yuv out.nv21",
      "zvrotate in.yuv out.nv21 -a 90 -l i420 -s 4x2",
      "zvrotate --siz=4x2 --lay i420 --ang=90 in.yuv out.nv21",  // unambiguous abbreviations
      "zvrotate -s 4x2 -l i420 -a 90 -- -in.yuv out.nv21",       // '--' ends the options
      "zvrotate -s 0000000000000000004x00000000000000000002 -l i420 -a 90 in.yuv out.nv21",
      "zvrotate -s 4x2 -l i420 -a 90 --frames 1 --skip 0 -o nv21 in.yuv out.nv21",
      "zvrotate -s 4x2 -l i420 -a 90 --frames 9223372036854775 --skip 0 in.yuv out.nv21",
      "zvrotate --preview=p.PNG -s 4x2 -l i420 -a 90 in.yuv out.nv21",
  };
  for (const char *command : commands) {
    SCOPED_TRACE(command);
    const RunResult r = dir.Run(command);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("out.nv21"), want);
  }
}

TEST(ZvrotateOptions, TakesStridesAtTheLimitsOf32Bits) {
  // One row per plane: a row stride of -2^31 is never applied, and a pixel
  // stride of 2^31 - 1 never for a plane one sample wide.
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(1, 1, 41)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 1, 1)));
  const RunResult r = dir.Run(
      "zvrotate -s 1x1 -l custom --y 0,2147483647,-2147483648 --u 1,-2147483648,2147483647 "
      "--v 2,1,-2147483648 -a 90 in.yuv out.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21"), ExpectedNv21(frames, 90));
}

TEST(ZvrotateOptions, AZvutilsIsaThatNamesNoLevelIsToldAndTheRunGoesOn) {
  // Every level of the build is taken without a word, as are an unset and
  // an empty cap; anything else is one line before the run, whose frames
  // are the same.
  const std::vector<std::string> levels = zvtool::RotationLevels();
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front(), "c");
  struct Case {
    const char *how;  // a shell command that leaves ZVUTILS_ISA as the case has it
    std::string value;
    bool told;
  };
  std::vector<Case> cases = {{"unset ZVUTILS_ISA", "", false}, {"export ZVUTILS_ISA=", "", false}};
  for (const std::string &level : levels) cases.push_back({"export ZVUTILS_ISA=", level, false});
  // Names of no level here: another family's, a level's in capitals, with
  // a blank, two of them.
  for (const char *other : {"neon", "sse2", "avx9", "C", "c ", "avx2,sse2"}) {
    if (std::find(levels.begin(), levels.end(), other) == levels.end()) {
      cases.push_back({"export ZVUTILS_ISA=", other, true});
    }
  }
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(5, 3, 81)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 5, 3)));
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.how) + "'" + c.value + "'");
    const std::string value = c.how[0] == 'u' ? "" : "'" + c.value + "'";
    const RunResult r =
        dir.Run(std::string(c.how) + value + "; zvrotate -s 5x3 -l i420 -a 90 in.yuv out.nv21");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("out.nv21"), ExpectedNv21(frames, 90));
    if (!c.told) {
      ExpectSummary(r, 1);
      continue;
    }
    const size_t eol = r.err.find('\n');
    const std::string first = r.err.substr(0, eol + 1);
    EXPECT_EQ(first, "zvrotate: " + zvtool::IsaWarning(c.value.c_str()) + "\n");
    EXPECT_EQ(first.find("zvrotate: ZVUTILS_ISA=" + c.value + " names no rotation level ("), 0u)
        << first;
    for (const std::string &level : levels) {
      EXPECT_NE(first.find(level), std::string::npos) << level << " unnamed: " << first;
    }
    ExpectSummary({r.status, r.out, r.err.substr(eol + 1)}, 1);
  }
}

}  // namespace
