// zvrotate as a program: what it writes for each layout, angle, output
// format and choice of frames, through files and pipes, how each option may
// be spelt, and the progress it shows.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <zvutils.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/zvrotate/tool_runner.h"
#include "tools/zvrotate/zvrotate_fixture.h"
#include "zvrotate/conversion.h"
#include "zvrotate/output_format.h"
#include "zvrotate/progress.h"

namespace {

using namespace zvtest;

// ---- What it writes --------------------------------------------------------

TEST(ZvrotateOutput, EveryFrameOfEveryLayoutTurnsIntoNv21) {
  const int sizes[][2] = {{5, 3}, {6, 4}, {1, 1}, {3, 7}};
  for (const auto &s : sizes) {
    const int w = s[0], h = s[1];
    const std::vector<Picture> frames = {RandomPicture(w, h, 1), RandomPicture(w, h, 2)};
    std::vector<Layout> layouts = {Named("i420", w, h), Named("yv12", w, h), Named("nv12", w, h),
                                   Named("nv21", w, h)};
    for (const Layout &l : CustomLayouts(w, h)) layouts.push_back(l);
    for (const Layout &l : layouts) {
      ScratchDir dir;
      dir.Write("in.yuv", Pack(frames, l));
      for (int angle : {0, 90, 180, 270}) {
        SCOPED_TRACE(l.name + ", " + std::to_string(w) + "x" + std::to_string(h) + ", " +
                     std::to_string(angle) + " degrees");
        const RunResult r = dir.Run("zvrotate " + SizeArg(w, h) + " " + l.options + " -a " +
                                    std::to_string(angle) + " in.yuv out.nv21");
        ASSERT_EQ(r.status, 0) << r.err;
        ExpectSummary(r, 2);
        EXPECT_EQ(dir.Read("out.nv21"), ExpectedNv21(frames, angle));
      }
    }
  }
}

TEST(ZvrotateOutput, WritesEachOutputFormat) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(5, 3, 11), RandomPicture(5, 3, 12)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 5, 3)));
  const std::vector<uint8_t> nv21 = ExpectedNv21(frames, 90);  // 3x5 frames
  std::vector<Picture> turned;
  for (size_t f = 0; f < 2; ++f) {
    // The turned pictures as planes, for the Y4M reference.
    Picture t{3, 5, 2, 3, {}, {}, {}};
    const uint8_t *p = nv21.data() + f * 27;
    t.y.assign(p, p + 15);
    for (int i = 0; i < 6; ++i) t.v.push_back(p[15 + 2 * i]), t.u.push_back(p[16 + 2 * i]);
    turned.push_back(t);
  }
  const struct {
    const char *option;
    std::vector<uint8_t> want;
  } kCases[] = {
      {"", nv21},
      {"-o nv21", nv21},
      {"--output-format=nv12", FromNv21(nv21, 3, 5, false)},
      {"-oi420", FromNv21(nv21, 3, 5, true)},
      {"-o y4m", Y4m(turned, " F25:1 Ip A0:0 C420jpeg")},
      {"-o y4m -r 30000:1001", Y4m(turned, " F30000:1001 Ip A0:0 C420jpeg")},
      {"-o y4m --frame-rate=50", Y4m(turned, " F50:1 Ip A0:0 C420jpeg")},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.option);
    const RunResult r =
        dir.Run(std::string("zvrotate -s 5x3 -l i420 -a 90 ") + c.option + " in.yuv out");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read("out"), c.want);
  }
  // Every format in the tool's table has its case here.
  for (size_t i = 0; i < zvrotate::kOutputFormatCount; ++i) {
    const std::string name = zvrotate::kOutputFormats[i].name;
    EXPECT_TRUE(std::any_of(std::begin(kCases), std::end(kCases), [&](const auto &c) {
      return strstr(c.option, name.c_str());
    })) << name;
  }
}

