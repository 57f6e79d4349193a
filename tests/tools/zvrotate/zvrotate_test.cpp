// zvrotate as a program: what it writes for each layout, angle and output
// format, how it treats the files it replaces, pipes and signals, that bad
// input changes nothing, and what a person sees in the sample and preview.
#include <gtest/gtest.h>
#include <limits.h>
#include <png.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zvutils.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tools/zvrotate/tool_runner.h"

namespace {

using zvtest::RunResult;
using zvtest::ScratchDir;

// A picture as three packed planes; chroma halved upwards.
struct Picture {
  // The chroma planes are cw by ch: a 5x3 picture has 15 luma samples and 3 * 2 = 6 in either
  // chroma plane. Rows follow one another without padding, and the functions below rely on that.
  int w, h, cw, ch;
  std::vector<uint8_t> y, u, v;
};

// The seed alone decides the samples of a given size, because the standard fixes the sequence
// mt19937 yields. Tests give the frames of one run different seeds, so that a frame written twice
// or in the wrong order differs from the reference.
Picture RandomPicture(int w, int h, unsigned seed) {
  std::mt19937 gen(seed);
  Picture p{w, h, (w + 1) / 2, (h + 1) / 2, {}, {}, {}};
  auto fill = [&](std::vector<uint8_t> &plane, size_t n) {
    plane.resize(n);
    for (auto &b : plane) b = static_cast<uint8_t>(gen());
  };
  fill(p.y, static_cast<size_t>(w) * h);
  fill(p.u, static_cast<size_t>(p.cw) * p.ch);
  fill(p.v, static_cast<size_t>(p.cw) * p.ch);
  return p;
}

// Where each plane lies in one input frame, and the options that say so.
struct Plane {
  // The sample at row i, column j is at offset + i * rowStride + j * pixelStride from the start of
  // the frame. A negative stride is allowed, and offset is then still the place of the picture's
  // first sample, not of the plane's lowest byte.
  long offset, pixelStride, rowStride;
};
struct Layout {
  std::string name;
  Plane y, u, v;
  // Also the distance from one frame to the next in Pack, so any trailing padding must be counted
  // in.
  long frameBytes;
  std::string options;
};

// Computes the planes of a packed layout. For 5x3 luma is 15, cw 3 and chroma 6, so a frame takes
// 27 bytes: i420 puts U at 15 and V at 21 with row stride 3, while nv12 puts U at 15 and V at 16
// with pixel stride 2 and row stride 6.
Layout Named(const std::string &name, int w, int h) {
  const long luma = long{w} * h, cw = (w + 1) / 2, chroma = cw * ((h + 1) / 2);
  Layout l{name, {0, 1, w}, {}, {}, luma + 2 * chroma, "-l " + name};
  if (name == "i420") l.u = {luma, 1, cw}, l.v = {luma + chroma, 1, cw};
  if (name == "yv12") l.v = {luma, 1, cw}, l.u = {luma + chroma, 1, cw};
  if (name == "nv12") l.u = {luma, 2, 2 * cw}, l.v = {luma + 1, 2, 2 * cw};
  if (name == "nv21") l.v = {luma, 2, 2 * cw}, l.u = {luma + 1, 2, 2 * cw};
  return l;
}

std::string PlaneOption(const char *name, const Plane &p) {
  return std::string(" --") + name + " " + std::to_string(p.offset) + "," +
         std::to_string(p.pixelStride) + "," + std::to_string(p.rowStride);
}

// frameBytes is given as an option unless `implied`: the tool then takes
// the smallest frame that holds the planes, which must be frameBytes.
Layout Custom(const std::string &name, Plane y, Plane u, Plane v, long frameBytes,
              bool implied = false) {
  // An implied size leaves --frame-bytes out of the text while the struct still holds the number,
  // since Pack needs it either way. If it were larger than the smallest frame that fits, the tool
  // would split the file at the wrong places.
  return {name,
          y,
          u,
          v,
          frameBytes,
          "-l custom" + PlaneOption("y", y) + PlaneOption("u", u) + PlaneOption("v", v) +
              (implied ? "" : " --frame-bytes " + std::to_string(frameBytes))};
}

// Unusual layouts the library meets on devices, each for a w x h frame.
std::vector<Layout> CustomLayouts(int w, int h) {
  const long cw = (w + 1) / 2, ch = (h + 1) / 2;
  // For w 5 this is 13: the samples lie at bytes 1, 3, 5, 7 and 9 of a row, and the other bytes
  // must not be taken for luma.
  const long ys = 2 * w + 3;  // luma interleaved with another channel, rows padded
  std::vector<Layout> ls;
  // In 5x3 the luma rows end at 39, Cb takes two rows of 4 bytes up to 47 and Cr two rows of 3 up
  // to 53. The frame is 39 + 7 * 2 + 5 = 58 bytes, so five bytes of padding follow the last sample
  // and only --frame-bytes can tell the tool about them.
  ls.push_back(Custom("luma pixel stride 2, planar chroma", {1, 2, ys}, {ys * h, 1, cw + 1},
                      {ys * h + (cw + 1) * ch, 1, cw}, ys * h + (2 * cw + 1) * ch + 5));
  // Cr planar, Cb interleaved with padding: neither layout the driver leaves alone.
  ls.push_back(Custom("Cr pixel stride 1, Cb pixel stride 2", {0, 1, w}, {long{w} * h, 2, 2 * cw},
                      {long{w} * h + 2 * cw * ch, 1, cw}, long{w} * h + 3 * cw * ch));
  // No --frame-bytes: the frame ends with the last Cr sample.
  const long vo = (w + 1) * h + cw * ch + 2;
  // In 5x3 vo is 18 + 6 + 2 = 26 and the frame 26 + 6 = 32 bytes: one unused byte after each luma
  // row and two between Cb and Cr, but none at the end, or the implied size would not match.
  ls.push_back(Custom("implied frame size", {0, 1, w + 1}, {(w + 1) * h, 1, cw}, {vo, 1, cw},
                      vo + cw * ch, true));
  // Rows stored right to left.
  ls.push_back(Custom("negative pixel strides", {w - 1, -1, w}, {long{w} * h + cw - 1, -1, cw},
                      {long{w} * h + cw * ch + cw - 1, -1, cw}, long{w} * h + 2 * cw * ch));
  return ls;
}

std::vector<uint8_t> Pack(const std::vector<Picture> &frames, const Layout &l) {
  std::vector<uint8_t> bytes(frames.size() * static_cast<size_t>(l.frameBytes), 0xEE);
  for (size_t f = 0; f < frames.size(); ++f) {
    const Picture &p = frames[f];
    uint8_t *base = bytes.data() + f * l.frameBytes;
    auto put = [&](const Plane &pl, const std::vector<uint8_t> &src, int rows, int cols) {
      // Source samples are read densely, at i * cols + j, and only the destination follows the
      // layout. In the nv21 layout of a 5x3 frame, Cr row 1, column 2 goes to 15 + 1 * 6 + 2 * 2 =
      // 25 and its Cb partner to 26, the last byte.
      for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
          base[pl.offset + i * pl.rowStride + j * pl.pixelStride] = src[i * cols + j];
    };
    put(l.y, p.y, p.h, p.w);
    put(l.u, p.u, p.ch, p.cw);
    put(l.v, p.v, p.ch, p.cw);
  }
  return bytes;
}

// The rotated picture, found by turning output coordinates back into source
// coordinates: at 90 degrees clockwise the source's top-left sample ends at
// the top right.
std::vector<uint8_t> ExpectedNv21(const std::vector<Picture> &frames, int angle) {
  std::vector<uint8_t> out;
  for (const Picture &p : frames) {
    // Called with output coordinates x and y but with the source plane's own w and h. Reading
    // backwards like this fills the output in order, so push_back suffices and no sample is left
    // out or written twice.
    auto turn = [angle](const std::vector<uint8_t> &plane, int w, int h, int x, int y) {
      switch (angle) {
        // Output row y is source column y, read from the bottom row up. In a 5x3 plane, output (0,
        // 0) is index (3 - 1 - 0) * 5 + 0 = 10, the source's bottom left, and output (2, 4) is
        // index 4, its top right.
        case 90:
          return plane[(h - 1 - x) * w + y];
        case 180:
          return plane[(h - 1 - y) * w + (w - 1 - x)];
        case 270:
          return plane[x * w + (w - 1 - y)];
        // Angles other than 90, 180 and 270 count as 0 here, so a wrong angle in a test would be
        // compared with the unturned picture.
        default:
          return plane[y * w + x];
      }
    };
    // A quarter turn swaps width and height. The chroma sizes swap the same way and still fit
    // although they were rounded up before the turn: 5x3 has 3x2 chroma, 3x5 has 2x3.
    const bool quarter = angle == 90 || angle == 270;
    const int ow = quarter ? p.h : p.w, oh = quarter ? p.w : p.h;
    const int ocw = quarter ? p.ch : p.cw, och = quarter ? p.cw : p.ch;
    for (int y = 0; y < oh; ++y)
      for (int x = 0; x < ow; ++x) out.push_back(turn(p.y, p.w, p.h, x, y));
    for (int y = 0; y < och; ++y)
      for (int x = 0; x < ocw; ++x) {
        out.push_back(turn(p.v, p.cw, p.ch, x, y));
        out.push_back(turn(p.u, p.cw, p.ch, x, y));
      }
  }
  return out;
}

std::string SizeArg(int w, int h) { return "-s " + std::to_string(w) + "x" + std::to_string(h); }

// Off a terminal, a finished run reports on stderr and says nothing else:
// "zvrotate: N frames written in S.SSS s".
void ExpectSummary(const RunResult &r, int frames) {
  const std::string head =
      "zvrotate: " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " written in ";
  const std::string tail = " s\n";
  // Checked first, because the lengths subtracted further down would wrap around on a shorter
  // text. An ASSERT in a helper returns from the helper only; the failure is recorded and the
  // calling test goes on.
  ASSERT_GT(r.err.size(), head.size() + tail.size()) << r.err;
  ASSERT_EQ(r.err.compare(0, head.size(), head), 0) << r.err;
  ASSERT_EQ(r.err.compare(r.err.size() - tail.size(), tail.size(), tail), 0) << r.err;
  const std::string seconds = r.err.substr(head.size(), r.err.size() - head.size() - tail.size());
  const size_t dot = seconds.find('.');
  // For 0.012 the dot is at 1 and the size is 5, so dot + 4 means exactly three characters after
  // the dot, and dot > 0 asks for at least one before it.
  EXPECT_TRUE(dot != std::string::npos && dot > 0 && seconds.size() == dot + 4 &&
              seconds.find_first_not_of("0123456789.") == std::string::npos)
      << r.err;
}

// A Y4M stream of the pictures: `params` follow W and H in the stream
// header, `frameParams` follow each FRAME.
// `eol` ends every header line.
std::vector<uint8_t> Y4m(const std::vector<Picture> &frames, const std::string &params,
                         const std::string &frameParams = "", const std::string &eol = "\n") {
  // The stream header names one size for the whole stream, taken from the first picture, so there
  // must be at least one picture and the others must have the same size.
  const Picture &p0 = frames[0];
  const std::string header =
      "YUV4MPEG2 W" + std::to_string(p0.w) + " H" + std::to_string(p0.h) + params + eol;
  std::vector<uint8_t> bytes(header.begin(), header.end());
  for (const Picture &p : frames) {
    const std::string frame = "FRAME" + frameParams + eol;
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    bytes.insert(bytes.end(), p.y.begin(), p.y.end());
    bytes.insert(bytes.end(), p.u.begin(), p.u.end());
    bytes.insert(bytes.end(), p.v.begin(), p.v.end());
  }
  return bytes;
}

// NV21 frames of w x h rearranged as NV12 or I420.
std::vector<uint8_t> FromNv21(const std::vector<uint8_t> &nv21, int w, int h, bool planar) {
  // The size is that of the NV21 frames, thus of the turned picture. For 3x5, luma is 15 and pairs
  // 2 * 3 = 6, so a frame is 27 bytes; the input must hold whole frames, as the loop reads a full
  // frame at every step.
  const size_t luma = static_cast<size_t>(w) * h, pairs = size_t((w + 1) / 2) * ((h + 1) / 2);
  std::vector<uint8_t> out(nv21.size());
  for (size_t f = 0; f < nv21.size(); f += luma + 2 * pairs) {
    std::copy(nv21.begin() + f, nv21.begin() + f + luma, out.begin() + f);
    for (size_t i = 0; i < pairs; ++i) {
      // For the first pair of a 3x5 frame these are bytes 15 and 16. Planar output puts Cb at 15
      // and Cr at 15 + 6 = 21, NV12 puts Cb at 15 and Cr at 16.
      const uint8_t cr = nv21[f + luma + 2 * i], cb = nv21[f + luma + 2 * i + 1];
      if (planar) {
        out[f + luma + i] = cb, out[f + luma + pairs + i] = cr;
      } else {
        out[f + luma + 2 * i] = cb, out[f + luma + 2 * i + 1] = cr;
      }
    }
  }
  return out;
}

std::vector<uint8_t> Bytes(const std::string &s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// ---- What it writes --------------------------------------------------------

TEST(ZvrotateOutput, EveryFrameOfEveryLayoutTurnsIntoNv21) {
  // 5x3 has odd sides, so chroma is rounded up both ways; 6x4 is even; 1x1 is the smallest
  // picture, with chroma planes of one sample; 3x7 is taller than wide, so mixing up width and
  // height shows.
  const int sizes[][2] = {{5, 3}, {6, 4}, {1, 1}, {3, 7}};
  for (const auto &s : sizes) {
    const int w = s[0], h = s[1];
    const std::vector<Picture> frames = {RandomPicture(w, h, 1), RandomPicture(w, h, 2)};
    std::vector<Layout> layouts = {Named("i420", w, h), Named("yv12", w, h), Named("nv12", w, h),
                                   Named("nv21", w, h)};
    for (const Layout &l : CustomLayouts(w, h)) layouts.push_back(l);
    for (const Layout &l : layouts) {
      // Made anew for each layout, while the four angles write to the same out.nv21. From the
      // second angle on, the run therefore also has to replace an earlier output.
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
    // The pairs start at byte 15 with Cr, so Cr lies at 15, 17 and so on and Cb one byte behind
    // it. Reading them the other way round would swap u and v in the Y4M reference.
    for (int i = 0; i < 6; ++i) t.v.push_back(p[15 + 2 * i]), t.u.push_back(p[16 + 2 * i]);
    turned.push_back(t);
  }
  // The option text goes into the command as it stands, so the rows also try different spellings:
  // -o nv21, -oi420 and --output-format=nv12. Without an option the result is NV21; Y4M without a
  // rate says F25:1, as a raw input carries none.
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
    // Where a row gives a size or a layout here, it agrees with the stream: both are allowed for
    // Y4M as long as they do not contradict it.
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
    // The whole stream header expected, line end included. At 90 degrees 5x3 becomes W3 H5 and
    // A4:3 becomes A3:4. At 180 both stay, yet the tag still changes from C420mpeg2 to C420jpeg,
    // because a turn moves where the chroma samples sit.
    const char *header;
  } kHeaders[] = {
      {" F30000:1001 Ip A4:3 C420mpeg2", "-a 90 -o y4m",
       "YUV4MPEG2 W3 H5 F30000:1001 Ip A3:4 C420jpeg\n"},
      {" F30000:1001 Ip A4:3 C420mpeg2", "-a 180 -o y4m",
       "YUV4MPEG2 W5 H3 F30000:1001 Ip A4:3 C420jpeg\n"},
      {" F30000:1001 Ip A4:3 C420mpeg2", "-a 0 -o y4m -r 24",
       "YUV4MPEG2 W5 H3 F24:1 Ip A4:3 C420mpeg2\n"},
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
  // Every command leaves its result in got.nv21. The last one starts bash, since process
  // substitution is not part of a plain sh; it names the tool by its command, because the zvrotate
  // shell function does not exist in the new shell. The escaped $! is expanded by that bash, and
  // waiting for it lets cat finish the file before it is compared.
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
    // For the commands that end in a pipe into cat, this status is cat's; there the summary check
    // below shows that the tool itself finished.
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
  // The out.nv21 of one command stays for the next, which replaces it with the same bytes. The
  // size with many leading zeros is still 4x2, so a limit on the number of digits instead of on
  // the value would wrongly refuse it.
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
  // A 1x1 i420 frame is three bytes, Y, Cb and Cr, which is where the offsets 0, 1 and 2 below
  // point. The strides are only multiplied by row and column 0, so their size must not matter.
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
  // Builds the reference for count frames from frame first on, counted from 0. The range must lie
  // within the four frames.
  auto some = [&](size_t first, size_t count) {
    return ExpectedNv21(
        std::vector<Picture>(frames.begin() + first, frames.begin() + first + count), 180);
  };
  const struct {
    const char *options;
    // What must come out, not what was asked for: --frames 9 on four frames gives 4, and --skip 3
    // --frames 5 gives the single frame 3.
    size_t first, count;
  } kCases[] = {
      {"--frames 2", 0, 2},          {"--skip 1", 1, 3},
      {"--skip=2 --frames=1", 2, 1}, {"--frames 9", 0, 4},
      {"--skip 3 --frames 5", 3, 1},
  };
  for (const auto &c : kCases) {
    const std::string rotate = std::string("zvrotate -s 4x2 -l i420 -a 180 ") + c.options;
    // A file can be measured beforehand, while a pipe has to be read through to get past the
    // skipped frames; both must give the same result. The pipe is the last of the four.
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
  // Frames count from 0: a.png shows --skip 1 plus --preview-frame 2, which is frame 3, and b.png
  // shows the first frame after --skip 3, the same one. c.png shows frame 0, and its difference
  // proves that the options have an effect on the preview at all.
  EXPECT_EQ(dir.Read("a.png"), dir.Read("b.png"));
  EXPECT_NE(dir.Read("a.png"), dir.Read("c.png"));
}

TEST(ZvrotateVersion, NamesTheToolAndTheLibraryVersion) {
  EXPECT_STREQ(ZVUTILS_VERSION_STRING, ZV_PROJECT_VERSION);  // the build took the header's
  EXPECT_EQ(std::to_string(ZVUTILS_VERSION_MAJOR) + "." + std::to_string(ZVUTILS_VERSION_MINOR) +
                "." + std::to_string(ZVUTILS_VERSION_PATCH),
            ZVUTILS_VERSION_STRING);
  ScratchDir dir;
  // The last command gives a size but no layout, angle or file names. --version must win over what
  // would otherwise be an error for missing options.
  for (const char *command : {"zvrotate --version", "zvrotate -V", "zvrotate -s 4x2 --version"}) {
    const RunResult r = dir.Run(command);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("zvrotate (zvutils) ") + ZV_PROJECT_VERSION + "\n") << command;
    EXPECT_EQ(r.err, "");
  }
}

// ---- Files it replaces -----------------------------------------------------

TEST(ZvrotateFiles, ReplacesAnExistingOutputAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 6)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 4, 2)));
  dir.Write("out.nv21", {'o', 'l', 'd'});
  const RunResult r = dir.Run("zvrotate --size=4x2 --layout=i420 --angle=180 in.yuv out.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21"), ExpectedNv21(frames, 180));
  // The complete listing: a temporary file or a backup left in the folder would appear as an extra
  // name.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21"}));
}

