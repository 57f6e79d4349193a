#include "zvrotate/output_format.h"

#include <string.h>

#include "zvrotate/frame_layout.h"

namespace zvrotate {
namespace {

// The luma as it is, then each Cr/Cb pair of the NV21 frame handed to
// `place` with its index, the chroma's start and the number of pairs.
template <typename Place>
void CopyLumaAndPlaceChroma(const uint8_t *nv21, int32_t width, int32_t height, uint8_t *out,
                            Place place) {
  const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t pairs =
      static_cast<size_t>(ChromaWidth(width)) * static_cast<size_t>(ChromaHeight(height));
  memcpy(out, nv21, luma);
  const uint8_t *vu = nv21 + luma;
  for (size_t i = 0; i < pairs; ++i) place(out + luma, pairs, i, vu[2 * i], vu[2 * i + 1]);
}

// The Cb/Cr pairs in the other order.
void Nv12FromNv21(const uint8_t *nv21, int32_t width, int32_t height, uint8_t *out) {
  CopyLumaAndPlaceChroma(nv21, width, height, out,
                         [](uint8_t *uv, size_t, size_t i, uint8_t cr, uint8_t cb) {
                           uv[2 * i] = cb;
                           uv[2 * i + 1] = cr;
                         });
}

// The Cb plane, then the Cr plane.
void I420FromNv21(const uint8_t *nv21, int32_t width, int32_t height, uint8_t *out) {
  CopyLumaAndPlaceChroma(nv21, width, height, out,
                         [](uint8_t *planes, size_t pairs, size_t i, uint8_t cr, uint8_t cb) {
                           planes[i] = cb;
                           planes[pairs + i] = cr;
                         });
}

std::string Y4mOutputHeader(const StreamFacts &f) {
  // A quarter turn turns the pixels' shape too; chroma samples keep their
  // place, so only a frame left as it was keeps its siting.
  const bool quarter = f.angle == 90 || f.angle == 270;
  std::string aspect = f.input != nullptr ? f.input->aspect : "";
  const size_t colon = aspect.find(':');
  if (colon != std::string::npos && quarter) {
    aspect = aspect.substr(colon + 1) + ":" + aspect.substr(0, colon);
  }
  const std::string chroma = f.input != nullptr && f.angle == 0 ? f.input->chroma : "420jpeg";
  const bool inputRate = !f.rateGiven && f.input != nullptr && f.input->rateKnown;
  return Y4mStreamHeader(f.width, f.height, inputRate ? f.input->rate : f.rate, aspect, chroma);
}

}  // namespace

const OutputFormat kOutputFormats[] = {
    {"nv21", "luma, then Cr/Cb pairs", nullptr, nullptr, nullptr},
    {"nv12", "luma, then Cb/Cr pairs", Nv12FromNv21, nullptr, nullptr},
    {"i420", "luma, Cb and Cr planes", I420FromNv21, nullptr, nullptr},
    {"y4m", "a Y4M stream of I420 frames", I420FromNv21, Y4mOutputHeader, "FRAME\n"},
};
const size_t kOutputFormatCount = sizeof kOutputFormats / sizeof kOutputFormats[0];

const OutputFormat *FindOutputFormat(const std::string &name) {
  for (const OutputFormat &f : kOutputFormats) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

std::string OutputFormatNames() {
  std::string names;
  for (size_t i = 0; i < kOutputFormatCount; ++i) {
    if (i > 0) names += i + 1 == kOutputFormatCount ? " or " : ", ";
    names += kOutputFormats[i].name;
  }
  return names;
}

}  // namespace zvrotate
