// zvrotate as a program: what it writes for each layout, angle and output
// format, through files and pipes.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <zvutils.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/zvrotate/format_oracle.h"
#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"
#include "zvrotate/output/output_format.h"
#include "zvrotate/run/conversion.h"
#include "zvrotate/run/progress.h"

namespace {

using namespace zvtest;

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
  // Every row of the table, a row added later too, against what its
  // columns say, beside the independent references above.
  for (size_t i = 0; i < zvrotate::kOutputFormatCount; ++i) {
    const zvrotate::OutputFormat &format = zvrotate::kOutputFormats[i];
    SCOPED_TRACE(format.name);
    const RunResult r =
        dir.Run(std::string("zvrotate -s 5x3 -l i420 -a 90 -o ") + format.name + " in.yuv out");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(AfterStreamHeader(format, dir.Read("out")), ExpectedFrames(format, nv21, 3, 5));
  }
}

// The writers go in blocks with a tail: lengths on, below and around the
// block edges, against what the columns say. Every row of the table, and
// every pair of values its two chroma columns can take, so that a row
// added later (a Cr-first planar one, say) is checked before it exists.
TEST(ZvrotateOutput, ChromaWritersMatchTheirFormatAtEveryLength) {
  std::vector<zvrotate::OutputFormat> rows(zvrotate::kOutputFormats,
                                           zvrotate::kOutputFormats + zvrotate::kOutputFormatCount);
  for (zvrotate::ChromaLayout chroma :
       {zvrotate::ChromaLayout::kPairs, zvrotate::ChromaLayout::kPlanes}) {
    for (bool cbFirst : {false, true}) {
      rows.push_back({chroma == zvrotate::ChromaLayout::kPairs ? "pairs, columns only"
                                                               : "planes, columns only",
                      "", chroma, cbFirst, nullptr, nullptr});
    }
  }
  for (size_t pairs : {0, 1, 2, 31, 32, 33, 63, 64, 65, 100, 2145}) {
    std::vector<uint8_t> vu(2 * pairs);
    for (size_t i = 0; i < vu.size(); ++i) vu[i] = static_cast<uint8_t>(i * 7 + i / 256);
    for (const zvrotate::OutputFormat &format : rows) {
      SCOPED_TRACE(std::string(format.name) + (format.cbFirst ? ", Cb first, " : ", Cr first, ") +
                   std::to_string(pairs) + " pairs");
      std::vector<uint8_t> got(2 * pairs + 1, 0xEE);
      zvrotate::ChromaFromNv21(format, vu.data(), pairs, got.data());
      EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end() - 1),
                ExpectedChroma(format, vu.data(), pairs));
      EXPECT_EQ(got.back(), 0xEE) << "wrote past its 2 * pairs bytes";
      // NV21's own order is written from the frame itself. Two pairs: with
      // one, Cr-first planes hold the same two bytes as NV21's pair.
      const uint8_t twoPairs[4] = {0, 7, 1, 8};  // Cr 0, Cb 7; Cr 1, Cb 8
      const bool asNv21 = ExpectedChroma(format, twoPairs, 2) == std::vector<uint8_t>({0, 7, 1, 8});
      EXPECT_EQ(zvrotate::RewritesChroma(format), !asNv21);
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
    for (size_t f = 0; f < zvrotate::kOutputFormatCount; ++f) {
      const zvrotate::OutputFormat &format = zvrotate::kOutputFormats[f];
      SCOPED_TRACE(std::string(format.name) + ", " + std::to_string(w) + "x" + std::to_string(h));
      const RunResult r = dir.Run(std::string("zvrotate ") + SizeArg(w, h) + " -l i420 -a 90 -o " +
                                  format.name + " in.yuv out");
      ASSERT_EQ(r.status, 0) << r.err;
      const std::vector<uint8_t> got = AfterStreamHeader(format, dir.Read("out"));
      const std::vector<uint8_t> want = ExpectedFrames(format, nv21, h, w);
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
  // The samples' range (XCOLORRANGE, FULL or LIMITED) holds at any angle;
  // every other X parameter is the input's own.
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
      {" F25:1 Ip A0:0 C420jpeg XYSCSS=420JPEG XCOLORRANGE=FULL", "-a 90 -o y4m",
       "YUV4MPEG2 W3 H5 F25:1 Ip A0:0 C420jpeg XCOLORRANGE=FULL\n"},
      {" XCOLORRANGE=LIMITED F25:1 C420mpeg2", "-a 0 -o y4m",
       "YUV4MPEG2 W5 H3 F25:1 Ip A0:0 C420mpeg2 XCOLORRANGE=LIMITED\n"},
      {" F25:1 XCOLORRANGE=full Xcomment", "-a 180 -o y4m",
       "YUV4MPEG2 W5 H3 F25:1 Ip A0:0 C420jpeg\n"},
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

}  // namespace