// Shows the permission bits as four octal digits, so that a failed comparison reads like a chmod
// argument. The mask drops the file type but keeps set-user-ID, set-group-ID and sticky: a regular
// file of mode 0100644 gives 0644.
std::string Octal(mode_t mode) {
  char text[16];
  snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Run by whoever runs the tests: a user without CAP_FSETID loses a file's
// set-id bits on every write to it, so the mode is given after the last.
TEST(ZvrotateFiles, KeepsAReplacedFilesModeAndGivesANewOneTheUmasks) {
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  const std::string rotate = "zvrotate -s 4x2 -l i420 -a 90 in.yuv ";
  // Every mode here lets the owner write. The next round needs that, because dir.Write opens the
  // same file again while it still has the mode of the round before.
  for (mode_t mode : {0600, 0640, 0755, 0444 | 0200, 02750, 04755, 02755, 06711}) {
    SCOPED_TRACE(Octal(mode));
    dir.Write("old.nv21", {'o', 'l', 'd'});
    ASSERT_EQ(chmod(dir.File("old.nv21").c_str(), mode), 0);
    // chmod can succeed and yet drop the set-group-ID bit when the caller is not in the file's
    // group. This tells such a setup apart from a tool that loses the bit.
    ASSERT_EQ(Octal(dir.Status("old.nv21").st_mode), Octal(mode)) << "the test's own chmod";
    ASSERT_EQ(dir.Run(rotate + "old.nv21").status, 0);
    EXPECT_EQ(Octal(dir.Status("old.nv21").st_mode), Octal(mode));
    EXPECT_EQ(dir.Read("old.nv21").size(), 12u);
  }
  const struct {
    const char *umask;
    // What is left of 0666 after the umask: 0666 without 027 is 0640.
    mode_t mode;
  } kNew[] = {{"022", 0644}, {"027", 0640}, {"077", 0600}, {"0", 0666}};
  for (const auto &c : kNew) {
    SCOPED_TRACE(c.umask);
    const RunResult r = dir.Run(std::string("umask ") + c.umask + " && " + rotate + "new.nv21");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Octal(dir.Status("new.nv21").st_mode), Octal(c.mode));
    // Without this the next case would find an existing file, and the tool would keep its mode
    // instead of applying the new umask.
    ASSERT_EQ(unlink(dir.File("new.nv21").c_str()), 0);
  }
}