// What a format's columns say its chroma is, from NV21's Cr/Cb pairs.
std::vector<uint8_t> ExpectedChroma(const zvrotate::OutputFormat &f, const uint8_t *vu,
                                    size_t pairs) {
  std::vector<uint8_t> cb(pairs), cr(pairs), want;
  for (size_t i = 0; i < pairs; ++i) cr[i] = vu[2 * i], cb[i] = vu[2 * i + 1];
  const std::vector<uint8_t> &first = f.cbFirst ? cb : cr;
  const std::vector<uint8_t> &second = f.cbFirst ? cr : cb;
  if (f.chroma == zvrotate::ChromaLayout::kPlanes) {
    want = first;
    want.insert(want.end(), second.begin(), second.end());
  } else {
    for (size_t i = 0; i < pairs; ++i) want.push_back(first[i]), want.push_back(second[i]);
  }
  return want;
}

// The writers go in blocks with a tail: lengths on, below and around the
// block edges, against what each row of the table says.
TEST(ZvrotateOutput, ChromaWritersMatchTheirFormatAtEveryLength) {
  for (size_t pairs : {0, 1, 31, 32, 33, 63, 64, 65, 100, 2145}) {
    std::vector<uint8_t> vu(2 * pairs);
    for (size_t i = 0; i < vu.size(); ++i) vu[i] = static_cast<uint8_t>(i * 7 + i / 256);
    for (size_t f = 0; f < zvrotate::kOutputFormatCount; ++f) {
      const zvrotate::OutputFormat &format = zvrotate::kOutputFormats[f];
      SCOPED_TRACE(std::string(format.name) + ", " + std::to_string(pairs) + " pairs");
      std::vector<uint8_t> got(2 * pairs + 1, 0xEE);
      zvrotate::ChromaFromNv21(format, vu.data(), pairs, got.data());
      EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end() - 1),
                ExpectedChroma(format, vu.data(), pairs));
      EXPECT_EQ(got.back(), 0xEE) << "wrote past its 2 * pairs bytes";
      // NV21's own order is written from the frame itself.
      const uint8_t pair[2] = {0, 7};  // Cr 0, Cb 7
      const bool asNv21 = ExpectedChroma(format, pair, 1) == std::vector<uint8_t>({0, 7});
      EXPECT_EQ(zvrotate::RewritesChroma(format), !asNv21) << "the first pair is Cr 0, Cb 7";
    }
  }
}

// Every row of the table, through the tool, at sizes whose chroma spans
// many pages and whose frame fills more than a huge page.
TEST(ZvrotateOutput, EveryFormatOfTheTableHoldsLargeFrames) {
  const int sizes[][2] = {{640, 480}, {1920, 1088}};
  for (const auto &s : sizes) {
    const int w = s[0], h = s[1];
    ScratchDir dir;
    const std::vector<Picture> frames = {RandomPicture(w, h, 61), RandomPicture(w, h, 62)};
    dir.Write("in.yuv", Pack(frames, Named("i420", w, h)));
    const std::vector<uint8_t> nv21 = ExpectedNv21(frames, 90);
    const size_t luma = static_cast<size_t>(w) * h, frameBytes = nv21.size() / 2;
    for (size_t f = 0; f < zvrotate::kOutputFormatCount; ++f) {
      const zvrotate::OutputFormat &format = zvrotate::kOutputFormats[f];
      SCOPED_TRACE(std::string(format.name) + ", " + std::to_string(w) + "x" + std::to_string(h));
      const RunResult r = dir.Run(std::string("zvrotate ") + SizeArg(w, h) + " -l i420 -a 90 -o " +
                                  format.name + " in.yuv out");
      ASSERT_EQ(r.status, 0) << r.err;
      std::vector<uint8_t> got = dir.Read("out");
      // The stream's header is its first line; the table's own function
      // writes it, and its content is the Y4M tests' business.
      if (format.streamHeader != nullptr) {
        const auto eol = std::find(got.begin(), got.end(), '\n');
        ASSERT_NE(eol, got.end());
        got.erase(got.begin(), eol + 1);
      }
      std::vector<uint8_t> want;
      for (size_t i = 0; i < 2; ++i) {
        const uint8_t *frame = nv21.data() + i * frameBytes;
        if (format.frameHeader != nullptr) {
          want.insert(want.end(), format.frameHeader,
                      format.frameHeader + strlen(format.frameHeader));
        }
        want.insert(want.end(), frame, frame + luma);
        const std::vector<uint8_t> chroma =
            ExpectedChroma(format, frame + luma, (frameBytes - luma) / 2);
        want.insert(want.end(), chroma.begin(), chroma.end());
      }
      EXPECT_TRUE(got == want) << got.size() << " bytes, not the " << want.size() << " expected";
    }
  }
}

