/*
 * Builds the tests' inputs together with the outputs they must produce, and starts the tool under
 * special conditions. Random pictures are kept as separate planes; Pack lays them out as a Layout
 * says, Y4m wraps them as a stream, and ExpectedNv21 turns the same planes sample by sample
 * without calling the library. A Layout holds both the offsets Pack writes to and the options the
 * tool is given, so the two must describe the same frame. The remaining helpers check the closing
 * summary, preload the fault module or prepare a run as another user.
 */
#include "tests/tools/zvrotate/zvrotate_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

namespace zvtest {
namespace {

// The value order is offset, pixel stride, row stride: a packed 320-wide luma plane gives " --y
// 0,1,320". The leading space lets the options be joined directly.
std::string PlaneOption(const char *name, const Plane &p) {
  return std::string(" --") + name + " " + std::to_string(p.offset) + "," +
         std::to_string(p.pixelStride) + "," + std::to_string(p.rowStride);
}

// frameBytes is given as an option unless `implied`: the tool then takes
// the smallest frame that holds the planes, which must be frameBytes.
Layout Custom(const std::string &name, Plane y, Plane u, Plane v, long frameBytes,
              bool implied = false) {
  return {name,
          y,
          u,
          v,
          frameBytes,
          "-l custom" + PlaneOption("y", y) + PlaneOption("u", u) + PlaneOption("v", v) +
              (implied ? "" : " --frame-bytes " + std::to_string(frameBytes))};
}

}  // namespace

// The generator's sequence is fixed by the standard, so equal sizes and seeds give equal pictures
// on every run. Changing the fill order y, u, v would change them.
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

Layout Named(const std::string &name, int w, int h) {
  // Odd sizes round chroma up: 5x3 has 15 luma bytes and two 3x2 chroma planes of 6, so a frame is
  // 27 bytes.
  const long luma = long{w} * h, cw = (w + 1) / 2, chroma = cw * ((h + 1) / 2);
  // Chroma starts zeroed and is set by the matching name below; the name must be one of those
  // four, or both planes would lie over the luma.
  Layout l{name, {0, 1, w}, {}, {}, luma + 2 * chroma, "-l " + name};
  if (name == "i420") l.u = {luma, 1, cw}, l.v = {luma + chroma, 1, cw};
  if (name == "yv12") l.v = {luma, 1, cw}, l.u = {luma + chroma, 1, cw};
  // Interleaved chroma is two planes one byte apart that share pixel stride 2 and row stride 2 *
  // cw; NV12 and NV21 differ only in which comes first.
  if (name == "nv12") l.u = {luma, 2, 2 * cw}, l.v = {luma + 1, 2, 2 * cw};
  if (name == "nv21") l.v = {luma, 2, 2 * cw}, l.u = {luma + 1, 2, 2 * cw};
  return l;
}

std::vector<Layout> CustomLayouts(int w, int h) {
  const long cw = (w + 1) / 2, ch = (h + 1) / 2;
  const long ys = 2 * w + 3;  // luma interleaved with another channel, rows padded
  std::vector<Layout> ls;
  // For 4x2, luma rows are 11 bytes, so Cb starts at 22 and Cr at 25 and ends at 27; 5 unused
  // bytes then make a frame of 32.
  ls.push_back(Custom("luma pixel stride 2, planar chroma", {1, 2, ys}, {ys * h, 1, cw + 1},
                      {ys * h + (cw + 1) * ch, 1, cw}, ys * h + (2 * cw + 1) * ch + 5));
  // Cr planar, Cb interleaved with padding: neither layout the driver leaves alone.
  ls.push_back(Custom("Cr pixel stride 1, Cb pixel stride 2", {0, 1, w}, {long{w} * h, 2, 2 * cw},
                      {long{w} * h + 2 * cw * ch, 1, cw}, long{w} * h + 3 * cw * ch));
  // No --frame-bytes: the frame ends with the last Cr sample.
  const long vo = (w + 1) * h + cw * ch + 2;
  // Luma rows carry one byte of padding and two unused bytes separate Cb from Cr. For 4x2, Cr
  // starts at 10 + 2 + 2 = 14 and the frame is 16 bytes.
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
    // The index is signed, so a negative pixel stride walks back from the offset: with w = 4,
    // offset 3 and stride -1, column 3 lands on byte 0 of the row.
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
    // w and h are the source plane's size, x and y a position in the output. For a 3x2 plane
    // holding 0 to 5, the first output row is 3, 0 at 90 degrees and 2, 5 at 270. An angle not
    // listed copies the plane unturned.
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
    // A quarter turn swaps width and height, for chroma as well: 5x3 becomes 3x5, and its 3x2
    // chroma becomes 2x3.
    const bool quarter = angle == 90 || angle == 270;
    const int ow = quarter ? p.h : p.w, oh = quarter ? p.w : p.h;
    const int ocw = quarter ? p.ch : p.cw, och = quarter ? p.cw : p.ch;
    for (int y = 0; y < oh; ++y)
      for (int x = 0; x < ow; ++x) out.push_back(turn(p.y, p.w, p.h, x, y));
    for (int y = 0; y < och; ++y)
      for (int x = 0; x < ocw; ++x) {
        // NV21 stores Cr before Cb.
        out.push_back(turn(p.v, p.cw, p.ch, x, y));
        out.push_back(turn(p.u, p.cw, p.ch, x, y));
      }
  }
  return out;
}

std::string SizeArg(int w, int h) { return "-s " + std::to_string(w) + "x" + std::to_string(h); }