TEST(ZvrotateFiles, WritesTheFileALinkNamesDanglingOrNotAndWritesIntoAPipeInPlace) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(6, 4, 7), RandomPicture(6, 4, 8)};
  dir.Write("in.yuv", Pack(frames, Named("yv12", 6, 4)));
  const std::vector<uint8_t> want = ExpectedNv21(frames, 90);
  const std::string rotate = "zvrotate -s 6x4 -l yv12 -a 90 in.yuv ";
  ASSERT_EQ(dir.Run("mkdir sub && echo old > real.nv21").status, 0);
  const struct {
    // Makes the link or links. A relative target counts from the folder of the link itself:
    // sub/chain1 points to ../chain2.nv21, which is chain2.nv21 in the scratch folder, and chain0
    // reaches it through sub/chain1.
    const char *setup;
    const char *output;
    // The file behind the link, where the frames must arrive. Only real.nv21 exists beforehand; in
    // the other rows the link dangles and the run has to create its target.
    const char *written;
  } kCases[] = {
      {"ln -s real.nv21 link.nv21", "link.nv21", "real.nv21"},
      {"ln -s new.nv21 dangling.nv21", "dangling.nv21", "new.nv21"},
      {"ln -s sub/deep.nv21 into.nv21", "into.nv21", "sub/deep.nv21"},
      {"ln -s ../chain2.nv21 sub/chain1 && ln -s sub/chain1 chain0", "chain0", "chain2.nv21"},
      {"ln -s \"$PWD/abs.nv21\" abslink", "abslink", "abs.nv21"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.output);
    // The test -L at the end fails if the link itself was replaced by a regular file, and that
    // failure becomes the status of the line.
    const RunResult r =
        dir.Run(std::string(c.setup) + " && " + rotate + c.output + " && test -L " + c.output);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Read(c.written), want);
  }
  // A pipe (like /dev/null, a device) cannot be renamed over; it is written
  // directly and stays a pipe.
  const RunResult r = dir.Run("mkfifo pipe && { cat pipe > piped.nv21 & } && " + rotate +
                              "pipe && wait && test -p pipe");
  ASSERT_EQ(r.status, 0) << r.err;
  // The wait in the command lets cat drain the pipe and end before the file is read here. cat runs
  // in the background, because opening a FIFO for writing blocks until someone opens it for
  // reading.
  EXPECT_EQ(dir.Read("piped.nv21"), want);
  EXPECT_EQ(dir.Names(),
            (std::set<std::string>{"in.yuv", "real.nv21", "link.nv21", "new.nv21", "dangling.nv21",
                                   "sub", "into.nv21", "chain0", "chain2.nv21", "abslink",
                                   "abs.nv21", "pipe", "piped.nv21"}));
  EXPECT_EQ(ScratchDir::Listing(dir.File("sub")), (std::set<std::string>{"deep.nv21", "chain1"}));
}

// The kernel's protected_symlinks rule, whatever the machine's setting: in a
// sticky folder that everyone may write, a link is followed only when it is
// the user's or the folder owner's. Other users are plain ids, given to a
// link by lchown, which only root may do.
TEST(ZvrotateFiles, FollowsALinkInASharedFolderOnlyWhenTheUserOrTheFolderOwnerMadeIt) {
  const uid_t me = geteuid();
  const uid_t other = 65533, third = 65532;
  const struct {
    const char *what;
    mode_t folderMode;
    uid_t folderOwner, linkOwner;
    // A dangling link names a target that does not exist yet, so that creating a file through the
    // link is tried as well as replacing one. The last field is the outcome the rule asks for.
    bool dangling, followed;
  } kCases[] = {
      {"the user's own link", 01777, me, me, false, true},
      {"the user's own dangling link", 01777, me, me, true, true},
      {"another user's link", 01777, me, other, false, false},
      {"another user's dangling link", 01777, me, other, true, false},
      {"the folder owner's link", 01777, other, other, false, true},
      {"the user's link in another's folder", 01777, other, me, true, true},
      {"a third user's link in another's folder", 01777, other, third, false, false},
      {"another user's link, folder not sticky", 0777, me, other, false, true},
      {"another user's link, folder not writable by all", 01775, me, other, false, true},
  };
  int skipped = 0;
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.what);
    // Only root can give files away. Another user runs just the first two cases, where folder and
    // link are the user's own, and the other seven are counted as skipped.
    if ((c.folderOwner != me || c.linkOwner != me) && me != 0) {
      ++skipped;
      continue;
    }
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    dir.Write("private.nv21", Bytes("mine"));
    ASSERT_EQ(chmod(dir.File("private.nv21").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0700), 0);
    const std::string target = c.dangling ? "../new.nv21" : "../private.nv21";
    ASSERT_EQ(symlink(target.c_str(), dir.File("shared/out.nv21").c_str()), 0);
    // lchown changes the link itself, where chown would follow it and change private.nv21. A group
    // of -1 leaves the group as it is.
    ASSERT_EQ(lchown(dir.File("shared/out.nv21").c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chown(dir.File("shared").c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(dir.File("shared").c_str(), c.folderMode), 0);
    // Covers the regular files directly in the scratch folder. The link lies one level deeper, so
    // its target is checked as private.nv21 or new.nv21 under its own name.
    const auto before = dir.Contents();
    const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv shared/out.nv21");
    if (c.followed) {
      ASSERT_EQ(r.status, 0) << r.err;
      // The turned 4x2 frame is 12 bytes, where the old content had 4, so the size alone shows
      // that the target was written.
      EXPECT_EQ(dir.Read(c.dangling ? "new.nv21" : "private.nv21").size(), 12u);
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err,
                "zvrotate: cannot write shared/out.nv21: shared/out.nv21 is a link of "
                "another user (uid " +
                    std::to_string(c.linkOwner) +
                    ") in the shared folder shared; not following it\n");
      EXPECT_EQ(dir.Contents(), before);
      EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "private.nv21", "shared"}));
    }
    EXPECT_EQ(ScratchDir::Listing(dir.File("shared")), std::set<std::string>{"out.nv21"});
    ASSERT_EQ(chmod(dir.File("shared").c_str(), 0700), 0);
  }
  // Reported only after the possible cases have run and been checked. A failure among those still
  // fails the test, as a skip does not clear it.
  if (skipped > 0) {
    GTEST_SKIP() << skipped
                 << " cases need another user's link or folder, which only root can make";
  }
}

TEST(ZvrotateFiles, TakesTheLongestNameAFileMayHave) {
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  // NAME_MAX is the limit for one path component. The tool writes to temporary files named after
  // the output, as the signal test below finds them under .out.nv21.tmp, and here there is no room
  // to add anything to the name.
  const std::string name(NAME_MAX, 'n');
  const RunResult r = dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv " + name);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", name}));
}

TEST(ZvrotateFiles, KeepsTheOwnerOfAReplacedFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  dir.Write("out.nv21", {'o', 'l', 'd'});
  // An owner and group other than root's, so that a file made afresh by this root run would show
  // the wrong ones.
  ASSERT_EQ(chown(dir.File("out.nv21").c_str(), 65534, 65534), 0);
  ASSERT_EQ(dir.Run("zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21").status, 0);
  EXPECT_EQ(dir.Status("out.nv21").st_uid, 65534u);
  EXPECT_EQ(dir.Status("out.nv21").st_gid, 65534u);
  EXPECT_EQ(dir.Read("out.nv21").size(), 12u);
}

// Root may write anything, so these run the tool as nobody: a copy of it
// and of the build's libraries it loads, in a folder that user can read.
TEST(ZvrotateFiles, RefusesWhatTheUserMayNotWrite) {
#ifdef ZV_CROSS_BUILD
  GTEST_SKIP() << "the cross build's tool runs under an emulator";
#endif
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as another user (nobody)";
  if (system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv is not installed";
  ScratchDir dir;
  // mkdtemp makes the folder with mode 0700, which would shut out the other user altogether. Once
  // it is open, only the mode of a file or of an inner folder is left as a reason to refuse.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);  // nobody may create files here
  // ldd prints a library as name => path (address), so awk's third field is the path where there
  // is one. Libraries under /usr and /lib are left where they are; the others may lie in a build
  // folder closed to that user. cp -L copies the file behind a link, and a+rX opens files for
  // reading and folders and programs for entering or running.
  const std::string copy =
      "mkdir bin && cp '" ZVROTATE_PATH "' bin/ && ldd '" ZVROTATE_PATH
      "' | awk '$3 ~ /^\\// { print $3 }' | while read -r lib; do case $lib in /usr/* | /lib*) ;; "
      "*) cp -L \"$lib\" bin/ ;; esac; done && chmod -R a+rX bin";
  ASSERT_EQ(dir.Run(copy).status, 0);
  // Drops user, group and extra groups, then starts the copy. $PWD is expanded by the shell that
  // Run started, so the library path is absolute and points into the scratch folder.
  const std::string nobody =
      "setpriv --reuid=65534 --regid=65534 --clear-groups env LD_LIBRARY_PATH=\"$PWD/bin\" "
      "bin/zvrotate -s 4x2 -l i420 -a 90 ";
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
  dir.Write("ro.nv21", {'o', 'l', 'd'});
  // The folder would let the user rename a new file over this one, since a rename needs rights on
  // the folder and not on the file. The refusal must therefore come from the file's own mode.
  ASSERT_EQ(chmod(dir.File("ro.nv21").c_str(), 0444), 0);
  // Belongs to root with mode 0755: others may enter it but not create a file in it.
  ASSERT_EQ(system(("mkdir -m 0755 '" + dir.File("locked") + "'").c_str()), 0);
  chmod(dir.File("in.yuv").c_str(), 0644);
  // The copy works for nobody where it may write.
  ASSERT_EQ(dir.Run(nobody + "in.yuv mine.nv21").status, 0);
  ASSERT_EQ(unlink(dir.File("mine.nv21").c_str()), 0);
  const struct {
    // The second row has an output that could be written and a preview that cannot; the run must
    // fail without writing the output either.
    const char *args;
    const char *message;
  } kCases[] = {
      {"in.yuv ro.nv21", "zvrotate: cannot write ro.nv21: Permission denied\n"},
      {"--preview ro.nv21 in.yuv new.nv21", "zvrotate: cannot write ro.nv21: Permission denied\n"},
      {"in.yuv locked/new.nv21", "zvrotate: cannot write locked/new.nv21: Permission denied\n"},
  };
  const auto before = dir.Contents();
  const auto names = dir.Names();
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.args);
    const RunResult r = dir.Run(nobody + c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(dir.Contents(), before);
    EXPECT_EQ(dir.Names(), names);
    EXPECT_EQ(dir.Status("ro.nv21").st_mode & 07777, 0444u);
  }
}

// ---- Pipes and signals -----------------------------------------------------

TEST(ZvrotateStreaming, AConsumerSeesTheFirstFrameBeforeTheProducerGoesOn) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(5, 3, 61), RandomPicture(5, 3, 62)};
  dir.Write("one.yuv", Pack({frames[0]}, Named("i420", 5, 3)));
  dir.Write("two.yuv", Pack({frames[1]}, Named("i420", 5, 3)));
  dir.Write("one.y4m", Y4m({frames[0]}, " F25:1"));
  const std::vector<uint8_t> y4m = Y4m(frames, " F25:1");
  // The second part is the rest of a two-frame stream after the bytes of one.y4m. This fits
  // because both streams start with the same header, and the part then starts with its FRAME line,
  // without a second stream header.
  dir.Write("two.y4m", std::vector<uint8_t>(
                           y4m.begin() + static_cast<long>(dir.Read("one.y4m").size()), y4m.end()));
  const std::vector<uint8_t> want = ExpectedNv21(frames, 90);
  // The producer goes on only once the consumer holds the first turned
  // frame (27 bytes), or gives up after 20 seconds; the first frame must
  // not wait for the second.
  for (const char *kind : {"yuv", "y4m"}) {
    SCOPED_TRACE(kind);
    const std::string size = std::string(kind) == "yuv" ? " -s 5x3 -l i420" : "";
    // The two sides talk through files: dd takes exactly one turned frame, then touch makes got1,
    // which the producer looks for every 0.1 seconds. fullblock makes dd collect all 27 bytes even
    // when the pipe hands over fewer at a time. The verdict is written before the second part is
    // sent, and rm clears the marks left by the round before.
    const std::string command =
        std::string("rm -f got1 verdict; { cat one.") + kind +
        "; i=0; while [ ! -e got1 ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done; "
        "if [ -e got1 ]; then echo early > verdict; else echo late > verdict; fi; cat two." +
        kind + "; } | zvrotate -a 90" + size +
        " - - | { dd bs=27 count=1 iflag=fullblock status=none of=first.nv21; touch got1; "
        "cat > rest.nv21; }";
    const RunResult r = dir.Run(command);
    ASSERT_EQ(r.status, 0) << r.err;
    // A tool that kept the first frame in a buffer until more input came would make the producer
    // wait out its 200 rounds and write late.
    EXPECT_EQ(dir.Read("verdict"), Bytes("early\n"));
    std::vector<uint8_t> got = dir.Read("first.nv21");
    const std::vector<uint8_t> rest = dir.Read("rest.nv21");
    // The two pieces together must be the complete output, so the early frame was neither lost nor
    // repeated.
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, want);
  }
}

