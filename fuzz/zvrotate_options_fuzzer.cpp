// zvrotate's command line and frame geometry. The input is the argument
// words, separated by NUL bytes; a first word that starts with "YUV4MPEG2"
// stands for the input's Y4M header, which then settles the size. Every
// layout that is accepted is turned, at its angle, from a frame buffer of
// exactly the frame size it claims into an output buffer of exactly the
// output size, and converted to its output format: a plane or a frame that
// reaches past what the options promised is a sanitizer report.
#include <stdint.h>

#include <string>
#include <vector>

#include "capture_platform.h"
#include "zvrotate/geometry/frame_layout.h"
#include "zvrotate/geometry/nv21_rotation.h"
#include "zvrotate/input/y4m.h"
#include "zvrotate/output/output_format.h"
#include "zvrotate/run/options.h"
#include "zvrotate/run/tool_error.h"

namespace {

constexpr size_t kMaxWords = 64;
// Larger frames are checked for their geometry only: allocating them on
// every input would leave no time for anything else.
constexpr int64_t kMaxConvertedBytes = int64_t{1} << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  capture::Reset();  // the library's traces go nowhere
  std::vector<std::string> words = {"zvrotate"};
  std::string word;
  for (size_t i = 0; i < size && words.size() < kMaxWords; ++i) {
    if (data[i] == '\0') {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (!word.empty() && words.size() < kMaxWords) words.push_back(word);

  std::string y4mLine;
  if (words.size() > 1 &&
      words[1].compare(0, zvrotate::kY4mSignatureBytes, zvrotate::kY4mSignature) == 0) {
    y4mLine = words[1];
    words.erase(words.begin() + 1);
  }
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);

  zvrotate::Options o;
  zvrotate::FrameLayout l;
  try {
    o = zvrotate::ParseOptions(static_cast<int>(words.size()), argv.data());
    if (o.help || o.version) return 0;
    if (!y4mLine.empty()) {
      const zvrotate::Y4mHeader header = zvrotate::ParseY4mHeader(y4mLine, "input");
      l = zvrotate::InputLayout(o, &header);
    } else {
      l = zvrotate::InputLayout(o, nullptr);
    }
  } catch (const zvrotate::ToolError &) {
    return 0;  // refused with a message: what the tool does with it
  }

  const int32_t outWidth = zvrotate::OutputWidth(l, o.angle);
  const int32_t outHeight = zvrotate::OutputHeight(l, o.angle);
  const int64_t outBytes = zvrotate::PackedFrameBytes(outWidth, outHeight);
  // What acceptance promises, whatever the size.
  if (l.width < 1 || l.height < 1 || l.frameBytes < 1 || l.frameBytes > zvrotate::kMaxFrameBytes ||
      outBytes > zvrotate::kMaxFrameBytes) {
    __builtin_trap();
  }
  if (l.frameBytes > kMaxConvertedBytes || outBytes > kMaxConvertedBytes) return 0;

  std::vector<uint8_t> frame(static_cast<size_t>(l.frameBytes));
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 131 + 7);
  std::vector<uint8_t> nv21(static_cast<size_t>(outBytes));
  zvrotate::RotateFrameToNv21(l, frame.data(), o.angle, nv21.data());
  if (zvrotate::RewritesChroma(*o.format)) {
    const size_t luma = static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight);
    std::vector<uint8_t> chroma(nv21.size() - luma);
    zvrotate::ChromaFromNv21(*o.format, nv21.data() + luma, chroma.size() / 2, chroma.data());
  }
  return 0;
}