void ExpectSummary(const RunResult &r, int frames) {
  const std::string head =
      "zvrotate: " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " written in ";
  const std::string tail = " s\n";
  // This must come first: it guarantees that the substr length below cannot wrap below zero and
  // that at least one character lies between head and tail.
  ASSERT_GT(r.err.size(), head.size() + tail.size()) << r.err;
  ASSERT_EQ(r.err.compare(0, head.size(), head), 0) << r.err;
  ASSERT_EQ(r.err.compare(r.err.size() - tail.size(), tail.size(), tail), 0) << r.err;
  const std::string seconds = r.err.substr(head.size(), r.err.size() - head.size() - tail.size());
  const size_t dot = seconds.find('.');
  // Three decimals are required after at least one digit: "0.012" has its dot at 1 and size 5.
  EXPECT_TRUE(dot != std::string::npos && dot > 0 && seconds.size() == dot + 4 &&
              seconds.find_first_not_of("0123456789.") == std::string::npos)
      << r.err;
}

std::vector<uint8_t> Y4m(const std::vector<Picture> &frames, const std::string &params,
                         const std::string &frameParams, const std::string &eol) {
  // The size in the header comes from the first picture, so `frames` must not be empty and all
  // pictures must share that size. `params` brings its own leading space, as in " F25:1".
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

std::vector<uint8_t> FromNv21(const std::vector<uint8_t> &nv21, int w, int h, bool planar) {
  const size_t luma = static_cast<size_t>(w) * h, pairs = size_t((w + 1) / 2) * ((h + 1) / 2);
  std::vector<uint8_t> out(nv21.size());
  // The input must be whole frames. For 4x2, luma takes bytes 0 to 7 and the pairs 8 to 11; planar
  // output puts Cb at 8 and 9, Cr at 10 and 11.
  for (size_t f = 0; f < nv21.size(); f += luma + 2 * pairs) {
    std::copy(nv21.begin() + f, nv21.begin() + f + luma, out.begin() + f);
    for (size_t i = 0; i < pairs; ++i) {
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

// Beside the folder rather than in it, so that Names() does not list the FIFOs. ScratchDir's
// destructor does not remove them either, which is left to StallFifos.
std::string StallGate(const ScratchDir &dir) { return dir.path() + ".gate"; }

StallFifos::StallFifos(const ScratchDir &dir) : gate_(StallGate(dir)) {
  // mkfifo fails on a name that already exists, so made_ is true only when both FIFOs are new.
  made_ =
      mkfifo((gate_ + ".reached").c_str(), 0600) == 0 && mkfifo((gate_ + ".go").c_str(), 0600) == 0;
}

StallFifos::~StallFifos() {
  unlink((gate_ + ".reached").c_str());
  unlink((gate_ + ".go").c_str());
}

RunResult RunWithFaults(const ScratchDir &dir, const std::string &faults, const std::string &args) {
  // The loader splits LD_PRELOAD at spaces, and the build's folder may hold
  // one: the module is named by a link beside the scratch folder.
  const std::string module = dir.path() + ".faults.so";
  // symlink fails if the name exists, so a link left by an earlier run goes first.
  unlink(module.c_str());
  if (symlink(ZVROTATE_FAULTS_LIB, module.c_str()) != 0) return RunResult{-1, "", "no link"};
#ifdef ZV_CROSS_BUILD
  // Given to the emulated program only, not to the emulator.
  const std::string preload = "QEMU_SET_ENV=LD_PRELOAD=" + module;
#else
  const std::string preload = "LD_PRELOAD=" + module;
#endif
#ifdef __SANITIZE_ADDRESS__
  // The module comes before AddressSanitizer's runtime, which it also links.
  const std::string sanitizer =
      " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0";
#else
  const std::string sanitizer;
#endif
  // env sets the variables for the tool's command alone, so the shell and whatever follows in
  // `args`, such as "; echo status $?", run without the module. `faults` is not quoted and must
  // hold no blanks or shell characters; several faults are joined by commas.
  RunResult r = dir.Run("env " + preload + sanitizer + " ZVROTATE_STALL='" + StallGate(dir) +
                        "' ZVROTATE_FAULTS=" + faults + " " ZVROTATE_COMMAND " " + args);
  // The loader opens the module through this link, so it has to stay until Run returns.
  unlink(module.c_str());
  return r;
}

std::string ToolAsUser(const ScratchDir &dir, uid_t uid, gid_t gid, const std::string &groups) {
  // ldd's path runs from " => " to its load address, blanks and all; a
  // library that cannot be copied fails the copy, so the other user never
  // runs a tool whose library it cannot reach.
  const std::string copy =
      "test -d bin || { mkdir bin && cp '" ZVROTATE_PATH "' bin/ && ldd '" ZVROTATE_PATH
      "' | sed -n 's|^.* => \\(/.*\\) (0x[0-9a-f]*)$|\\1|p' | while read -r lib; do case $lib in "
      "/usr/* | /lib*) ;; *) cp -L \"$lib\" bin/ || exit 1 ;; esac; done && chmod -R a+rX bin; }";
  // Libraries under /usr or /lib are left out of the copy, and an existing bin is used as it is.
  if (dir.Run(copy).status != 0) return std::string();
  // Run's shell expands $PWD, so the line must be run through Run on the same `dir`. mkdtemp makes
  // the folder with mode 0700, so the caller has to open it to the other user first. Without
  // --clear-groups the tool would keep root's extra groups.
  return "setpriv --reuid=" + std::to_string(uid) + " --regid=" + std::to_string(gid) +
         (groups.empty() ? " --clear-groups" : " --groups=" + groups) +
         " env LD_LIBRARY_PATH=\"$PWD/bin\" bin/zvrotate ";
}

}  // namespace zvtest