TEST(ZvrotateStreaming, ACutShortStreamKeepsItsWholeFramesAndSaysHowMany) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 71), RandomPicture(4, 2, 72)};
  std::vector<uint8_t> raw = Pack(frames, Named("i420", 4, 2));
  raw.push_back(0x80);
  dir.Write("cut.yuv", raw);
  std::vector<uint8_t> y4m = Y4m(frames, "");
  const std::string third = "FRAME\n12345";
  y4m.insert(y4m.end(), third.begin(), third.end());
  dir.Write("cut.y4m", y4m);
  const struct {
    // The FIFO row saves $? before the wait, which would put its own status in its place, and
    // gives it back with exit. In that row cat copies the FIFO into out.nv21.
    const char *command;
    const char *message;
    size_t skipped = 0;
  } kCases[] = {
      {"cat cut.yuv | zvrotate -s 4x2 -l i420 -a 90 - - > out.nv21",
       "zvrotate: stdin: 25 bytes are not a whole number of 12-byte frames (1 byte left over "
       "after 2 frames); 2 frames written to stdout before it\n"},
      {"zvrotate -a 90 cut.y4m - > out.nv21",
       "zvrotate: cut.y4m: frame 3 is cut short (5 of 12 bytes); 2 frames written to stdout "
       "before it\n"},
      {"mkfifo fifo && { cat fifo > out.nv21 & } && zvrotate -a 90 - fifo < cut.y4m; status=$?; "
       "wait; exit $status",
       "zvrotate: stdin: frame 3 is cut short (5 of 12 bytes); 2 frames written to fifo before "
       "it\n"},
      // Frames are numbered in the input, the skipped ones included.
      {"zvrotate -a 90 --skip 1 cut.y4m - > out.nv21",
       "zvrotate: cut.y4m: frame 3 is cut short (5 of 12 bytes); 1 frame written to stdout "
       "before it\n",
       1},
      {"cat cut.yuv | zvrotate -s 4x2 -l i420 -a 90 --skip 1 - - > out.nv21",
       "zvrotate: stdin: 25 bytes are not a whole number of 12-byte frames (1 byte left over "
       "after 2 frames); 1 frame written to stdout before it\n",
       1},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.command);
    const RunResult r = dir.Run(c.command);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
    // Unlike a regular output file, a stream cannot be taken back, so the whole frames before the
    // cut must be there and nothing of the broken one.
    EXPECT_EQ(dir.Read("out.nv21"),
              ExpectedNv21(std::vector<Picture>(frames.begin() + c.skipped, frames.end()), 90));
    // The next mkfifo would fail on an existing name, and an old out.nv21 could pass for a new
    // result.
    dir.Run("rm -f fifo out.nv21");
  }
}

TEST(ZvrotateSignals, AnInterruptedRunLeavesNoFileBehind) {
  // The tool waits on a FIFO whose writer has sent one frame; the signal
  // comes once the temporary output exists.
  const struct {
    const char *signal;
    // A shell reports a program ended by a signal as 128 plus its number: 143 for TERM, 129 for
    // HUP and 130 for INT.
    int status;
  } kCases[] = {{"TERM", 128 + SIGTERM}, {"HUP", 128 + SIGHUP}, {"INT", 128 + SIGINT}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.signal);
    ScratchDir dir;
    dir.Write("frame.yuv", std::vector<uint8_t>(12, 0x80));
    dir.Write("out.nv21", {'o', 'l', 'd'});
    ASSERT_EQ(dir.Run("mkfifo slow.yuv").status, 0);
    // slow.yuv appears in the names but not in the contents: it is a FIFO, and reading it here
    // without a writer would block.
    const auto before = dir.Contents();
    const auto names = dir.Names();
    // Opening the FIFO as descriptor 3 waits until the tool opens it too, and keeping it open
    // holds back the end of the input. The loop then looks every 0.05 seconds, at most 200 times,
    // for the output's temporary file before the signal is sent. The preview's has a grep of its
    // own, which prints the line that the test expects first.
    const RunResult r = dir.Run(
        // The tool itself, not a shell function around it, gets the signal. A
        // background job of a script starts with SIGINT ignored, which the
        // tool rightly keeps: env gives it the default disposition back.
        "env --default-signal=INT " + std::string(ZVROTATE_COMMAND) +
        " -s 4x2 -l i420 -a 90 --preview p.png slow.yuv out.nv21 & tool=$!; "
        "exec 3> slow.yuv; cat frame.yuv >&3; "
        "i=0; until ls -A | grep -q '^\\.out\\.nv21\\.tmp' || [ $i -ge 200 ]; do sleep 0.05; "
        "i=$((i + 1)); done; ls -A | grep -q '^\\.p\\.png\\.tmp' && echo saw temporary files; "
        "kill -" +
        std::string(c.signal) + " $tool; wait $tool; echo status $?; exec 3>&-");
    // Without temporary files at the moment of the signal, a tidy folder afterwards would prove
    // nothing, so the line that reports them is part of the expected text.
    EXPECT_EQ(r.out, "saw temporary files\nstatus " + std::to_string(c.status) + "\n") << r.err;
    EXPECT_EQ(dir.Names(), names);
    EXPECT_EQ(dir.Contents(), before);
  }
}

TEST(ZvrotateSignals, AReaderThatGoesAwayLeavesNoPreviewBehind) {
  // Three frames larger than a pipe's buffer into a reader that takes ten
  // bytes: a write meets the closed pipe, SIGPIPE ends the run.
  ScratchDir dir;
  // A frame has 256 * 256 * 3 / 2 = 98304 bytes. A Linux pipe holds 65536 by default, so not even
  // one frame fits without a reader.
  dir.Write("big.yuv", std::vector<uint8_t>(3 * 98304, 0x80));  // 256x256 i420
  // The status goes into a file from inside the braces, because the line as a whole ends with the
  // status of head.
  const RunResult r = dir.Run(
      "{ zvrotate -s 256x256 -l i420 -a 90 --preview p.png big.yuv -; echo $? > status; } | "
      "head -c 10 > /dev/null");
  EXPECT_EQ(dir.Read("status"), Bytes(std::to_string(128 + SIGPIPE) + "\n")) << r.err;
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"big.yuv", "status"}));
}

TEST(ZvrotateStreaming, AHeaderClaimingHugeFramesTakesMemoryOnlyForTheBytesThatCome) {
  // Frames of 2,139,000,000 bytes claimed by a stream of a few: a file is
  // measured first, a pipe is read into memory taken as the bytes arrive.
  ScratchDir dir;
  // 46000 * 31000 * 3 / 2 is 2139000000, and with the 6 bytes of the FRAME line the first message
  // gets 2139000006. The 9 bytes it counts are that line and three samples; the piped run has read
  // the line already and counts 3.
  dir.Write("huge.y4m", Bytes("YUV4MPEG2 W46000 H31000\nFRAME\n123"));
  const struct {
    const char *command;
    const char *message;
  } kCases[] = {
      {"zvrotate -a 90 huge.y4m out.nv21",
       "zvrotate: huge.y4m: 9 bytes are not a whole number of 2139000006-byte frames (9 bytes left "
       "over after 0 frames)\n"},
      {"cat huge.y4m | zvrotate -a 90 -o y4m - -",
       "zvrotate: stdin: frame 1 is cut short (3 of 2139000000 bytes)\n"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.command);
    const RunResult r = dir.Run(c.command);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.message);
  }
  // The largest resident size of every program these runs started.
  struct rusage usage;
  // RUSAGE_CHILDREN gives the largest single child, not a sum, and covers the children this
  // process has waited for, those of earlier tests in the same process too. Linux counts ru_maxrss
  // in kB, so the limit is 200 MB, about a tenth of one claimed frame.
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "kB";
}

// The tool with the file system failing, or a signal arriving, at one step
// of writing its outputs (see fault_injection.cpp).
RunResult RunWithFaults(const ScratchDir &dir, const std::string &faults, const std::string &args) {
#ifdef ZV_CROSS_BUILD
  // Given to the emulated program only, not to the emulator.
  const std::string preload = "QEMU_SET_ENV=LD_PRELOAD=" ZVROTATE_FAULTS_LIB;
#else
  // env sets the variable for the program it starts, so the shell around it runs without the
  // library.
  const std::string preload = "LD_PRELOAD=" ZVROTATE_FAULTS_LIB;
#endif
  // The faults have the form step:file:effect, such as rename:out.nv21:EACCES or
  // fsync:p.png:SIGINT. They go into the shell line without quotes, so they must not contain
  // blanks or other characters the shell treats specially.
  return dir.Run("env " + preload + " ZVROTATE_FAULTS=" + faults + " " ZVROTATE_COMMAND " " + args);
}

// The state of the outputs after a run: both as they were, or both new.
enum class Outcome { kAsBefore, kBothNew };

// One fault and what must be true afterwards. The failure test and the signal test below share
// this type and ExpectOutcome, so both ask for the same thing: not one new output beside one old.
struct FaultCase {
  const char *what;
  const char *faults;
  // Whether p.png exists before the run. Undoing a rename then means putting the old preview back;
  // otherwise it means removing the new one.
  bool previewExists;
  int status;
  const char *message;  // the whole of stderr
  Outcome outcome;
};

// Compares the folder with the listing and contents taken before the run. Both must be taken after
// the test has written its files and before the tool starts.
void ExpectOutcome(const ScratchDir &dir, const FaultCase &c,
                   const std::map<std::string, std::vector<uint8_t>> &before,
                   const std::set<std::string> &names) {
  std::set<std::string> after = names;
  if (c.outcome == Outcome::kAsBefore) {
    EXPECT_EQ(dir.Contents(), before);
  } else {
    after.insert("p.png");
    // The input is 12 equal bytes, and turning such a picture gives the same bytes again, so no
    // reference has to be computed.
    EXPECT_EQ(dir.Read("out.nv21"), std::vector<uint8_t>(12, 0x80));
    const std::vector<uint8_t> png = dir.Read("p.png");
    // Four bytes of the PNG signature are enough to tell it from the old preview. The min keeps
    // the range inside a file that is shorter than that.
    EXPECT_EQ(std::string(png.begin(), png.begin() + std::min<size_t>(4, png.size())), "\x89PNG");
  }
  EXPECT_EQ(dir.Names(), after);  // no temporary file, no backup left
}

