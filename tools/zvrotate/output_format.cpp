#include "zvrotate/output_format.h"

#include <string.h>

namespace zvrotate {

void FromNv21(OutputFormat format, const uint8_t *nv21, int32_t width, int32_t height,
              uint8_t *out) {
  const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t pairs =
      static_cast<size_t>(ChromaWidth(width)) * static_cast<size_t>(ChromaHeight(height));
  memcpy(out, nv21, luma);
  const uint8_t *vu = nv21 + luma;
  uint8_t *chroma = out + luma;
  if (format == OutputFormat::kNv12) {
    for (size_t i = 0; i < pairs; ++i) {
      chroma[2 * i] = vu[2 * i + 1];
      chroma[2 * i + 1] = vu[2 * i];
    }
    return;
  }
  // I420 and Y4M: the Cb plane, then the Cr plane.
  for (size_t i = 0; i < pairs; ++i) {
    chroma[i] = vu[2 * i + 1];
    chroma[pairs + i] = vu[2 * i];
  }
}

}  // namespace zvrotate
