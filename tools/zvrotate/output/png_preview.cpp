#include "zvrotate/output/png_preview.h"

#include <errno.h>
#include <png.h>
#include <string.h>

#include "zvrotate/geometry/frame_layout.h"

namespace zvrotate {
namespace {

uint8_t Clamp(int32_t scaled) {
  // `scaled` carries 8 fraction bits.
  if (scaled < 0) return 0;
  scaled >>= 8;
  return static_cast<uint8_t>(scaled > 255 ? 255 : scaled);
}

}  // namespace

std::vector<uint8_t> Nv21ToRgb(const uint8_t *nv21, int32_t width, int32_t height) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  const uint8_t *chroma = nv21 + static_cast<size_t>(width) * height;
  const size_t chromaRow = 2 * static_cast<size_t>(ChromaWidth(width));
  uint8_t *px = rgb.data();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t *pairs = chroma + static_cast<size_t>(y / 2) * chromaRow;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t c = 298 * (nv21[static_cast<size_t>(y) * width + x] - 16) + 128;
      const int32_t v = pairs[2 * (x / 2)] - 128;
      const int32_t u = pairs[2 * (x / 2) + 1] - 128;
      *px++ = Clamp(c + 409 * v);
      *px++ = Clamp(c - 100 * u - 208 * v);
      *px++ = Clamp(c + 516 * u);
    }
  }
  return rgb;
}

bool WriteNv21Png(FILE *out, const uint8_t *nv21, int32_t width, int32_t height,
                  std::string *reason) {
  const std::vector<uint8_t> rgb = Nv21ToRgb(nv21, width, height);
  // libpng's simplified interface reports errors in the image record
  // instead of through longjmp. The picture is made in memory and written
  // here, so that a failed write says why (the file system full, say)
  // rather than libpng's own "Write Error".
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::vector<uint8_t> png;
  bool ok = png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr) != 0;
  if (ok) {
    png.resize(size);
    ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
  }
  if (!ok) *reason = image.message;
  png_image_free(&image);
  if (ok && (fwrite(png.data(), 1, size, out) != size || fflush(out) != 0)) {
    *reason = strerror(errno);
    return false;
  }
  return ok;
}

}  // namespace zvrotate
