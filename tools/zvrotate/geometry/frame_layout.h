// Where the three planes of a YUV 4:2:0 frame lie in one frame of the input:
// an offset from the frame's start, a pixel stride and a row stride each,
// and the distance from one frame to the next.
#ifndef ZV_TOOLS_ZVROTATE_GEOMETRY_FRAME_LAYOUT_H
#define ZV_TOOLS_ZVROTATE_GEOMETRY_FRAME_LAYOUT_H

#include <stdint.h>

#include <string>

namespace zvrotate {

struct PlaneLayout {
  int64_t offset = 0;
  int32_t pixelStride = 0;
  int32_t rowStride = 0;
};

struct FrameLayout {
  int32_t width = 0;
  int32_t height = 0;
  PlaneLayout y;
  PlaneLayout u;  // Cb
  PlaneLayout v;  // Cr
  int64_t frameBytes = 0;
};

enum class LayoutKind { kI420, kYv12, kNv12, kNv21, kCustom };

// False for a name that is none of i420, yv12, nv12, nv21, custom.
bool ParseLayoutKind(const std::string &name, LayoutKind *kind);
// "i420, yv12, nv12, nv21 or custom", for messages.
std::string LayoutKindNames();

// Chroma planes are halved upwards: a 5 x 3 frame has 3 x 2 chroma samples.
// Sizes are formed in 64 bits, so the largest widths cannot wrap.
inline int64_t ChromaWidth(int64_t width) { return (width + 1) / 2; }
inline int64_t ChromaHeight(int64_t height) { return (height + 1) / 2; }

// Bytes of a packed 4:2:0 frame (I420, YV12, NV12 and NV21 alike).
inline int64_t PackedFrameBytes(int64_t width, int64_t height) {
  return width * height + 2 * ChromaWidth(width) * ChromaHeight(height);
}

// The library forms every offset and size in signed 32-bit arithmetic, so
// input and output frames stay within this many bytes.
constexpr int64_t kMaxFrameBytes = INT32_MAX;

// The packed layout of a named kind (not kCustom); the caller has checked
// that PackedFrameBytes(width, height) <= kMaxFrameBytes.
FrameLayout NamedLayout(LayoutKind kind, int32_t width, int32_t height);

// Throws ToolError unless every sample of every plane lies inside the frame
// and every offset the library forms stays in its signed 32-bit range (the
// input frame and the NV21 frame it turns into both within kMaxFrameBytes).
// frameBytes 0 asks for the smallest frame that holds the three planes.
void CheckLayout(FrameLayout *layout);

// What the command line said of the input's frames, and the layout a size
// and a layout make when both were given (always for a sample).
struct GivenLayout {
  bool sizeGiven = false;
  int32_t width = 0;
  int32_t height = 0;
  bool kindGiven = false;
  LayoutKind kind = LayoutKind::kI420;
  PlaneLayout planes[3];  // custom: y, u, v
  bool planeGiven[3] = {false, false, false};
  int64_t frameBytes = 0;  // custom; 0: the smallest frame that holds the planes
  FrameLayout layout;      // checked, once both are given
  // Said after "missing --size WxH" of a raw input in place of the pointer
  // to --help: for an input given neither size nor layout, the hint that
  // it may be a video file.
  std::string sizeHint;
};

struct Y4mHeader;  // y4m.h

// The input's frame geometry: a Y4M input's from its header (a given size
// or layout must agree with it), a raw input's the given layout. Throws
// ToolError.
FrameLayout InputLayout(const GivenLayout &given, const Y4mHeader *y4m);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_GEOMETRY_FRAME_LAYOUT_H
