#include "zvrotate/output_format.h"

#include "zvrotate/frame_layout.h"

namespace zvrotate {
namespace {

// The Cb/Cr pairs in the other order.
void Nv12ChromaFromNv21(const uint8_t *vu, size_t pairs, uint8_t *out) {
  for (size_t i = 0; i < pairs; ++i) {
    out[2 * i] = vu[2 * i + 1];
    out[2 * i + 1] = vu[2 * i];
  }
}

// The Cb plane, then the Cr plane.
void I420ChromaFromNv21(const uint8_t *vu, size_t pairs, uint8_t *out) {
  for (size_t i = 0; i < pairs; ++i) {
    out[i] = vu[2 * i + 1];
    out[pairs + i] = vu[2 * i];
  }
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
    {"nv12", "luma, then Cb/Cr pairs", Nv12ChromaFromNv21, nullptr, nullptr},
    {"i420", "luma, Cb and Cr planes", I420ChromaFromNv21, nullptr, nullptr},
    {"y4m", "a Y4M stream of I420 frames", I420ChromaFromNv21, Y4mOutputHeader, "FRAME\n"},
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