TEST(ZvrotateOutput, ReadsY4mAndKeepsItsRateAndTurnsItsAspect) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(5, 3, 21), RandomPicture(5, 3, 22)};
  const std::vector<uint8_t> want = ExpectedNv21(frames, 270);
  // Every 4:2:0 chroma tag, frame headers with and without parameters, an
  // X comment, and the header alone naming the size.
  // An unknown rate (F0:0), and lines ended by CR LF as some writers do.
  const struct {
    const char *header;
    const char *frameParams;
    const char *options;
    const char *eol;
  } kCases[] = {
      {" F30000:1001 Ip A0:0 C420jpeg XYSCSS=420JPEG", "", "", "\n"},
      {" F25:1 Ip A1:1 C420paldv", " Ixyz Xcomment", "-s 5x3", "\n"},
      {" F25:1 I? A1:1 C420mpeg2", "", "-l i420", "\n"},
      {" F25:1 C420", " Ip", "-s5x3 -li420", "\n"},
      {"", "", "", "\n"},
      {" F0:0 Ip A0:0 C420jpeg", "", "", "\n"},
      {" F25:1 Ip A0:0 C420jpeg", "", "", "\r\n"},
      {" F25:1 C420mpeg2", " Ixyz", "", "\r\n"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(std::string(c.header) + (c.eol[0] == '\r' ? ", CR LF" : ""));
    dir.Write("in.y4m", Y4m(frames, c.header, c.frameParams, c.eol));
    for (const char *how : {"in.y4m out.nv21", "- out.nv21 < in.y4m", "- - < in.y4m > out.nv21"}) {
      SCOPED_TRACE(how);
      const RunResult r = dir.Run(std::string("zvrotate -a 270 ") + c.options + " " + how);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(dir.Read("out.nv21"), want);
    }
  }
  // Y4M out keeps the input's frame rate and, turned a quarter, swaps its
  // pixel aspect; a turn keeps the siting tag only at 0 degrees. An unknown
  // rate is --frame-rate's or 25, an absent chroma tag the format's default.
  const struct {
    const char *input;
    const char *options;
    const char *header;
  } kHeaders[] = {
      {" F30000:1001 Ip A4:3 C420mpeg2", "-a 90 -o y4m",
       "YUV4MPEG2 W3 H5 F30000:1001 Ip A3:4 C420jpeg\n"},
      {" F30000:1001 Ip A4:3 C420mpeg2", "-a 180 -o y4m",
       "YUV4MPEG2 W5 H3 F30000:1001 Ip A4:3 C420jpeg\n"},
      {" F30000:1001 Ip A4:3 C420mpeg2", "-a 0 -o y4m -r 24",
       "YUV4MPEG2 W5 H3 F24:1 Ip A4:3 C420mpeg2\n"},
      {" F30000:1001 Ip A4:3 C420mpeg2", "-a 270 -o y4m",
       "YUV4MPEG2 W3 H5 F30000:1001 Ip A3:4 C420jpeg\n"},
      {" F0:0 A4:3 C420paldv", "-a 0 -o y4m", "YUV4MPEG2 W5 H3 F25:1 Ip A4:3 C420paldv\n"},
      {" F0:0", "-a 0 -o y4m -r 30000:1001", "YUV4MPEG2 W5 H3 F30000:1001 Ip A0:0 C420jpeg\n"},
      {" F50:1 Ip", "-a 0 -o y4m", "YUV4MPEG2 W5 H3 F50:1 Ip A0:0 C420jpeg\n"},
  };
  for (const auto &c : kHeaders) {
    SCOPED_TRACE(std::string(c.input) + ", " + c.options);
    dir.Write("in.y4m", Y4m(frames, c.input));
    const RunResult r = dir.Run(std::string("zvrotate ") + c.options + " in.y4m out.y4m");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> got = dir.Read("out.y4m");
    EXPECT_EQ(std::string(got.begin(), got.begin() + strlen(c.header)), c.header);
  }
}

