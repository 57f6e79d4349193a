// zvrotate as a program: what it writes for each layout and angle, that bad
// input leaves nothing behind, and what a person sees in the preview.
#include <gtest/gtest.h>
#include <png.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using zvtest::RunResult;
using zvtest::ScratchDir;

// A picture as three packed planes; chroma halved upwards.
struct Picture {
  int w, h, cw, ch;
  std::vector<uint8_t> y, u, v;
};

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
  long offset, pixelStride, rowStride;
};
struct Layout {
  std::string name;
  Plane y, u, v;
  long frameBytes;
  std::string options;
};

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

Layout Custom(const std::string &name, Plane y, Plane u, Plane v, long frameBytes) {
  return {name,
          y,
          u,
          v,
          frameBytes,
          "-l custom" + PlaneOption("y", y) + PlaneOption("u", u) + PlaneOption("v", v) +
              " --frame-bytes " + std::to_string(frameBytes)};
}

// Unusual layouts the library meets on devices, each for a w x h frame.
std::vector<Layout> CustomLayouts(int w, int h) {
  const long cw = (w + 1) / 2, ch = (h + 1) / 2;
  const long ys = 2 * w + 3;  // luma interleaved with another channel, rows padded
  std::vector<Layout> ls;
  ls.push_back(Custom("luma pixel stride 2, planar chroma", {1, 2, ys}, {ys * h, 1, cw + 1},
                      {ys * h + (cw + 1) * ch, 1, cw}, ys * h + (2 * cw + 1) * ch + 5));
  // Cr planar, Cb interleaved with padding: neither layout the driver leaves alone.
  ls.push_back(Custom("Cr pixel stride 1, Cb pixel stride 2", {0, 1, w}, {long{w} * h, 2, 2 * cw},
                      {long{w} * h + 2 * cw * ch, 1, cw}, long{w} * h + 3 * cw * ch));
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
    auto turn = [angle](const std::vector<uint8_t> &plane, int w, int h, int x, int y) {
      switch (angle) {
        case 90:
          return plane[(h - 1 - x) * w + y];
        case 180:
          return plane[(h - 1 - y) * w + (w - 1 - x)];
        case 270:
          return plane[x * w + (w - 1 - y)];
        default:
          return plane[y * w + x];
      }
    };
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
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(dir.Read("out.nv21"), ExpectedNv21(frames, angle));
      }
    }
  }
}

TEST(ZvrotateOutput, StdinAndStdoutCarryTheSameBytesAsFiles) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(5, 3, 3), RandomPicture(5, 3, 4),
                                       RandomPicture(5, 3, 5)};
  dir.Write("in.yuv", Pack(frames, Named("nv12", 5, 3)));
  const std::vector<uint8_t> want = ExpectedNv21(frames, 270);
  const std::string rotate = "zvrotate -s 5x3 -l nv12 -a 270 ";
  const char *const commands[] = {
      "cat in.yuv | zvrotate -s 5x3 -l nv12 -a 270 - - > got.nv21",  // pipe to pipe
      "cat in.yuv | zvrotate -s 5x3 -l nv12 -a 270 - got.nv21",      // pipe to file
      "zvrotate -s 5x3 -l nv12 -a 270 - got.nv21 < in.yuv",          // file on stdin
      "zvrotate -s 5x3 -l nv12 -a 270 in.yuv - > got.nv21",          // file to stdout
  };
  for (const char *command : commands) {
    SCOPED_TRACE(command);
    const RunResult r = dir.Run(command);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(dir.Read("got.nv21"), want);
  }
}

TEST(ZvrotateOutput, ReplacesAnExistingOutputAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(4, 2, 6)};
  dir.Write("in.yuv", Pack(frames, Named("i420", 4, 2)));
  dir.Write("out.nv21", {'o', 'l', 'd'});
  const RunResult r = dir.Run("zvrotate --size=4x2 --layout=i420 --angle=180 in.yuv out.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("out.nv21"), ExpectedNv21(frames, 180));
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"in.yuv", "out.nv21"}));
}

TEST(ZvrotateOutput, FollowsALinkAndWritesIntoAPipeInPlace) {
  ScratchDir dir;
  const std::vector<Picture> frames = {RandomPicture(6, 4, 7), RandomPicture(6, 4, 8)};
  dir.Write("in.yuv", Pack(frames, Named("yv12", 6, 4)));
  const std::vector<uint8_t> want = ExpectedNv21(frames, 90);

  // The file a link names is replaced; the link stays a link.
  dir.Write("real.nv21", {'o', 'l', 'd'});
  RunResult r = dir.Run(
      "ln -s real.nv21 link.nv21 && zvrotate -s 6x4 -l yv12 -a 90 in.yuv "
      "link.nv21 && test -L link.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("real.nv21"), want);

  // A pipe (like /dev/null, a device) cannot be renamed over; it is written
  // directly and stays a pipe.
  r = dir.Run(
      "mkfifo pipe && { cat pipe > piped.nv21 & } && zvrotate -s 6x4 -l yv12 -a 90 in.yuv "
      "pipe && wait && test -p pipe");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("piped.nv21"), want);
  EXPECT_EQ(dir.Names(),
            (std::set<std::string>{"in.yuv", "real.nv21", "link.nv21", "pipe", "piped.nv21"}));
}

