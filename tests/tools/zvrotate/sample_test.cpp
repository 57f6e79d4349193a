// zvrotate's built-in sample and the PNG preview: what a person sees.
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"
#include "zvrotate/geometry/frame_layout.h"
#include "zvrotate/geometry/nv21_rotation.h"
#include "zvrotate/output/png_preview.h"

namespace {

using namespace zvtest;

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

// ---- The preview as a file: which frame, every name, every byte ----------

// PNG's chunk checksum (ISO 3309 CRC-32, as the format defines it), bit by
// bit: independent of the encoder's own.
uint32_t Crc32(const uint8_t *data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

uint32_t Be32(const uint8_t *p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The signature, then chunks whose lengths and checksums hold, IHDR first
// and IEND last, with nothing after it: a reader that stops at the image
// data would not see a cut end.
void ExpectWholePng(const std::vector<uint8_t> &png) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ASSERT_GE(png.size(), sizeof kSignature);
  ASSERT_EQ(memcmp(png.data(), kSignature, sizeof kSignature), 0);
  std::vector<std::string> types;
  size_t at = sizeof kSignature;
  while (at < png.size()) {
    ASSERT_LE(at + 12, png.size()) << "a chunk cut short at byte " << at;
    const uint32_t length = Be32(&png[at]);
    ASSERT_LE(at + 12 + length, png.size()) << "a chunk cut short at byte " << at;
    types.emplace_back(png.begin() + at + 4, png.begin() + at + 8);
    EXPECT_EQ(Be32(&png[at + 8 + length]), Crc32(&png[at + 4], 4 + length))
        << types.back() << " at byte " << at;
    at += 12 + length;
  }
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types.back(), "IEND");
}

TEST(ZvrotateSample, PreviewIsAWholePngAtEverySize) {
  const int sizes[][2] = {{1, 1}, {8, 6}, {33, 17}, {640, 480}};
  ScratchDir dir;
  for (const auto &s : sizes) {
    SCOPED_TRACE(SizeArg(s[0], s[1]));
    ASSERT_EQ(dir.Run("zvrotate " + SizeArg(s[0], s[1]) + " --generate-sample s.yuv").status, 0);
    ASSERT_EQ(
        dir.Run("zvrotate " + SizeArg(s[0], s[1]) + " -l i420 -a 90 --preview p.png s.yuv o.nv21")
            .status,
        0);
    ExpectWholePng(dir.Read("p.png"));
  }
}

TEST(ZvrotateSample, PreviewShowsTheFrameItIsToldTo) {
  // Three 2x2 NV21 frames of one grey each: black, white, mid grey.
  const uint8_t kLuma[3] = {16, 235, 128};
  const int kGrey[3] = {0, 255, 130};
  std::vector<uint8_t> frames;
  for (uint8_t y : kLuma) frames.insert(frames.end(), {y, y, y, y, 128, 128});
  const struct {
    const char *option;
    int frame;
  } kCases[] = {
      {"", 0}, {"--preview-frame 0", 0}, {"--preview-frame=1", 1}, {"--preview-frame 2", 2}};
  ScratchDir dir;
  dir.Write("in.nv21", frames);
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.option);
    const RunResult r = dir.Run(std::string("zvrotate -s 2x2 -l nv21 -a 0 --preview p.png ") +
                                c.option + " in.nv21 o.nv21");
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(dir.File("p.png"), &w, &h, &rgb));
    EXPECT_EQ(rgb, std::vector<uint8_t>(12, static_cast<uint8_t>(kGrey[c.frame])));
    EXPECT_EQ(dir.Read("o.nv21"), frames);
  }
}

TEST(ZvrotateSample, PreviewOfAFrameWrittenInBandsIsTheWholeTurnedFrame) {
  // A file output takes frames this large a band at a time; the previewed
  // one is turned whole, for the preview, whichever it is.
  const int w = 1920, h = 1080;
  zvrotate::FrameLayout shape;
  shape.width = w;
  shape.height = h;
  ASSERT_GT(zvrotate::BandRows(shape, 90), 0) << "not written in bands";
  const std::vector<Picture> frames = {RandomPicture(w, h, 51), RandomPicture(w, h, 52)};
  const std::vector<uint8_t> nv21 = ExpectedNv21(frames, 90);
  const size_t frameBytes = nv21.size() / 2;
  ScratchDir dir;
  dir.Write("in.yuv", Pack(frames, Named("i420", w, h)));
  for (int frame : {0, 1}) {
    SCOPED_TRACE("--preview-frame " + std::to_string(frame));
    const RunResult r = dir.Run("zvrotate " + SizeArg(w, h) + " -l i420 -a 90 --preview-frame " +
                                std::to_string(frame) + " --preview p.png in.yuv out.nv21");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.Read("out.nv21") == nv21);
    ExpectWholePng(dir.Read("p.png"));
    int pw = 0, ph = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadPng(dir.File("p.png"), &pw, &ph, &rgb));
    EXPECT_EQ(pw, h);
    EXPECT_EQ(ph, w);
    EXPECT_TRUE(rgb == zvrotate::Nv21ToRgb(nv21.data() + frame * frameBytes, h, w));
  }
}

TEST(ZvrotateSample, APreviewNamedWithoutAnotherSuffixIsWrittenAsAPng) {
  // Only a suffix of the last component names a format: a hidden name's
  // leading dot, a dot in a folder's name and a suffix in capitals do not.
  ScratchDir dir;
  ASSERT_EQ(dir.Run("zvrotate -s 8x6 --generate-sample s.yuv && mkdir shots.d").status, 0);
  for (const char *name : {".preview", "shots.d/p", "p", "P.PnG", ".p.png", "shots.d/.p"}) {
    SCOPED_TRACE(name);
    const RunResult r =
        dir.Run(std::string("zvrotate -s 8x6 -l i420 -a 90 --preview ") + name + " s.yuv o.nv21");
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectWholePng(dir.Read(name));
  }
}

}  // namespace