TEST(ZvrotateOutput, StdinAndStdoutCarryTheSameBytesAsFiles) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(5, 3, 3), RandomPicture(5, 3, 4),
                                       RandomPicture(5, 3, 5)};
  dir.Write("in.yuv", Pack(frames, Named("nv12", 5, 3)));
  const std::vector<uint8_t> want = ExpectedNv21(frames, 270);
  const char *const commands[] = {
      "cat in.yuv | zvrotate -s 5x3 -l nv12 -a 270 - - > got.nv21",  // pipe to pipe
      "cat in.yuv | zvrotate -s 5x3 -l nv12 -a 270 - got.nv21",      // pipe to file
      "zvrotate -s 5x3 -l nv12 -a 270 - got.nv21 < in.yuv",          // file on stdin
      "zvrotate -s 5x3 -l nv12 -a 270 in.yuv - > got.nv21",          // file to stdout
      // A pipe or a file behind a link of /proc, as ffmpeg and dd write it.
      "zvrotate -s 5x3 -l nv12 -a 270 in.yuv /dev/stdout | cat > got.nv21",
      "zvrotate -s 5x3 -l nv12 -a 270 in.yuv /dev/fd/1 | cat > got.nv21",
      "zvrotate -s 5x3 -l nv12 -a 270 in.yuv /dev/stdout > got.nv21",
      "bash -c \"" ZVROTATE_COMMAND
      " -s 5x3 -l nv12 -a 270 in.yuv >(cat > got.nv21); wait \\$!\"",  // process substitution
  };
  for (const char *command : commands) {
    SCOPED_TRACE(command);
    const RunResult r = dir.Run(command);
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectSummary(r, 3);
    EXPECT_EQ(dir.Read("got.nv21"), want);
  }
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
  const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 0 --frames 2 /dev/zero /dev/zero");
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

TEST(ZvrotateVersion, NamesTheToolAndTheLibraryVersion) {
  EXPECT_STREQ(ZVUTILS_VERSION_STRING, ZV_PROJECT_VERSION);  // the build took the header's
  EXPECT_EQ(std::to_string(ZVUTILS_VERSION_MAJOR) + "." + std::to_string(ZVUTILS_VERSION_MINOR) +
                "." + std::to_string(ZVUTILS_VERSION_PATCH),
            ZVUTILS_VERSION_STRING);
  ScratchDir dir;
  for (const char *command : {"zvrotate --version", "zvrotate -V", "zvrotate -s 4x2 --version"}) {
    const RunResult r = dir.Run(command);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("zvrotate (zvutils) ") + ZV_PROJECT_VERSION + "\n") << command;
    EXPECT_EQ(r.err, "");
  }
}

