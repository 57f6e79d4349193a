// A temporary output longer than several writeback steps: written whole
// through the writeback, and still whole and on the disk when the file
// system refuses it; a direct output is left to the system.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"
#include "zvrotate/geometry/nv21_rotation.h"
#include "zvrotate/output/output_file.h"

namespace {

using namespace zvtest;

void CheckWriteback(int w, int h) {
  const long frameBytes = w * h * 3 / 2;
  const long count = 7 * zvrotate::kWritebackStep / 2 / frameBytes + 1;
  std::vector<Picture> frames;
  for (long i = 0; i < count; ++i) frames.push_back(RandomPicture(w, h, static_cast<unsigned>(i)));
  ScratchDir dir;
  dir.Write("in.yuv", Pack(frames, Named("i420", w, h)));
  const std::vector<uint8_t> want = ExpectedNv21(frames, 90);
  const struct {
    const char *what;
    const char *output;
    const char *faults;
    int status;
    const char *message;  // "" for a written output
  } kCases[] = {
      {"none for a direct output", "- >out.nv21", "syncrange::SIGTERM", 0, ""},
      {"the writeback started", "out.nv21", "", 0, ""},
      {"a file system without it", "out.nv21", "syncrange:out.nv21:ENOSYS", 0, ""},
      {"every band's write cut short", "out.nv21", "pwrite:out.nv21:SHORT", 0, ""},
      {"a file system that refuses it", "out.nv21", "syncrange:out.nv21:EINVAL", 0, ""},
      {"refused, the file is still synced at the end", "out.nv21",
       "syncrange:out.nv21:EINVAL,fsync:out.nv21:EIO", 2,
       "zvrotate: cannot write out.nv21: Input/output error\n"},
      {"started while the frames are written", "out.nv21", "syncrange:out.nv21:SIGTERM:once",
       128 + SIGTERM, nullptr},  // the shell names the signal
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    const RunResult r = RunWithFaults(
        dir, c.faults, SizeArg(w, h) + " -l i420 -a 90 in.yuv " + c.output + "; echo status $?");
    EXPECT_EQ(r.out, "status " + std::to_string(c.status) + "\n");
    if (c.status == 0) {
      ExpectSummary(r, static_cast<int>(count));
      EXPECT_EQ(dir.Read("out.nv21"), want);
      EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21"}));
      dir.Run("rm out.nv21");
    } else {
      if (c.message != nullptr) {
        EXPECT_EQ(r.err, c.message);
      }
      EXPECT_EQ(dir.Names(), std::set<std::string>{"in.yuv"});  // no temporary file left
    }
  }
}

TEST(ZvrotateWriteback, AnOutputOfManyStepsIsWholeWhateverTheWritebackDoes) {
  // Frames that do not divide the step, so that steps end inside frames:
  // written whole, and (the larger) a band at a time.
  const int sizes[][2] = {{320, 242}, {static_cast<int>(3 * zvrotate::kBandBytes / 1500), 1000}};
  for (const auto &s : sizes) {
    SCOPED_TRACE(SizeArg(s[0], s[1]));
    CheckWriteback(s[0], s[1]);
  }
}

}  // namespace
