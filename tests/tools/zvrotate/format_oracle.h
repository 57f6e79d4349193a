// What a row of zvrotate's output-format table says its frames hold, read
// from the row's columns alone: the tests that walk the table compare the
// tool's bytes with this, so a new row is tested without a case of its own.
#ifndef ZV_TESTS_TOOLS_ZVROTATE_FORMAT_ORACLE_H
#define ZV_TESTS_TOOLS_ZVROTATE_FORMAT_ORACLE_H

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "zvrotate/output/output_format.h"

namespace zvtest {

// The chroma in the row's order, from NV21's Cr/Cb pairs `vu`.
inline std::vector<uint8_t> ExpectedChroma(const zvrotate::OutputFormat &f, const uint8_t *vu,
                                           size_t pairs) {
  std::vector<uint8_t> cb(pairs), cr(pairs), want;
  for (size_t i = 0; i < pairs; ++i) cr[i] = vu[2 * i], cb[i] = vu[2 * i + 1];
  const std::vector<uint8_t> &first = f.cbFirst ? cb : cr;
  const std::vector<uint8_t> &second = f.cbFirst ? cr : cb;
  if (f.chroma == zvrotate::ChromaLayout::kPlanes) {
    want = first;
    want.insert(want.end(), second.begin(), second.end());
  } else {
    for (size_t i = 0; i < pairs; ++i) want.push_back(first[i]), want.push_back(second[i]);
  }
  return want;
}

// The frames after the stream's header: each NV21 frame of w x h in `nv21`
// as the row writes it, its frame header first.
inline std::vector<uint8_t> ExpectedFrames(const zvrotate::OutputFormat &f,
                                           const std::vector<uint8_t> &nv21, int w, int h) {
  const size_t luma = static_cast<size_t>(w) * h;
  const size_t frameBytes = luma + 2 * static_cast<size_t>((w + 1) / 2) * ((h + 1) / 2);
  std::vector<uint8_t> want;
  for (size_t at = 0; at + frameBytes <= nv21.size(); at += frameBytes) {
    const uint8_t *frame = nv21.data() + at;
    if (f.frameHeader != nullptr) {
      want.insert(want.end(), f.frameHeader, f.frameHeader + strlen(f.frameHeader));
    }
    want.insert(want.end(), frame, frame + luma);
    const std::vector<uint8_t> chroma = ExpectedChroma(f, frame + luma, (frameBytes - luma) / 2);
    want.insert(want.end(), chroma.begin(), chroma.end());
  }
  return want;
}

// A row's stream header is its first line, which the row's own function
// writes (its content is the Y4M tests' business): the bytes after it, or
// all of them for a row without one. Empty when the line has no end.
inline std::vector<uint8_t> AfterStreamHeader(const zvrotate::OutputFormat &f,
                                              const std::vector<uint8_t> &bytes) {
  if (f.streamHeader == nullptr) return bytes;
  const auto eol = std::find(bytes.begin(), bytes.end(), '\n');
  if (eol == bytes.end()) return {};
  return std::vector<uint8_t>(eol + 1, bytes.end());
}

}  // namespace zvtest

#endif  // ZV_TESTS_TOOLS_ZVROTATE_FORMAT_ORACLE_H
