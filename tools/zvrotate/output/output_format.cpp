#include "zvrotate/output/output_format.h"

#include <string.h>

#include "zvrotate/geometry/frame_layout.h"
#include "zvrotate/input/y4m.h"

namespace zvrotate {
namespace {

// Both writers go in blocks of a fixed number of pairs with no aliasing, a
// shape compilers turn into vector code at -O2 (the plain loop over all the
// pairs stays scalar there and took 5 to 6 times as long); the last few
// pairs go one by one.
constexpr size_t kBlock = 32;

// The pairs in the other order.
void SwapPairs(const uint8_t *__restrict vu, size_t pairs, uint8_t *__restrict out) {
  size_t i = 0;
  for (; i + kBlock <= pairs; i += kBlock) {
    for (size_t k = 0; k < kBlock; ++k) {
      out[2 * (i + k)] = vu[2 * (i + k) + 1];
      out[2 * (i + k) + 1] = vu[2 * (i + k)];
    }
  }
  for (; i < pairs; ++i) {
    out[2 * i] = vu[2 * i + 1];
    out[2 * i + 1] = vu[2 * i];
  }
}

// The pairs' Cr samples into one plane and their Cb samples into another.
void SplitPairs(const uint8_t *__restrict vu, size_t pairs, uint8_t *__restrict cr,
                uint8_t *__restrict cb) {
  size_t i = 0;
  for (; i + kBlock <= pairs; i += kBlock) {
    uint8_t b[kBlock], r[kBlock];
    for (size_t k = 0; k < kBlock; ++k) {
      r[k] = vu[2 * (i + k)];
      b[k] = vu[2 * (i + k) + 1];
    }
    memcpy(cb + i, b, kBlock);
    memcpy(cr + i, r, kBlock);
  }
  for (; i < pairs; ++i) {
    cb[i] = vu[2 * i + 1];
    cr[i] = vu[2 * i];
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
  return Y4mStreamHeader(f.width, f.height, inputRate ? f.input->rate : f.rate, aspect, chroma,
                         f.input != nullptr ? f.input->colorRange : "");
}

}  // namespace

const OutputFormat kOutputFormats[] = {
    {"nv21", "luma, then Cr/Cb pairs", ChromaLayout::kPairs, false, nullptr, nullptr},
    {"nv12", "luma, then Cb/Cr pairs", ChromaLayout::kPairs, true, nullptr, nullptr},
    {"i420", "luma, Cb and Cr planes", ChromaLayout::kPlanes, true, nullptr, nullptr},
    {"y4m", "a Y4M stream of I420 frames", ChromaLayout::kPlanes, true, Y4mOutputHeader, "FRAME\n"},
};
const size_t kOutputFormatCount = sizeof kOutputFormats / sizeof kOutputFormats[0];

bool RewritesChroma(const OutputFormat &f) {
  return f.chroma == ChromaLayout::kPlanes || f.cbFirst;
}

void ChromaFromNv21(const OutputFormat &f, const uint8_t *vu, size_t pairs, uint8_t *out) {
  if (pairs == 0) return;  // an empty buffer may have no address to copy from
  if (f.chroma == ChromaLayout::kPairs && !f.cbFirst) {
    memcpy(out, vu, 2 * pairs);
  } else if (f.chroma == ChromaLayout::kPairs) {
    SwapPairs(vu, pairs, out);
  } else {
    SplitPairs(vu, pairs, f.cbFirst ? out + pairs : out, f.cbFirst ? out : out + pairs);
  }
}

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