TEST(ZvrotateOutput, ShowsProgressOnlyOnATerminal) {
  ScratchDir dir;
  dir.Write("frame.yuv", std::vector<uint8_t>(12, 0x80));  // one 4x2 frame
  // The second frame comes a second after the first, so the run lasts past
  // the half second after which progress shows. `script` gives the tool a
  // terminal for stderr and copies what appears there to its own stdout.
  const std::string slowInput = "{ cat frame.yuv; sleep 1; cat frame.yuv; }";
  // `script` starts a shell of its own, so the tool is named by its command.
  RunResult r = dir.Run("script -qec \"" + slowInput +
                        " | " ZVROTATE_COMMAND " -s 4x2 -l i420 -a 90 - out.nv21\" /dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("zvrotate: frame 2"), std::string::npos) << r.out;
  EXPECT_EQ(dir.Read("out.nv21").size(), 24u);

  r = dir.Run(slowInput + " | zvrotate -s 4x2 -l i420 -a 90 - out.nv21");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

// ---- Bad input: one line, status 2, nothing written ------------------------

struct BadCase {
  const char *what;
  const char *command;
  const char *message;  // must appear in the one stderr line
};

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
    {"size with three parts", "zvrotate -s 4x2x1 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4x2x1'"},
    {"size with blank", "zvrotate -s '4x2 ' -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4x2 '"},
    {"size of zero", "zvrotate -s 0x2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '0x2' is empty"},
    {"size too large", "zvrotate -s 65536x32768 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '65536x32768' is too large"},
    {"size past 32 bits", "zvrotate -s 4294967300x2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4294967300x2'"},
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
    {"custom stride 0", "zvrotate -s 4x2 -l custom --y 0,0,4 --u 8,1,2 --v 10,1,2 -a 0 in.yuv o",
     "strides must not be 0"},
    {"custom malformed plane",
     "zvrotate -s 4x2 -l custom --y 0,1 --u 8,1,2 --v 10,1,2 -a 0 in.yuv o",
     "zvrotate: malformed --y '0,1'"},
    {"custom frame bytes 0",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v 10,1,2 --frame-bytes 0 -a 0 in.yuv o",
     "zvrotate: malformed --frame-bytes '0'"},
    {"plane options on a named layout", "zvrotate -s 4x2 -l nv12 --y 0,1,4 -a 0 in.yuv out.nv21",
     "zvrotate: --y, --u, --v and --frame-bytes need --layout custom"},
    {"input not whole frames", "zvrotate -s 4x2 -l i420 -a 90 bad.yuv out.nv21",
     "zvrotate: bad.yuv: 25 bytes are not a whole number of 12-byte frames (1 byte left over "
     "after 2 frames)"},
    {"piped input not whole frames, to a file",
     "cat bad.yuv | zvrotate -s 4x2 -l i420 -a 90 - out.nv21",
     "zvrotate: stdin: 25 bytes are not a whole number of 12-byte frames (1 byte left over after "
     "2 frames)"},
    {"piped input not whole frames, to stdout", "cat bad.yuv | zvrotate -s 4x2 -l i420 -a 90 - -",
     "zvrotate: stdin: 25 bytes are not a whole number of 12-byte frames"},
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
    {"preview in a missing folder",
     "zvrotate -s 4x2 -l i420 -a 90 --preview no-such/p.png in.yuv out.nv21",
     "zvrotate: cannot write no-such/p.png: No such file or directory"},
    {"full output device", "zvrotate -s 4x2 -l i420 -a 90 in.yuv - > /dev/full",
     "zvrotate: cannot write stdout: No space left on device"},
    {"missing output", "zvrotate -s 4x2 -l i420 -a 90 in.yuv", "zvrotate: missing OUTPUT"},
    {"three operands", "zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21 more",
     "zvrotate: too many operands: 'more'"},
    {"unknown option", "zvrotate -s 4x2 -l i420 -a 90 --fast in.yuv out.nv21",
     "zvrotate: unknown option --fast"},
    {"sample with an angle", "zvrotate -s 4x2 -a 90 --generate-sample out.nv21",
     "zvrotate: --generate-sample takes no angle"},
};

class ZvrotateBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(ZvrotateBadInput, OneLineStatusTwoAndNoOutput) {
  const BadCase &c = GetParam();
  ScratchDir dir;
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));  // one 4x2 frame
  dir.Write("bad.yuv", std::vector<uint8_t>(25, 0x80));
  dir.Write("empty.yuv", {});
  dir.Write("out.nv21", {'o', 'l', 'd'});
  ASSERT_EQ(system(("mkdir '" + dir.File("sub") + "'").c_str()), 0);
  const std::set<std::string> before = dir.Names();

  const RunResult r = dir.Run(c.command);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(r.err.compare(0, 10, "zvrotate: "), 0) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.Names(), before);
  EXPECT_EQ(dir.Read("out.nv21"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ZvrotateBadInput, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase> &info) {
                           std::string name;
                           for (const char *p = info.param.what; *p; ++p)
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(ZvrotateHelp, NamesEveryOptionAndTheExitStatus) {
  ScratchDir dir;
  for (const char *command : {"zvrotate --help", "zvrotate -h"}) {
    const RunResult r = dir.Run(command);
    EXPECT_EQ(r.status, 0);
    for (const char *word : {"--size", "--layout", "--angle", "--preview", "--generate-sample",
                             "--y", "--u", "--v", "--frame-bytes", "Exit status"}) {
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
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(image));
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
    EXPECT_EQ(dir.Read(std::string(layout) + ".nv21"), dir.Read("nv21.yuv")) << layout;
  }
}

TEST(ZvrotateSample, PreviewShowsTheTurnedPicture) {
  // The sample: red top left, green top right, blue bottom left, yellow
  // bottom right, a white arrow up through the centre. Corners of the
  // preview, clockwise from the top left, at each angle:
  const struct {
    int angle;
    const char *corners[4];
  } kCases[] = {{0, {"red", "green", "yellow", "blue"}},
                {90, {"blue", "red", "green", "yellow"}},
                {180, {"yellow", "blue", "red", "green"}},
                {270, {"green", "yellow", "blue", "red"}}};
  ScratchDir dir;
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

}  // namespace
