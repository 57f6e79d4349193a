// YUV4MPEG2 (Y4M) streams: one header line with the size, frame rate, pixel
// aspect and chroma format, then each frame as a "FRAME" line and its planar
// Y, Cb and Cr samples. Only progressive 4:2:0 with 8-bit samples is taken.
#ifndef ZV_TOOLS_ZVROTATE_INPUT_Y4M_H
#define ZV_TOOLS_ZVROTATE_INPUT_Y4M_H

#include <stdint.h>

#include <string>

#include "zvrotate/input/frame_rate.h"

namespace zvrotate {

constexpr char kY4mSignature[] = "YUV4MPEG2";
constexpr size_t kY4mSignatureBytes = sizeof kY4mSignature - 1;
// The smallest frame header, "FRAME\n".
constexpr int64_t kY4mFrameHeaderBytes = 6;
// Header lines longer than this are refused rather than read without end.
constexpr size_t kY4mMaxLine = 65536;

struct Y4mHeader {
  int32_t width = 0;
  int32_t height = 0;
  bool rateKnown = false;  // false also for F0:0, "unknown"
  FrameRate rate;
  std::string aspect;  // "N:D" as given, empty when absent
  std::string chroma;  // "420jpeg", "420paldv", "420mpeg2" or "420"
  // "FULL" or "LIMITED", from an XCOLORRANGE= parameter (as ffmpeg writes
  // for full-range sources); empty when absent or any other value.
  std::string colorRange;
};

// `line` is the stream header without its newline; `name` names the input
// in messages. Throws ToolError for a malformed header, interlaced frames
// or a chroma format other than 4:2:0.
Y4mHeader ParseY4mHeader(const std::string &line, const std::string &name);

// True for a frame header line ("FRAME", or "FRAME" and parameters).
bool IsY4mFrameHeader(const std::string &line);

// The stream header for turned frames of width x height, newline included;
// an empty colorRange writes no XCOLORRANGE parameter.
std::string Y4mStreamHeader(int32_t width, int32_t height, const FrameRate &rate,
                            const std::string &aspect, const std::string &chroma,
                            const std::string &colorRange);

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_INPUT_Y4M_H