TEST(ZvrotateFaults, AFailureToCommitLeavesEveryFileAsItWas) {
  // The first two rows show the order of the commit: the preview has been renamed when the
  // output's rename fails, so it has to be undone, once by restoring the old file and once by
  // deleting the new. The other rows fail before either name has changed.
  const FaultCase kCases[] = {
      {"a replaced output whose rename fails, after its preview's", "rename:out.nv21:EACCES", true,
       2, "zvrotate: cannot write out.nv21: Permission denied\n", Outcome::kAsBefore},
      {"a new preview, then the output's rename fails", "rename:out.nv21:EACCES", false, 2,
       "zvrotate: cannot write out.nv21: Permission denied\n", Outcome::kAsBefore},
      {"the preview's rename fails", "rename:p.png:EXDEV", true, 2,
       "zvrotate: cannot write p.png: Invalid cross-device link\n", Outcome::kAsBefore},
      {"the output cannot be closed", "fclose:out.nv21:EIO", true, 2,
       "zvrotate: cannot write out.nv21: Input/output error\n", Outcome::kAsBefore},
      {"the preview cannot be closed", "fclose:p.png:ENOSPC", false, 2,
       "zvrotate: cannot write p.png: No space left on device\n", Outcome::kAsBefore},
      {"the output does not reach the disk", "fsync:out.nv21:EIO", true, 2,
       "zvrotate: cannot write out.nv21: Input/output error\n", Outcome::kAsBefore},
      {"the preview's temporary file cannot be made", "mkstemp:p.png:EACCES", true, 2,
       "zvrotate: cannot write p.png: Permission denied\n", Outcome::kAsBefore},
  };
  for (const FaultCase &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    dir.Write("out.nv21", Bytes("old output"));
    if (c.previewExists) dir.Write("p.png", Bytes("old preview"));
    const auto before = dir.Contents();
    const auto names = dir.Names();
    const RunResult r =
        RunWithFaults(dir, c.faults, "-s 4x2 -l i420 -a 90 --preview p.png in.yuv out.nv21");
    EXPECT_EQ(r.status, c.status);
    // Compared as a whole, so that a second complaint, for instance from cleaning up, would fail
    // the test.
    EXPECT_EQ(r.err, c.message);
    ExpectOutcome(dir, c, before, names);
  }
}

TEST(ZvrotateSignals, ASignalAtAnyStepLeavesBothOutputsOldOrBothNew) {
  // Until the commit, a signal removes the temporary files; once the
  // renames have begun, it waits for them to end.
  const FaultCase kCases[] = {
      {"the output's temporary file made", "mkstemp:out.nv21:SIGTERM", true, 128 + SIGTERM, "",
       Outcome::kAsBefore},
      {"the preview's temporary file made", "mkstemp:p.png:SIGTERM", false, 128 + SIGTERM, "",
       Outcome::kAsBefore},
      {"the output written and closed", "fclose:out.nv21:SIGHUP", true, 128 + SIGHUP, "",
       Outcome::kAsBefore},
      {"the preview on the disk", "fsync:p.png:SIGINT", true, 128 + SIGINT, "", Outcome::kAsBefore},
      {"the output's backup made", "link:out.nv21:SIGTERM", true, 128 + SIGTERM, "",
       Outcome::kBothNew},
      {"the preview renamed", "rename:p.png:SIGTERM", true, 128 + SIGTERM, "", Outcome::kBothNew},
      {"the new preview renamed", "rename:p.png:SIGHUP", false, 128 + SIGHUP, "",
       Outcome::kBothNew},
  };
  // In the rows that stop at mkstemp, fclose or fsync, the old files must survive. From the
  // output's backup link on, the run must complete both renames. The status names the signal in
  // either half, so a caller cannot tell from it which of the two happened.
  for (const FaultCase &c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));
    dir.Write("out.nv21", Bytes("old output"));
    if (c.previewExists) dir.Write("p.png", Bytes("old preview"));
    const auto before = dir.Contents();
    const auto names = dir.Names();
    // The echo prints the tool's status and keeps the shell alive after the tool has ended. A
    // signal that ended the shell itself would reach the test only as a status of -1.
    const RunResult r = RunWithFaults(
        dir, c.faults, "-s 4x2 -l i420 -a 90 --preview p.png in.yuv out.nv21; echo status $?");
    EXPECT_EQ(r.out, "status " + std::to_string(c.status) + "\n");
    EXPECT_EQ(r.err.find("zvrotate"), std::string::npos) << r.err;  // the shell names the signal
    ExpectOutcome(dir, c, before, names);
  }
}

