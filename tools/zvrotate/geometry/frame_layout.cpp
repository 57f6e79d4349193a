/*
 * Works out where the Y, U and V samples of a frame lie and refuses geometries that do not fit. A
 * layout name is looked up in one table, NamedLayout turns a kind and a size into packed plane
 * offsets and strides, and CheckLayout tests any layout by the bytes its planes touch, filling in
 * a frame size left at 0. InputLayout makes the final choice: the given layout for a raw input, or
 * an I420 layout built and checked from the Y4M header.
 */
#include "zvrotate/geometry/frame_layout.h"

#include <stdint.h>

#include <algorithm>

#include "zvrotate/input/y4m.h"
#include "zvrotate/run/tool_error.h"

namespace zvrotate {
namespace {

// Both ends are inclusive, so a frame that holds the span needs at least last + 1 bytes.
struct Span {
  int64_t first;
  int64_t last;
};

// The lowest and highest byte a plane of rows x cols samples touches; row and
// pixel strides may be negative (a bottom-up dump, for instance).
Span PlaneSpan(const PlaneLayout &p, int64_t rows, int64_t cols) {
  // A negative stride moves the low end, a positive one the high end. With offset 16, 3 rows, 4
  // columns, row stride -8 and pixel stride 1, down is -16 and across is 3, so the span is 0 to
  // 19.
  const int64_t down = (rows - 1) * p.rowStride;
  const int64_t across = (cols - 1) * p.pixelStride;
  return {p.offset + std::min<int64_t>(0, down) + std::min<int64_t>(0, across),
          p.offset + std::max<int64_t>(0, down) + std::max<int64_t>(0, across)};
}

std::string Describe(const char *name, const PlaneLayout &p) {
  return std::string("plane ") + name + " (offset " + std::to_string(p.offset) + ", pixel stride " +
         std::to_string(p.pixelStride) + ", row stride " + std::to_string(p.rowStride) + ")";
}

}  // namespace

namespace {

// Both the parser and the list of names in messages use this table, so a new entry shows up in
// both, in this order.
const struct {
  const char *name;
  LayoutKind kind;
} kKinds[] = {{"i420", LayoutKind::kI420},
              {"yv12", LayoutKind::kYv12},
              {"nv12", LayoutKind::kNv12},
              {"nv21", LayoutKind::kNv21},
              {"custom", LayoutKind::kCustom}};

}  // namespace

// The match is exact, case included; without one, *kind is left as it was.
bool ParseLayoutKind(const std::string &name, LayoutKind *kind) {
  for (const auto &k : kKinds) {
    if (name == k.name) {
      *kind = k.kind;
      return true;
    }
  }
  return false;
}

std::string LayoutKindNames() {
  std::string names;
  const size_t count = sizeof kKinds / sizeof kKinds[0];
  for (size_t i = 0; i < count; ++i) {
    // The last name gets " or " before it, the ones between a comma, and the first nothing.
    if (i > 0) names += i + 1 == count ? " or " : ", ";
    names += kKinds[i].name;
  }
  return names;
}

FrameLayout NamedLayout(LayoutKind kind, int32_t width, int32_t height) {
  FrameLayout l;
  l.width = width;
  l.height = height;
  // Widened before the multiplication, which would otherwise be done in 32 bits.
  const int64_t lumaBytes = int64_t{width} * height;
  const int32_t cw = static_cast<int32_t>(ChromaWidth(width));
  const int64_t chromaPlaneBytes = int64_t{cw} * ChromaHeight(height);
  l.y = {0, 1, width};
  // For 5 x 3, luma takes 15 bytes and each chroma plane 3 x 2 = 6. I420 puts U at 15 and V at 21,
  // YV12 the other way round, and the frame ends at 27.
  switch (kind) {
    case LayoutKind::kI420:
      l.u = {lumaBytes, 1, cw};
      l.v = {lumaBytes + chromaPlaneBytes, 1, cw};
      break;
    case LayoutKind::kYv12:
      l.v = {lumaBytes, 1, cw};
      l.u = {lumaBytes + chromaPlaneBytes, 1, cw};
      break;
    case LayoutKind::kNv12:
      // Interleaved planes overlap in range but not in samples: they start one byte apart and step
      // by 2. At 5 x 3, U starts at 15 and V at 16, with rows of 6 bytes.
      l.u = {lumaBytes, 2, 2 * cw};
      l.v = {lumaBytes + 1, 2, 2 * cw};
      break;
    case LayoutKind::kNv21:
    case LayoutKind::kCustom:
      l.v = {lumaBytes, 2, 2 * cw};
      l.u = {lumaBytes + 1, 2, 2 * cw};
      break;
  }
  l.frameBytes = PackedFrameBytes(width, height);
  return l;
}

void CheckLayout(FrameLayout *layout) {
  const int64_t outBytes = PackedFrameBytes(layout->width, layout->height);
  // PlaneSpan counts from rows - 1 and cols - 1, so it needs at least one row and one column.
  if (layout->width < 1 || layout->height < 1) throw ToolError("frame size is empty");
  if (outBytes > kMaxFrameBytes) {
    throw ToolError("size " + std::to_string(layout->width) + "x" + std::to_string(layout->height) +
                    " is too large (an NV21 frame of " + std::to_string(outBytes) +
                    " bytes; at most 2147483647)");
  }
  const struct {
    const char *name;
    const PlaneLayout *plane;
    int64_t rows;
    int64_t cols;
  } planes[] = {{"y", &layout->y, layout->height, layout->width},
                {"u", &layout->u, ChromaHeight(layout->height), ChromaWidth(layout->width)},
                {"v", &layout->v, ChromaHeight(layout->height), ChromaWidth(layout->width)}};
  int64_t needed = 0;
  for (const auto &p : planes) {
    // With a zero stride, samples in different rows or columns would share one byte.
    if (p.plane->pixelStride == 0 || p.plane->rowStride == 0) {
      throw ToolError(Describe(p.name, *p.plane) + ": strides must not be 0");
    }
    const Span span = PlaneSpan(*p.plane, p.rows, p.cols);
    if (span.first < 0) {
      throw ToolError(Describe(p.name, *p.plane) + " starts " + std::to_string(-span.first) +
                      " bytes before the frame");
    }
    // With frameBytes still 0 there is no upper bound to test yet; the loop only gathers the
    // highest end into needed.
    if (layout->frameBytes > 0 && span.last >= layout->frameBytes) {
      throw ToolError(Describe(p.name, *p.plane) + " reaches byte " + std::to_string(span.last) +
                      ", beyond the frame of " + std::to_string(layout->frameBytes) + " bytes");
    }
    needed = std::max(needed, span.last + 1);
  }
  // Filled in before the limit below, so a derived size is held to it as well. A packed 5 x 3 I420
  // layout, whose V plane ends at byte 26, gives 27.
  if (layout->frameBytes == 0) layout->frameBytes = needed;
  // The library forms every offset in signed 32-bit arithmetic.
  if (layout->frameBytes > kMaxFrameBytes) {
    throw ToolError("frame of " + std::to_string(layout->frameBytes) +
                    " bytes is too large (at most 2147483647)");
  }
}

// A null y4m means a raw input, which must have both a size and a layout given.
FrameLayout InputLayout(const GivenLayout &given, const Y4mHeader *y4m) {
  if (y4m == nullptr) {
    if (!given.sizeGiven) {
      throw ToolError("missing --size WxH" +
                      (given.sizeHint.empty() ? std::string(" (see --help)") : given.sizeHint));
    }
    if (!given.kindGiven) {
      throw ToolError("missing --layout (" + LayoutKindNames() + "; see --help)");
    }
    return given.layout;
  }
  // A size or layout given with a Y4M input can only confirm the header, not override it.
  if (given.sizeGiven && (given.width != y4m->width || given.height != y4m->height)) {
    throw ToolError("--size " + std::to_string(given.width) + "x" + std::to_string(given.height) +
                    " disagrees with the Y4M input's " + std::to_string(y4m->width) + "x" +
                    std::to_string(y4m->height));
  }
  if (given.kindGiven && given.kind != LayoutKind::kI420) {
    throw ToolError("a Y4M input is planar 4:2:0 (--layout i420), not the given layout");
  }
  // The header's size has not met the 32-bit limits yet.
  if (PackedFrameBytes(y4m->width, y4m->height) > kMaxFrameBytes) {
    throw ToolError("Y4M frame size " + std::to_string(y4m->width) + "x" +
                    std::to_string(y4m->height) +
                    " is too large (a frame must stay below 2^31 bytes)");
  }
  // NamedLayout sets frameBytes, so CheckLayout tests the planes against that size and also
  // rejects a width or height below 1.
  FrameLayout l = NamedLayout(LayoutKind::kI420, y4m->width, y4m->height);
  CheckLayout(&l);
  return l;
}

}  // namespace zvrotate