TEST(ZvrotateOutput, ShowsProgressOnlyOnATerminalWithTheRightShare) {
  ScratchDir dir;
  dir.Write("frame.yuv", std::vector<uint8_t>(12, 0x80));  // one 4x2 frame
  // Three frames larger than a pipe's buffer (zvrotate asks for a
  // megabyte), into a FIFO whose reader starts a second late: the first
  // frame is done after a second, the rest at once. `script` gives the
  // tool a terminal for stderr and copies what appears there to its own
  // stdout; it starts a shell of its own, so the tool is named by its
  // command.
  dir.Write("big.yuv", std::vector<uint8_t>(3 * 1572864, 0x80));  // 1024x1024 i420
  RunResult r = dir.Run(
      "mkfifo slow && { { exec 3< slow; sleep 1; cat <&3 > out.nv21; } & } && script -qec \"" +
      std::string(ZVROTATE_COMMAND) + " -s 1024x1024 -l i420 -a 90 big.yuv slow\" /dev/null; wait");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21").size(), 3u * 1572864);
  int lines = 0;
  for (size_t at = r.out.find("zvrotate: frame "); at != std::string::npos;
       at = r.out.find("zvrotate: frame ", at + 1), ++lines) {
    int done = 0, total = 0, percent = 0;
    ASSERT_EQ(
        sscanf(r.out.c_str() + at, "zvrotate: frame %d of %d (%d%%)", &done, &total, &percent), 3)
        << r.out.substr(at);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(percent, done * 100 / total) << r.out.substr(at, 30);
  }
  EXPECT_GE(lines, 2) << r.out;
  EXPECT_NE(r.out.find("zvrotate: frame 1 of 3 (33%)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("zvrotate: frame 3 of 3 (100%)\r\n"), std::string::npos) << r.out;

  // A quick run shows nothing on a terminal, and a slow one off a terminal
  // only its summary.
  r = dir.Run("script -qec \"" + std::string(ZVROTATE_COMMAND) +
              " -s 4x2 -l i420 -a 90 frame.yuv out.nv21\" /dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The clock starts with the run, not at its first frame: a run that
  // waits a second for its input to be opened shows its line at the end.
  r = dir.Run("mkfifo late && { { sleep 1; cat frame.yuv > late; } & } && script -qec \"" +
              std::string(ZVROTATE_COMMAND) +
              " -s 4x2 -l i420 -a 90 late out.nv21\" /dev/null; wait");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\rzvrotate: frame 1\r\n"), std::string::npos) << r.out;
  // Nor does one that takes less than half a second, though longer than the
  // interval between updates.
  r = dir.Run("script -qec \"{ cat frame.yuv; sleep 0.3; cat frame.yuv; } | " +
              std::string(ZVROTATE_COMMAND) + " -s 4x2 -l i420 -a 90 - out.nv21\" /dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  r = dir.Run(
      "{ cat frame.yuv; sleep 1; cat frame.yuv; } | zvrotate -s 4x2 -l i420 -a 90 - out.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectSummary(r, 2);
}

TEST(ZvrotateOutput, ProgressStaysWithinItsEstimateAndAnErrorStartsAFreshLine) {
  ScratchDir dir;
  dir.Write("frame.yuv", std::vector<uint8_t>(12, 0x80));  // one 4x2 frame
  // A Y4M file of one 1024x1024 frame (more than a pipe holds) grows by
  // two while the tool waits for its output's reader: the estimate it
  // measured is one frame short.
  std::vector<uint8_t> y4m = Bytes("YUV4MPEG2 W1024 H1024 F25:1\nFRAME\n");
  y4m.resize(y4m.size() + 1572864, 0x80);
  dir.Write("in.y4m", y4m);
  std::vector<uint8_t> more = Bytes("FRAME\n");
  more.resize(6 + 1572864, 0x80);
  more.insert(more.end(), more.begin(), more.end());
  dir.Write("more", more);
  RunResult r = dir.Run(
      "mkfifo slow && { { exec 3< slow; cat more >> in.y4m; sleep 1; cat <&3 > out.nv21; } & } && "
      "script -qec \"" +
      std::string(ZVROTATE_COMMAND) + " -a 90 in.y4m slow\" /dev/null; wait");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21").size(), 3u * 1572864);
  EXPECT_NE(r.out.find("zvrotate: frame 1 of 1 (100%)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\rzvrotate: frame 3\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" of 1 (2"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" of 1 (3"), std::string::npos) << r.out;

  // A progress line is ended before the error that follows it.
  r = dir.Run("script -qec \"{ cat frame.yuv; sleep 0.7; cat frame.yuv; sleep 0.3; printf x; } | " +
              std::string(ZVROTATE_COMMAND) + " -s 4x2 -l i420 -a 90 - out.nv21\" /dev/null");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("\rzvrotate: frame 2\r\nzvrotate: stdin: 25 bytes are not a whole number"),
            std::string::npos)
      << r.out;
}

// The progress line on a clock of the test's own: the run's clock starts
// when the line is made, in steps of 1/64 s (exact in binary, and 0.2 s is
// not a whole number of them).
double gNow = 0;
double TestClock() { return gNow; }

// What the line printed, on a terminal or off one, as `run` moves the clock.
template <typename Run>
std::string ProgressText(bool terminal, int64_t total, Run run) {
  char *text = nullptr;
  size_t length = 0;
  FILE *out = open_memstream(&text, &length);
  gNow = 100;
  {
    zvrotate::Progress progress(terminal, TestClock, out);
    progress.SetTotal(total);
    run(progress);
  }
  fclose(out);
  std::string s(text, length);
  free(text);
  return s;
}

TEST(ZvrotateProgress, RedrawsAFewTimesASecondFromHalfASecondOn) {
  // 128 frames in 2 s: shown first at frame 32, then every 13th frame.
  const std::string text = ProgressText(true, 128, [](zvrotate::Progress &p) {
    for (int i = 1; i <= 128; ++i) {
      gNow = 100 + i / 64.0;
      p.Update(i);
    }
  });
  std::string want;
  for (int frame = 32; frame <= 128; frame += 13) {
    want += "\rzvrotate: frame " + std::to_string(frame) + " of 128 (" +
            std::to_string(frame * 100 / 128) + "%)";
  }
  EXPECT_EQ(text, want);
}

TEST(ZvrotateProgress, CountsFromTheStartOfTheRunToTheEndOfItsCommit) {
  const struct {
    const char *what;
    bool terminal;
    int64_t total;
    double updateAt, finishAt;  // seconds into the run
    const char *want;
  } kCases[] = {
      // The frames came quickly, the commit took the rest.
      {"a long commit", true, 2, 0.125, 0.625, "\rzvrotate: frame 2 of 2 (100%)\n"},
      {"a quick run", true, 2, 0.125, 0.375, ""},
      {"an unknown total", true, 0, 0.125, 0.75, "\rzvrotate: frame 2\n"},
      {"shown, then a few more frames", true, 1, 0.5, 0.625,
       "\rzvrotate: frame 1 of 1 (100%)\rzvrotate: frame 2\n"},
      {"off a terminal", false, 2, 0.75, 1.5, "zvrotate: 2 frames written in 1.500 s\n"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string text = ProgressText(c.terminal, c.total, [&c](zvrotate::Progress &p) {
      gNow = 100 + c.updateAt;
      p.Update(1);
      gNow = 100 + c.finishAt;
      p.Finish(2);
    });
    EXPECT_EQ(text, c.want);
  }
}

TEST(ZvrotateHelp, NamesEveryOptionAndTheExitStatus) {
  ScratchDir dir;
  for (const char *command : {"zvrotate --help", "zvrotate -h"}) {
    const RunResult r = dir.Run(command);
    EXPECT_EQ(r.status, 0);
    for (const char *word :
         {"--size", "--layout", "--angle", "--output-format", "--frame-rate", "--frames", "--skip",
          "--preview", "--preview-frame", "--generate-sample", "--y", "--u", "--v", "--frame-bytes",
          "--version", "Exit status"}) {
      EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
  }
}

TEST(ZvrotateHelp, HelpAndManPageNameEveryOutputFormat) {
  ScratchDir dir;
  const RunResult r = dir.Run("zvrotate --help");
  std::ifstream in(ZVROTATE_MAN_PAGE);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The formats in the page's paragraph on --output-format, each in bold.
  const size_t from = page.find("\\-\\-output\\-format");
  ASSERT_NE(from, std::string::npos);
  const std::string paragraph = page.substr(from, page.find(".TP", from) - from);
  for (size_t i = 0; i < zvrotate::kOutputFormatCount; ++i) {
    const zvrotate::OutputFormat &f = zvrotate::kOutputFormats[i];
    SCOPED_TRACE(f.name);
    EXPECT_NE(r.out.find(std::string(" ") + f.name + " "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(f.help), std::string::npos) << r.out;
    // One row a line, indented below the option, each help in one column.
    const size_t at = r.out.find(f.help);
    const size_t begin = r.out.rfind('\n', at) + 1;
    const std::string line = r.out.substr(begin, r.out.find('\n', at) - begin);
    EXPECT_EQ(line.find(f.name), 30u) << line;
    EXPECT_EQ(line.find(f.help), 36u) << line;
    EXPECT_EQ(line.size(), 36u + strlen(f.help)) << line;
    // ".B name" or ".BR name ..." at the start of a line.
    const bool bold = paragraph.find("\n.B " + std::string(f.name) + "\n") != std::string::npos ||
                      paragraph.find("\n.BR " + std::string(f.name) + " ") != std::string::npos;
    EXPECT_TRUE(bold) << paragraph;
  }
}

}  // namespace