TEST(ZvrotateOutput, ShowsProgressOnlyOnATerminalWithTheRightShare) {
  ScratchDir dir;
  dir.Write("frame.yuv", std::vector<uint8_t>(12, 0x80));  // one 4x2 frame
  // Three frames larger than a pipe's buffer, into a FIFO whose reader
  // starts a second late: the first frame is done after a second, the rest
  // at once. `script` gives the tool a terminal for stderr and copies what
  // appears there to its own stdout; it starts a shell of its own, so the
  // tool is named by its command.
  dir.Write("big.yuv", std::vector<uint8_t>(3 * 98304, 0x80));  // 256x256 i420
  // Opening descriptor 3 lets the tool open the FIFO for writing, and the sleep leaves it stuck in
  // the first large write. The options of script: -q drops its own messages, -e passes on the exit
  // status of the command, -c takes the command.
  RunResult r = dir.Run(
      "mkfifo slow && { { exec 3< slow; sleep 1; cat <&3 > out.nv21; } & } && script -qec \"" +
      std::string(ZVROTATE_COMMAND) + " -s 256x256 -l i420 -a 90 big.yuv slow\" /dev/null; wait");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21").size(), 3u * 98304);
  int lines = 0;
  // Updates may overwrite one another on one terminal line, so they are counted by their start
  // text and not by line ends.
  for (size_t at = r.out.find("zvrotate: frame "); at != std::string::npos;
       at = r.out.find("zvrotate: frame ", at + 1), ++lines) {
    int done = 0, total = 0, percent = 0;
    ASSERT_EQ(
        sscanf(r.out.c_str() + at, "zvrotate: frame %d of %d (%d%%)", &done, &total, &percent), 3)
        << r.out.substr(at);
    EXPECT_EQ(total, 3);
    // The share is rounded down: frame 2 of 3 is 66, not 67.
    EXPECT_EQ(percent, done * 100 / total) << r.out.substr(at, 30);
  }
  EXPECT_GE(lines, 2) << r.out;
  EXPECT_NE(r.out.find("zvrotate: frame 1 of 3 (33%)"), std::string::npos) << r.out;
  // The terminal turns a newline into CR LF. The line end after the last frame shows that the
  // progress line is finished, so that what follows starts on a line of its own.
  EXPECT_NE(r.out.find("zvrotate: frame 3 of 3 (100%)\r\n"), std::string::npos) << r.out;

  // A quick run shows nothing on a terminal, and a slow one off a terminal
  // only its summary.
  r = dir.Run("script -qec \"" + std::string(ZVROTATE_COMMAND) +
              " -s 4x2 -l i420 -a 90 frame.yuv out.nv21\" /dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  // script copies what the tool writes to the terminal into r.out, so the summary line must be
  // missing there as well.
  EXPECT_EQ(r.out, "");
  // Nor does one that takes less than half a second, though longer than the
  // interval between updates.
  r = dir.Run("script -qec \"{ cat frame.yuv; sleep 0.3; cat frame.yuv; } | " +
              std::string(ZVROTATE_COMMAND) + " -s 4x2 -l i420 -a 90 - out.nv21\" /dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // Here stderr is a file, and the run lasts long enough that a terminal would have shown
  // progress. ExpectSummary accepts the summary line alone, with nothing before it.
  r = dir.Run(
      "{ cat frame.yuv; sleep 1; cat frame.yuv; } | zvrotate -s 4x2 -l i420 -a 90 - out.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectSummary(r, 2);
}

TEST(ZvrotateOutput, ProgressStaysWithinItsEstimateAndAnErrorStartsAFreshLine) {
  ScratchDir dir;
  dir.Write("frame.yuv", std::vector<uint8_t>(12, 0x80));  // one 4x2 frame
  // A Y4M file of one 256x256 frame grows by two while the tool waits for
  // its output's reader: the estimate it measured is one frame short.
  std::vector<uint8_t> y4m = Bytes("YUV4MPEG2 W256 H256 F25:1\nFRAME\n");
  y4m.resize(y4m.size() + 98304, 0x80);
  dir.Write("in.y4m", y4m);
  std::vector<uint8_t> more = Bytes("FRAME\n");
  more.resize(6 + 98304, 0x80);
  more.insert(more.end(), more.begin(), more.end());
  dir.Write("more", more);
  // Opening the FIFO for reading succeeds only once the tool opens it for writing, so the file
  // grows after the tool has measured it. The sleep then makes the run long enough for progress to
  // appear.
  RunResult r = dir.Run(
      "mkfifo slow && { { exec 3< slow; cat more >> in.y4m; sleep 1; cat <&3 > out.nv21; } & } && "
      "script -qec \"" +
      std::string(ZVROTATE_COMMAND) + " -a 90 in.y4m slow\" /dev/null; wait");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21").size(), 3u * 98304);
  // While the count is within the estimate it is shown with the total; beyond it, the total and
  // percentage are dropped, as the next check shows with frame 3. The last two checks look for the
  // start of percentages such as 200 and 300.
  EXPECT_NE(r.out.find("zvrotate: frame 1 of 1 (100%)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\rzvrotate: frame 3\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" of 1 (2"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" of 1 (3"), std::string::npos) << r.out;

  // A progress line is ended before the error that follows it.
  r = dir.Run("script -qec \"{ cat frame.yuv; sleep 0.7; cat frame.yuv; sleep 0.3; printf x; } | " +
              std::string(ZVROTATE_COMMAND) + " -s 4x2 -l i420 -a 90 - out.nv21\" /dev/null");
  EXPECT_EQ(r.status, 2);
  // A pipe has no known length, so the progress line names no total. The line end between it and
  // the error keeps the message from being appended to the progress text.
  EXPECT_NE(r.out.find("\rzvrotate: frame 2\r\nzvrotate: stdin: 25 bytes are not a whole number"),
            std::string::npos)
      << r.out;
}

// ---- Bad input: one line, status 2, nothing changed ------------------------

struct BadCase {
  // Also names the test instance once characters other than letters and digits are replaced, so
  // two rows must still differ after that.
  const char *what;
  std::string command;
  const char *message;          // must appear in the one stderr line
  const char *setup = nullptr;  // shell commands run first, if any
  const char *alsoSays = "";    // and this too, later in the line
};

// Test names and failure messages show the case by its description.
void PrintTo(const BadCase &c, std::ostream *os) { *os << c.what; }

// For 1x1073741823, luma takes 1073741823 bytes and chroma 2 * 536870912, together 2147483647, the
// largest frame accepted; a picture one sample higher needs 2147483648 and is refused. With
// --frame-bytes 11, plane v starts at 10 and is 2 wide, so its last sample is byte 11 while the
// frame ends at byte 10. Rows use the files the test body writes, and what else they need they
// make in setup or in the command.
const BadCase kBadCases[] = {
    {"unknown layout", "zvrotate -s 4x2 -l yuyv -a 90 in.yuv out.nv21",
     "zvrotate: unknown layout 'yuyv' (i420, yv12, nv12, nv21 or custom)"},
    {"missing layout", "zvrotate -s 4x2 -a 90 in.yuv out.nv21", "zvrotate: missing --layout"},
    {"missing size", "zvrotate -l i420 -a 90 in.yuv out.nv21", "zvrotate: missing --size WxH"},
    {"size without height", "zvrotate -s 4x -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4x'"},
    {"size without width", "zvrotate -s x2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size 'x2'"},
    {"size with star", "zvrotate -s '4*2' -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4*2'"},
    {"size with sign", "zvrotate -s 4x+2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4x+2'"},
    {"size with colon", "zvrotate -s 64:x48 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '64:x48'"},
    {"size with three parts", "zvrotate -s 4x2x1 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4x2x1'"},
    {"size with blank", "zvrotate -s '4x2 ' -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4x2 '"},
    {"size of zero width", "zvrotate -s 0x2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '0x2' is empty"},
    {"size of zero height", "zvrotate -s 16x0 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '16x0' is empty"},
    {"size too large", "zvrotate -s 65536x32768 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '65536x32768' is too large"},
    {"size past 32 bits", "zvrotate -s 4294967300x2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '4294967300x2' is too large"},
    {"size of 19 digits", "zvrotate -s 9999999999999999999x1 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '9999999999999999999x1' is too large"},
    {"largest width",
     "zvrotate -s 2147483647x1 -l custom --y 0,1,1 --u 0,1,1 --v 0,1,1 -a 90 "
     "in.yuv out.nv21",
     "zvrotate: size '2147483647x1' is too large"},
    {"frame one byte past 32 bits", "zvrotate -s 1x1073741824 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '1x1073741824' is too large"},
    // Accepted sizes: the input is then too short for one frame.
    {"frame of exactly 2^31 - 1 bytes", "zvrotate -s 1x1073741823 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: in.yuv: 12 bytes are not a whole number of 2147483647-byte frames"},
    {"frame bytes of exactly 2^31 - 1",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v 10,1,2 --frame-bytes 2147483647 -a 0 "
     "in.yuv out.nv21",
     "zvrotate: in.yuv: 12 bytes are not a whole number of 2147483647-byte frames"},
    {"frame bytes past 32 bits",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v 10,1,2 --frame-bytes 2147483648 -a 0 "
     "in.yuv out.nv21",
     "zvrotate: malformed --frame-bytes '2147483648'"},
    {"custom output frame past 32 bits",
     "zvrotate -s 65536x65536 -l custom --y 0,1,1 --u 0,1,1 --v 0,1,1 -a 0 in.yuv out.nv21",
     "zvrotate: size '65536x65536' is too large"},
    {"angle 45", "zvrotate -s 4x2 -l i420 -a 45 in.yuv out.nv21",
     "zvrotate: unsupported angle '45' (0, 90, 180 or 270)"},
    {"angle 360", "zvrotate -s 4x2 -l i420 -a 360 in.yuv out.nv21",
     "zvrotate: unsupported angle '360'"},
    {"angle -90", "zvrotate -s 4x2 -l i420 -a -90 in.yuv out.nv21",
     "zvrotate: unsupported angle '-90'"},
    {"angle 090", "zvrotate -s 4x2 -l i420 -a 090 in.yuv out.nv21",
     "zvrotate: unsupported angle '090'"},
    {"missing angle", "zvrotate -s 4x2 -l i420 in.yuv out.nv21", "zvrotate: missing --angle"},
    {"option without value", "zvrotate -s 4x2 -l i420 in.yuv out.nv21 -a",
     "zvrotate: option -a needs a value"},
    {"long option without value", "zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21 --preview",
     "zvrotate: option --preview needs a value"},
    {"value for an option that takes none", "zvrotate --help=all",
     "zvrotate: option --help takes no value"},
    {"options end at --", "zvrotate -s 4x2 -l i420 -a 90 -- -a out.nv21",
     "zvrotate: cannot open -a: No such file or directory"},
    {"custom without v", "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 -a 0 in.yuv out.nv21",
     "zvrotate: layout custom needs --v OFFSET,PIXEL_STRIDE,ROW_STRIDE"},
    {"custom plane past the frame",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v 10,1,2 --frame-bytes 11 -a 0 in.yuv "
     "out.nv21",
     "zvrotate: plane v (offset 10, pixel stride 1, row stride 2) reaches byte 11, beyond the "
     "frame of 11 bytes"},
    {"custom plane before the frame",
     "zvrotate -s 4x2 -l custom --y 0,1,-4 --u 8,1,2 --v 10,1,2 -a 0 in.yuv out.nv21",
     "zvrotate: plane y (offset 0, pixel stride 1, row stride -4) starts 4 bytes before the "
     "frame"},
    {"custom plane one byte before the frame",
     "zvrotate -s 4x2 -l custom --y 2,-1,4 --u 8,1,2 --v 10,1,2 -a 0 in.yuv out.nv21",
     "zvrotate: plane y (offset 2, pixel stride -1, row stride 4) starts 1 byte"},
    {"custom pixel stride 0",
     "zvrotate -s 4x2 -l custom --y 0,0,4 --u 8,1,2 --v 10,1,2 -a 0 in.yuv o",
     "strides must not be 0"},
    {"custom row stride 0",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,0 --v 10,1,2 -a 0 in.yuv o",
     "zvrotate: plane u (offset 8, pixel stride 1, row stride 0): strides must not be 0"},
    {"custom stride past 32 bits",
     "zvrotate -s 4x2 -l custom --y 0,1,-2147483649 --u 8,1,2 --v 10,1,2 -a 0 in.yuv o",
     "zvrotate: malformed --y '0,1,-2147483649'"},
    {"custom malformed plane",
     "zvrotate -s 4x2 -l custom --y 0,1 --u 8,1,2 --v 10,1,2 -a 0 in.yuv o",
     "zvrotate: malformed --y '0,1'"},
    {"custom frame bytes 0",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v 10,1,2 --frame-bytes 0 -a 0 in.yuv o",
     "zvrotate: malformed --frame-bytes '0'"},
    {"plane options on a named layout", "zvrotate -s 4x2 -l nv12 --y 0,1,4 -a 0 in.yuv out.nv21",
     "zvrotate: --y, --u, --v and --frame-bytes need --layout custom"},
    {"unknown output format", "zvrotate -s 4x2 -l i420 -a 0 -o rgb in.yuv out.nv21",
     "zvrotate: unknown output format 'rgb' (nv21, nv12, i420 or y4m)"},
    {"malformed frame rate", "zvrotate -s 4x2 -l i420 -a 0 -o y4m -r 25:0 in.yuv out.nv21",
     "zvrotate: malformed frame rate '25:0'"},
    {"no frames", "zvrotate -s 4x2 -l i420 -a 0 --frames 0 in.yuv out.nv21",
     "zvrotate: malformed --frames '0'"},
    {"skip past the file", "zvrotate -s 4x2 -l i420 -a 0 --skip 1 in.yuv out.nv21",
     "zvrotate: in.yuv has 1 frame: --skip 1 leaves none"},
    {"skip past the stream",
     "cat in.yuv in.yuv | zvrotate -s 4x2 -l i420 -a 0 --skip 2 - "
     "out.nv21",
     "zvrotate: stdin ended after 2 frames: --skip 2 leaves none"},
    {"preview frame without a preview", "zvrotate -s 4x2 -l i420 -a 0 --preview-frame 1 in.yuv o",
     "zvrotate: --preview-frame needs --preview"},
    {"preview frame past the file",
     "zvrotate -s 4x2 -l i420 -a 0 --preview p.png --preview-frame 1 in.yuv out.nv21",
     "zvrotate: --preview-frame 1: only 1 frame to write"},
    {"preview frame past the stream",
     "cat in.yuv | zvrotate -s 4x2 -l i420 -a 0 --preview p.png --preview-frame 1 - out.nv21",
     "zvrotate: --preview-frame 1: only 1 frame written"},
    {"input not whole frames", "zvrotate -s 4x2 -l i420 -a 90 bad.yuv out.nv21",
     "zvrotate: bad.yuv: 25 bytes are not a whole number of 12-byte frames (1 byte left over "
     "after 2 frames)"},
    {"input not whole frames, to stdout", "zvrotate -s 4x2 -l i420 -a 90 bad.yuv - > o.nv21",
     "zvrotate: bad.yuv: 25 bytes are not a whole number of 12-byte frames", "touch o.nv21"},
    {"piped input not whole frames, to a file, with a preview",
     "cat bad.yuv | zvrotate -s 4x2 -l i420 -a 90 --preview p.png - out.nv21",
     "zvrotate: stdin: 25 bytes are not a whole number of 12-byte frames (1 byte left over after "
     "2 frames); nothing written"},
    {"input shorter than a frame", "zvrotate -s 8x2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: in.yuv: 12 bytes are not a whole number of 24-byte frames (12 bytes left over "
     "after 0 frames)"},
    {"empty input", "zvrotate -s 4x2 -l i420 -a 90 empty.yuv out.nv21",
     "zvrotate: empty.yuv is empty: no frame to rotate"},
    {"empty piped input", "cat empty.yuv | zvrotate -s 4x2 -l i420 -a 90 - out.nv21",
     "zvrotate: stdin is empty: no frame to rotate"},
    {"missing input", "zvrotate -s 4x2 -l i420 -a 90 no-such.yuv out.nv21",
     "zvrotate: cannot open no-such.yuv: No such file or directory"},
    {"folder as input", "zvrotate -s 4x2 -l i420 -a 90 sub out.nv21",
     "zvrotate: cannot read sub: Is a directory"},
    {"output in a missing folder", "zvrotate -s 4x2 -l i420 -a 90 in.yuv no-such/out.nv21",
     "zvrotate: cannot write no-such/out.nv21: No such file or directory"},
    {"folder as output", "zvrotate -s 4x2 -l i420 -a 90 in.yuv sub",
     "zvrotate: cannot write sub: Is a directory"},
    {"link loop as output", "zvrotate -s 4x2 -l i420 -a 90 in.yuv loop",
     "zvrotate: cannot write loop: Too many levels of symbolic links", "ln -s loop loop"},
    {"preview in a missing folder",
     "zvrotate -s 4x2 -l i420 -a 90 --preview no-such/p.png in.yuv out.nv21",
     "zvrotate: cannot write no-such/p.png: No such file or directory"},
    {"full output device", "zvrotate -s 4x2 -l i420 -a 90 in.yuv - > /dev/full",
     "zvrotate: cannot write stdout: No space left on device"},
    {"full output device, frame larger than the stdio buffer, with a preview",
     "zvrotate -s 128x128 -l i420 -a 90 --preview p.png big.yuv /dev/full",
     "zvrotate: cannot write /dev/full: No space left on device"},
    {"output is the input", "zvrotate -s 4x2 -l i420 -a 90 in.yuv in.yuv",
     "zvrotate: in.yuv is the input file in.yuv: refusing to overwrite it"},
    {"output links to the input", "zvrotate -s 4x2 -l i420 -a 90 in.yuv link.yuv",
     "zvrotate: link.yuv is the input file in.yuv", "ln -s in.yuv link.yuv"},
    {"output is the input on stdin", "zvrotate -s 4x2 -l i420 -a 90 - in.yuv < in.yuv",
     "zvrotate: in.yuv is the input file stdin"},
    {"stdout is the input", "zvrotate -s 4x2 -l i420 -a 90 in.yuv - >> in.yuv",
     "zvrotate: stdout is the input file in.yuv"},
    {"preview is the input", "zvrotate -s 4x2 -l i420 -a 90 --preview in.yuv in.yuv out.nv21",
     "zvrotate: preview in.yuv is the input file in.yuv"},
    {"preview is the new output", "zvrotate -s 4x2 -l i420 -a 90 --preview new in.yuv ./new",
     "zvrotate: preview new is the output file ./new"},
    {"preview is the output", "zvrotate -s 4x2 -l i420 -a 90 --preview out.nv21 in.yuv out.nv21",
     "zvrotate: preview out.nv21 is the output file out.nv21"},
    {"preview links to the output", "zvrotate -s 4x2 -l i420 -a 90 --preview p.png in.yuv out.nv21",
     "zvrotate: preview p.png is the output file out.nv21", "ln -s out.nv21 p.png"},
    {"y4m interlaced", "zvrotate -a 90 interlaced.y4m out.nv21",
     "zvrotate: interlaced.y4m: interlaced Y4M input (It) is not supported",
     "printf 'YUV4MPEG2 W4 H2 F25:1 It C420jpeg\\nFRAME\\n123456789012' > interlaced.y4m"},
    {"y4m 4:2:2", "zvrotate -a 90 - out.nv21 < c422.y4m",
     "zvrotate: stdin: Y4M chroma format C422 is not supported (4:2:0 only",
     "printf 'YUV4MPEG2 W4 H2 F25:1 C422\\nFRAME\\n1234567890123456' > c422.y4m"},
    {"y4m 10 bits", "zvrotate -a 90 - out.nv21 < c420p10.y4m",
     "zvrotate: stdin: Y4M chroma format C420p10 is not supported",
     "printf 'YUV4MPEG2 W4 H2 C420p10\\n' > c420p10.y4m"},
    {"y4m without height", "zvrotate -a 90 no-h.y4m out.nv21",
     "zvrotate: no-h.y4m: Y4M header without W and H", "printf 'YUV4MPEG2 W4\\n' > no-h.y4m"},
    {"y4m header cut short", "zvrotate -a 90 cut.y4m out.nv21",
     "zvrotate: cut.y4m: Y4M header is cut short", "printf 'YUV4MPEG2 W4 H2' > cut.y4m"},
    {"y4m size disagrees", "zvrotate -s 4x4 -a 90 ok.y4m out.nv21",
     "zvrotate: --size 4x4 disagrees with the Y4M input's 4x2", "cp ok4x2.y4m ok.y4m"},
    {"y4m with another layout", "zvrotate -l nv12 -a 90 ok.y4m out.nv21",
     "zvrotate: a Y4M input is planar 4:2:0 (--layout i420)", "cp ok4x2.y4m ok.y4m"},
    {"y4m frame cut short", "zvrotate -a 90 ok.y4m out.nv21",
     "zvrotate: ok.y4m: frame 2 is cut short (3 of 12 bytes); nothing written",
     "cp ok4x2.y4m ok.y4m && printf 'FRAME\\n123' >> ok.y4m"},
    {"y4m frame without FRAME", "zvrotate -a 90 ok.y4m out.nv21",
     "zvrotate: ok.y4m: frame 2 does not start with FRAME; nothing written",
     "cp ok4x2.y4m ok.y4m && printf 'FRAMES\\n123456789012' >> ok.y4m"},
    {"y4m frame header cut short", "zvrotate -a 90 ok.y4m out.nv21",
     "zvrotate: ok.y4m: frame 2 has a cut-short frame header",
     "cp ok4x2.y4m ok.y4m && printf 'FRA' >> ok.y4m"},
    {"missing output", "zvrotate -s 4x2 -l i420 -a 90 in.yuv", "zvrotate: missing OUTPUT"},
    {"three operands", "zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21 more",
     "zvrotate: too many operands: 'more'"},
    {"unknown option", "zvrotate -s 4x2 -l i420 -a 90 --fast in.yuv out.nv21",
     "zvrotate: unknown option --fast"},
    {"unknown short option", "zvrotate -s 4x2 -l i420 -a 90 -q in.yuv out.nv21",
     "zvrotate: unknown option -q"},
    {"ambiguous abbreviation", "zvrotate -s 4x2 -l i420 -a 90 --fr 1 in.yuv out.nv21",
     "zvrotate: unknown option --fr"},
    {"sample with an angle", "zvrotate -s 4x2 -a 90 --generate-sample out.nv21",
     "zvrotate: --generate-sample takes no angle"},
    {"sample with an output format", "zvrotate -s 4x2 -o nv12 --generate-sample s.yuv",
     "zvrotate: --generate-sample takes no angle, preview, output format"},
    {"sample with a frame rate", "zvrotate -s 4x2 -r 30 --generate-sample s.yuv",
     "zvrotate: --generate-sample takes no angle, preview, output format"},
    {"layout checked before the input is opened",
     "zvrotate -s 4x2 -l custom --y 0,0,4 --u 8,1,2 --v 10,1,2 -a 0 no-such.yuv o",
     "zvrotate: plane y (offset 0, pixel stride 0, row stride 4): strides must not be 0"},
    {"preview frame past --frames",
     "zvrotate -s 4x2 -l i420 -a 0 --frames 1 --preview p.png --preview-frame 1 two.yuv o",
     "zvrotate: --preview-frame 1: only 1 frame to write"},
    {"preview is the output device",
     "zvrotate -s 4x2 -l i420 -a 0 --preview /dev/null in.yuv /dev/null",
     "zvrotate: preview /dev/null is the output /dev/null"},
    {"empty output name", "zvrotate -s 4x2 -l i420 -a 0 in.yuv ''",
     "zvrotate: cannot write '': the name is empty"},
    {"output in the root folder is the preview",
     "zvrotate -s 4x2 -l i420 -a 0 --preview /zvrotate-test.nv21 in.yuv /zvrotate-test.nv21",
     "zvrotate: preview /zvrotate-test.nv21 is the output file /zvrotate-test.nv21"},
    {"output the folder itself", "zvrotate -s 4x2 -l i420 -a 0 in.yuv sub/.",
     "zvrotate: cannot write sub/.: Is a directory"},
    {"output the folder above", "zvrotate -s 4x2 -l i420 -a 0 in.yuv sub/..",
     "zvrotate: cannot write sub/..: Is a directory"},
    {"output in a missing folder's dot", "zvrotate -s 4x2 -l i420 -a 0 in.yuv no-such/.",
     "zvrotate: cannot write no-such/.: No such file or directory"},
    {"output below a file", "zvrotate -s 4x2 -l i420 -a 0 empty.yuv in.yuv/out",
     "zvrotate: cannot write in.yuv/out: Not a directory"},
    // Known before the input is read, not when its rename fails at the end.
    {"output name too long",
     "cat bad.yuv | zvrotate -s 4x2 -l i420 -a 0 - " + std::string(NAME_MAX + 1, 'n'),
     "zvrotate: cannot write nnnn", nullptr, "File name too long"},
    {"y4m rate without a colon", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: malformed Y4M frame rate '25'",
     "printf 'YUV4MPEG2 W4 H2 F25\\nFRAME\\n123456789012' > in.y4m"},
    {"y4m aspect without a colon", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: malformed Y4M pixel aspect '1'",
     "printf 'YUV4MPEG2 W4 H2 A1\\nFRAME\\n123456789012' > in.y4m"},
    {"y4m rate of one letter", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: malformed Y4M frame rate ''",
     "printf 'YUV4MPEG2 W4 H2 F\\nFRAME\\n123456789012' > in.y4m"},
    {"y4m width of one letter", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: malformed Y4M frame width ''",
     "printf 'YUV4MPEG2 W H2 W4\\nFRAME\\n123456789012' > in.y4m"},
    {"y4m rate of zero frames", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: malformed Y4M frame rate '0:1'",
     "printf 'YUV4MPEG2 W4 H2 F0:1\\nFRAME\\n123456789012' > in.y4m"},
    {"y4m width 0", "zvrotate -a 90 in.y4m o", "zvrotate: in.y4m: malformed Y4M frame width '0'",
     "printf 'YUV4MPEG2 W0 H2\\nFRAME\\n' > in.y4m"},
    {"y4m width past 32 bits", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: Y4M frame size is too large",
     "printf 'YUV4MPEG2 W2147483648 H2\\nFRAME\\n' > in.y4m"},
    {"y4m 4:4:4", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: Y4M chroma format C444 is not supported",
     "printf 'YUV4MPEG2 W4 H2 C444\\nFRAME\\n123456789012123456789012' > in.y4m"},
    {"y4m header alone", "zvrotate -a 90 in.y4m o", "zvrotate: in.y4m is empty: no frame to rotate",
     "printf 'YUV4MPEG2 W4 H2\\n' > in.y4m"},
    {"piped y4m header alone", "printf 'YUV4MPEG2 W4 H2\\n' | zvrotate -a 90 - o",
     "zvrotate: stdin is empty: no frame to rotate"},
    {"y4m frame header without its line end", "zvrotate -a 90 ok.y4m out.nv21",
     "zvrotate: ok.y4m: frame 2 has a cut-short frame header",
     "cp ok4x2.y4m ok.y4m && printf 'FRAME' >> ok.y4m"},
    // A few bytes claiming frames of 2 GB: measured, nothing allocated.
    {"y4m header larger than the file", "zvrotate -a 90 huge.y4m o",
     "zvrotate: huge.y4m: 9 bytes are not a whole number of 2139000006-byte frames (9 bytes left "
     "over after 0 frames)",
     "printf 'YUV4MPEG2 W46000 H31000\\nFRAME\\n123' > huge.y4m"},
    {"y4m header larger than the file, with CR LF", "zvrotate -a 90 huge.y4m o",
     "zvrotate: huge.y4m: 10 bytes are not a whole number of 2139000006-byte frames",
     "printf 'YUV4MPEG2 W46000 H31000\\r\\nFRAME\\r\\n123' > huge.y4m"},
    // Three frames and parameterless frame headers: the count is known at once.
    {"preview frame past a y4m file and --skip",
     "zvrotate -a 90 --skip 1 --preview p.png --preview-frame 2 three.y4m o",
     "zvrotate: --preview-frame 2: only 2 frames to write",
     "cat ok4x2.y4m > three.y4m && printf 'FRAME\\n123456789012FRAME\\n123456789012' >> three.y4m"},
};

// Adds nothing to its base class, which hands a row to the test through GetParam. Each row becomes
// a test of its own with its own scratch folder.
class ZvrotateBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(ZvrotateBadInput, OneLineStatusTwoAndNothingChanged) {
  const BadCase &c = GetParam();
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));  // one 4x2 frame
  dir.Write("two.yuv", std::vector<uint8_t>(24, 0x80));
  dir.Write("bad.yuv", std::vector<uint8_t>(25, 0x80));
  // One 128x128 frame of 24576 bytes, for the row whose frame is larger than the stdio buffer.
  dir.Write("big.yuv", std::vector<uint8_t>(128 * 128 * 3 / 2, 0x80));
  dir.Write("empty.yuv", {});
  dir.Write("out.nv21", {'o', 'l', 'd'});
  dir.Write("ok4x2.y4m", Bytes("YUV4MPEG2 W4 H2 F25:1\nFRAME\n123456789012"));
  ASSERT_EQ(system(("mkdir '" + dir.File("sub") + "'").c_str()), 0);
  if (c.setup != nullptr) {
    // A failed setup ends the test here, since the tool would then be refusing for a different
    // reason.
    ASSERT_EQ(dir.Run(c.setup).status, 0) << c.setup;
  }
  // Taken after setup, so that the files it makes belong to the state that must not change.
  const std::set<std::string> before = dir.Names();
  const auto contents = dir.Contents();

  const RunResult r = dir.Run(c.command);
  EXPECT_EQ(r.status, 2);
  // The message is searched for, not compared, so a row may give just the part that matters to it;
  // the checks below hold the whole text to one line that starts with the tool's name.
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.alsoSays), std::string::npos) << r.err;
  EXPECT_EQ(r.err.compare(0, 10, "zvrotate: "), 0) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
  EXPECT_EQ(r.out, "");
  // No new file, not even a temporary one; what is inside sub is not listed.
  EXPECT_EQ(dir.Names(), before);
  EXPECT_EQ(dir.Contents(), contents);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZvrotateBadInput, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase> &info) {
                           std::string name;
                           // gtest accepts only letters, digits and underscores in a name, so y4m
                           // 4:2:2 becomes y4m_4_2_2. The cast is needed because isalnum is
                           // undefined for the negative values a plain char can have.
                           for (const char *p = info.param.what; *p; ++p)
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(ZvrotateHelp, NamesEveryOptionAndTheExitStatus) {
  ScratchDir dir;
  for (const char *command : {"zvrotate --help", "zvrotate -h"}) {
    const RunResult r = dir.Run(command);
    EXPECT_EQ(r.status, 0);
    // Searched on stdout, since help that was asked for is a result and not an error. An option
    // added to the tool is not missed here until it is added to this list.
    for (const char *word :
         {"--size", "--layout", "--angle", "--output-format", "--frame-rate", "--frames", "--skip",
          "--preview", "--preview-frame", "--generate-sample", "--y", "--u", "--v", "--frame-bytes",
          "--version", "Exit status"}) {
      EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
  }
}

// ---- The built-in sample and the preview -----------------------------------

struct Rgb {
  int r, g, b;
};

// Decodes a PNG as 8-bit RGB.
bool ReadPng(const std::string &path, int *w, int *h, std::vector<uint8_t> *rgb) {
  png_image image;
  // libpng's simplified interface wants the structure zeroed and the version set before the first
  // call.
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // On failure here w, h and rgb stay as they were, so callers must check the result before they
  // use them.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set after the header is read and before the size is computed: PNG_IMAGE_SIZE depends on the
  // format, 3 bytes per pixel here, and asking for RGB makes libpng convert what the file holds.
  image.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, which is what the index arithmetic of the
  // callers expects.
  const bool ok = png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  return ok;
}

// Which of the sample's colours a preview pixel shows.
std::string ColourName(const Rgb &c) {
  const struct {
    const char *name;
    Rgb rgb;
  } kColours[] = {{"red", {210, 40, 40}},
                  {"green", {40, 170, 60}},
                  {"blue", {40, 70, 210}},
                  {"yellow", {230, 200, 30}},
                  {"white", {245, 245, 245}}};
  const char *best = "?";
  // Distances are squared, so 40 * 40 stands for 40 steps between two colours, and a pixel exactly
  // that far is not matched. Decoded colours are slightly off: the red of the pinned preview below
  // is 209, 40, 40, at squared distance 1 from the table's.
  int bestDistance = 40 * 40;  // anything farther is no colour of the sample
  for (const auto &k : kColours) {
    const int d = (c.r - k.rgb.r) * (c.r - k.rgb.r) + (c.g - k.rgb.g) * (c.g - k.rgb.g) +
                  (c.b - k.rgb.b) * (c.b - k.rgb.b);
    if (d < bestDistance) bestDistance = d, best = k.name;
  }
  return best;
}

TEST(ZvrotateSample, IsTheSamePictureInEveryLayout) {
  ScratchDir dir;
  // Used for its size alone: 64 * 48 * 3 / 2 = 4608 bytes, the same for all four layouts.
  const std::vector<uint8_t> packedSize(64 * 48 * 3 / 2);
  for (const char *layout : {"i420", "yv12", "nv12", "nv21"}) {
    const RunResult r = dir.Run(std::string("zvrotate -s 64x48 -l ") + layout +
                                " --generate-sample " + layout + ".yuv");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(dir.Read(std::string(layout) + ".yuv").size(), packedSize.size());
  }
  // The NV21 sample is already what the tool writes at 0 degrees.
  ASSERT_EQ(dir.Run("zvrotate -s 64x48 -l nv21 -a 0 nv21.yuv same.nv21").status, 0);
  EXPECT_EQ(dir.Read("same.nv21"), dir.Read("nv21.yuv"));
  for (const char *layout : {"i420", "yv12", "nv12"}) {
    ASSERT_EQ(dir.Run(std::string("zvrotate -s 64x48 -a 0 -l ") + layout + " " + layout + ".yuv " +
                      layout + ".nv21")
                  .status,
              0);
    // If the layouts hold the same picture, turning by 0 degrees brings them to the same NV21
    // bytes. The sizes compared above could not show swapped chroma planes; this does.
    EXPECT_EQ(dir.Read(std::string(layout) + ".nv21"), dir.Read("nv21.yuv")) << layout;
  }
}

TEST(ZvrotateSample, PreviewShowsTheTurnedPicture) {
  // The sample: red top left, green top right, blue bottom left, yellow
  // bottom right, a white arrow up through the centre. Corners of the
  // preview, clockwise from the top left, at each angle:
  const struct {
    int angle;
    // At 90 degrees the source's bottom left moves to the top left, so the list is that of 0
    // degrees shifted by one place: blue, red, green, yellow.
    const char *corners[4];
  } kCases[] = {{0, {"red", "green", "yellow", "blue"}},
                {90, {"blue", "red", "green", "yellow"}},
                {180, {"yellow", "blue", "red", "green"}},
                {270, {"green", "yellow", "blue", "red"}}};
  ScratchDir dir;
  // No layout is named here, while the runs below read the file as i420; the sample must therefore
  // default to that arrangement for the colours to come out right.
  ASSERT_EQ(dir.Run("zvrotate -s 64x48 --generate-sample sample.yuv").status, 0);
  for (const auto &c : kCases) {
    SCOPED_TRACE(std::to_string(c.angle) + " degrees");
    const RunResult r = dir.Run("zvrotate -s 64x48 -l i420 -a " + std::to_string(c.angle) +
                                " --preview p.png sample.yuv out.nv21");
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(dir.File("p.png"), &w, &h, &rgb));
    const bool quarter = c.angle == 90 || c.angle == 270;
    EXPECT_EQ(w, quarter ? 48 : 64);
    EXPECT_EQ(h, quarter ? 64 : 48);
    // Three bytes a pixel in rows of w: in a preview 48 wide, pixel (1, 1) starts at (1 * 48 + 1)
    // * 3 = 147.
    auto at = [&](int x, int y) {
      const uint8_t *p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      return ColourName({p[0], p[1], p[2]});
    };
    EXPECT_EQ(at(1, 1), c.corners[0]);
    EXPECT_EQ(at(w - 2, 1), c.corners[1]);
    EXPECT_EQ(at(w - 2, h - 2), c.corners[2]);
    EXPECT_EQ(at(1, h - 2), c.corners[3]);
    EXPECT_EQ(at(w / 2, h / 2), "white");
  }
}

std::string Hex(const std::vector<uint8_t> &bytes) {
  std::string hex;
  char two[3];
  for (uint8_t b : bytes) snprintf(two, sizeof two, "%02x", b), hex += two;
  return hex;
}

TEST(ZvrotateSample, SmallSampleAndItsPreviewArePinnedByteForByte) {
  // An 8x6 sample (luma rows, then Cb and Cr) and the RGB of its preview
  // after 90 degrees: a change to the drawing, the chroma averaging and
  // rounding, or the colour conversion shows here.
  ScratchDir dir;
  ASSERT_EQ(dir.Run("zvrotate -s 8x6 --generate-sample s.yuv").status, 0);
  // 48 luma bytes in six rows of 8, then 12 of Cb and 12 of Cr in rows of 4, 72 bytes in all. The
  // top left pixel has Y 5e, Cb 67 and Cr ca.
  EXPECT_EQ(Hex(dir.Read("s.yuv")),
            "5e5e5e5e76767676"
            "5e5e5e5e76767676"
            "5e5e5ee3e3767676"
            "52525252b3b3b3b3"
            "52525252b3b3b3b3"
            "52525252b3b3b3b3"
            "67676363949b514ac2c23131"
            "caca4f4f9a87807469699999");
  ASSERT_EQ(dir.Run("zvrotate -s 8x6 -l i420 -a 90 --preview p.png s.yuv o.nv21").status, 0);
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPng(dir.File("p.png"), &w, &h, &rgb));
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 8);
  // The top right pixel, d12828, is the source's top left: Y 94, Cb 103 and Cr 202 give red 1.164
  // * 78 + 1.596 * 74 = 208.9, rounded to 209, which is d1.
  EXPECT_EQ(Hex(rgb),  // rows of 6 pixels
            "2846d22846d2763075843e83d12828d12828"
            "2846d22846d2763075843e83d12828d12828"
            "2846d22846d2583d83664b91d12828d12828"
            "2846d22846d2583d83ffe5ffd12828d12828"
            "e6c81fe6c81fbed05ff6ff9728aa3c28aa3c"
            "e6c81fe6c81fbed05f77891828aa3c28aa3c"
            "e6c81fe6c81fabdd5164960a28aa3c28aa3c"
            "e6c81fe6c81fabdd5164960a28aa3c28aa3c");
}

TEST(ZvrotateSample, PreviewClampsColoursOutsideTheRgbCube) {
  // 2x2 NV21 frames of one colour each: BT.601 limited range takes Y below
  // 16 and chroma far from 128 past 0 and 255, which must stop there.
  const struct {
    uint8_t y, cb, cr;
    // Expected after clamping. For Y 16 with both chroma at 0, red is 1.596 * -128 = -204 and
    // stops at 0, while green is (0.813 + 0.391) * 128 = 154. For Y 128, Cb 255, Cr 0, blue is
    // about 130 + 2.018 * 127 = 386 and stops at 255.
    Rgb rgb;
  } kCases[] = {
      {16, 128, 128, {0, 0, 0}},    {235, 128, 128, {255, 255, 255}},
      {0, 128, 128, {0, 0, 0}},     {255, 128, 128, {255, 255, 255}},
      {16, 0, 0, {0, 154, 0}},      {235, 255, 255, {255, 102, 255}},
      {128, 255, 0, {0, 185, 255}}, {128, 0, 255, {255, 77, 0}},
  };
  ScratchDir dir;
  for (const auto &c : kCases) {
    SCOPED_TRACE("Y " + std::to_string(c.y) + ", Cb " + std::to_string(c.cb) + ", Cr " +
                 std::to_string(c.cr));
    // Four luma samples and a single chroma pair, shared by the whole 2x2 picture; NV21 puts Cr
    // first, unlike the table.
    dir.Write("in.nv21", {c.y, c.y, c.y, c.y, c.cr, c.cb});
    ASSERT_EQ(dir.Run("zvrotate -s 2x2 -l nv21 -a 0 --preview p.png in.nv21 o.nv21").status, 0);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(dir.File("p.png"), &w, &h, &rgb));
    ASSERT_EQ(rgb.size(), 12u);
    for (size_t px = 0; px < 4; ++px) {
      EXPECT_EQ(rgb[3 * px], c.rgb.r);
      EXPECT_EQ(rgb[3 * px + 1], c.rgb.g);
      EXPECT_EQ(rgb[3 * px + 2], c.rgb.b);
    }
  }
}

}  // namespace
