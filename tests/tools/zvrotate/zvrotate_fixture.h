// What the zvrotate tests share: pictures and the frames that hold them in
// each layout, the NV21 frames they must turn into (an independent
// reference), Y4M streams of them, and the summary a finished run prints.
#ifndef ZV_TESTS_TOOLS_ZVROTATE_ZVROTATE_FIXTURE_H
#define ZV_TESTS_TOOLS_ZVROTATE_ZVROTATE_FIXTURE_H

#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"

namespace zvtest {

// A picture as three packed planes; chroma halved upwards.
struct Picture {
  int w, h, cw, ch;
  std::vector<uint8_t> y, u, v;
};

Picture RandomPicture(int w, int h, unsigned seed);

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

// A packed layout by name: i420, yv12, nv12 or nv21.
Layout Named(const std::string &name, int w, int h);
// Unusual layouts the library meets on devices, each for a w x h frame.
std::vector<Layout> CustomLayouts(int w, int h);
// The frames one after another in the layout; bytes outside the planes 0xEE.
std::vector<uint8_t> Pack(const std::vector<Picture> &frames, const Layout &l);
// The rotated pictures as NV21 frames.
std::vector<uint8_t> ExpectedNv21(const std::vector<Picture> &frames, int angle);
// NV21 frames of w x h rearranged as NV12 or I420.
std::vector<uint8_t> FromNv21(const std::vector<uint8_t> &nv21, int w, int h, bool planar);

// A Y4M stream of the pictures: `params` follow W and H in the stream
// header, `frameParams` follow each FRAME, `eol` ends every header line.
std::vector<uint8_t> Y4m(const std::vector<Picture> &frames, const std::string &params,
                         const std::string &frameParams = "", const std::string &eol = "\n");

std::string SizeArg(int w, int h);  // "-s WxH"
std::vector<uint8_t> Bytes(const std::string &s);

// Off a terminal, a finished run reports on stderr and says nothing else:
// "zvrotate: N frames written in S.SSS s".
void ExpectSummary(const RunResult &r, int frames);

// The tool with the file system failing, a signal arriving, or the tool
// waiting, at one step of writing its outputs (see fault_injection.cpp);
// `args` follow the tool's name on the shell line. A stall's FIFOs are
// StallGate(dir) + ".reached" and ".go".
RunResult RunWithFaults(const ScratchDir &dir, const std::string &faults, const std::string &args);
std::string StallGate(const ScratchDir &dir);

// A stall's two FIFOs for the object's life, so that a case that fails
// half way leaves neither beside the scratch folder.
class StallFifos {
 public:
  explicit StallFifos(const ScratchDir &dir);
  ~StallFifos();
  StallFifos(const StallFifos &) = delete;
  StallFifos &operator=(const StallFifos &) = delete;
  bool made() const { return made_; }
  const std::string &gate() const { return gate_; }  // StallGate(dir)

 private:
  std::string gate_;
  bool made_;
};

// A copy of the tool and of the build's libraries it loads in dir/bin,
// readable by everyone, and the start of a shell line that runs it as
// `uid` and `gid` with the extra groups `groups` (comma-separated, may be
// empty). Only root may use it; empty when the copy failed.
std::string ToolAsUser(const ScratchDir &dir, uid_t uid, gid_t gid, const std::string &groups);

}  // namespace zvtest

#endif  // ZV_TESTS_TOOLS_ZVROTATE_ZVROTATE_FIXTURE_H
