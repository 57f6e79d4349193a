/*
 * Turns the text of a Y4M stream header into a Y4mHeader and builds the header line for an output
 * stream. ParseY4mHeader walks the line one blank-separated parameter at a time and throws
 * ToolError at the first one it can't accept, so a header it returns has a nonzero size and a
 * named chroma format. The functions keep no state between calls.
 */
#include "zvrotate/input/y4m.h"

#include <string.h>

#include <algorithm>

#include "common/number_text.h"
#include "zvrotate/geometry/frame_layout.h"
#include "zvrotate/run/tool_error.h"

namespace zvrotate {

using zvtool::Number;
using zvtool::ParseUnsigned;

namespace {

// "N:D" with both parts within the limits; D >= 1 unless zeroOk.
bool ParseRatio(const std::string &text, bool zeroOk, int64_t *num, int64_t *den) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  if (ParseUnsigned(text.substr(0, colon), INT32_MAX, num) != Number::kOk ||
      ParseUnsigned(text.substr(colon + 1), INT32_MAX, den) != Number::kOk) {
    return false;
  }
  // The parse above already lets zero through, so "0:0" fails only here, and passes when zeroOk is
  // set, as it is for a pixel aspect.
  return zeroOk || (*num >= 1 && *den >= 1);
}

}  // namespace

Y4mHeader ParseY4mHeader(const std::string &line, const std::string &name) {
  // Always throws, so the code after a failed check relies on never being reached.
  auto fail = [&](const std::string &why) -> void { throw ToolError(name + ": " + why); };
  if (line.compare(0, kY4mSignatureBytes, kY4mSignature) != 0) fail("not a Y4M stream");
  Y4mHeader h;
  bool widthGiven = false, heightGiven = false;
  size_t at = kY4mSignatureBytes;
  // `at` stands on the blank before a parameter, or at the line's end. In "YUV4MPEG2 W640 H480" it
  // starts at 9, `end` is 14, the field is "W640", and `at` moves to 14. For the last parameter
  // find() gives npos, which min() cuts to the line's length.
  while (at < line.size()) {
    if (line[at] != ' ') fail("malformed Y4M header");
    const size_t end = std::min(line.find(' ', at + 1), line.size());
    const std::string field = line.substr(at + 1, end - at - 1);
    at = end;
    if (field.empty()) continue;  // two blanks in a row
    const std::string value = field.substr(1);
    int64_t n = 0, d = 0;
    switch (field[0]) {
      case 'W':
      case 'H': {
        const Number r = ParseUnsigned(value, INT32_MAX, &n);
        if (r == Number::kMalformed || (r == Number::kOk && n == 0)) {
          fail("malformed Y4M frame " + std::string(field[0] == 'W' ? "width" : "height") + " '" +
               value + "'");
        }
        if (r == Number::kTooLarge) fail("Y4M frame size is too large");
        (field[0] == 'W' ? h.width : h.height) = static_cast<int32_t>(n);
        (field[0] == 'W' ? widthGiven : heightGiven) = true;
        break;
      }
      case 'F':
        // Leaves rateKnown false and the rate at its default of 25:1.
        if (value == "0:0") break;  // the writer did not know the rate
        if (!ParseRatio(value, false, &n, &d)) fail("malformed Y4M frame rate '" + value + "'");
        h.rate = {n, d};
        h.rateKnown = true;
        break;
      case 'A':
        // Parsed only as a check: the text itself is kept.
        if (!ParseRatio(value, true, &n, &d)) fail("malformed Y4M pixel aspect '" + value + "'");
        h.aspect = value;
        break;
      case 'I':
        if (value != "p" && value != "?") {
          fail("interlaced Y4M input (I" + value + ") is not supported; progressive frames only");
        }
        break;
      case 'C':
        // Whole names are compared, so a longer one such as "420p10" is refused.
        if (value != "420jpeg" && value != "420paldv" && value != "420mpeg2" && value != "420") {
          fail("Y4M chroma format C" + value +
               " is not supported (4:2:0 only: C420, C420jpeg, C420paldv, C420mpeg2)");
        }
        h.chroma = value;
        break;
      case 'X':
        // A turn moves samples and never changes their values, so the
        // range they are meant in holds for the output as well.
        if (value == "COLORRANGE=FULL" || value == "COLORRANGE=LIMITED") {
          h.colorRange = value.substr(strlen("COLORRANGE="));
        }
        break;  // other X comments and parameters carry nothing we need
      default:
        break;  // parameters of later writers
    }
  }
  if (!widthGiven || !heightGiven) fail("Y4M header without W and H");
  if (h.chroma.empty()) h.chroma = "420jpeg";  // the format's default
  return h;
}

bool IsY4mFrameHeader(const std::string &line) {
  // The length is tested first, so line[5] is read only when there is a sixth character; "FRAMES"
  // is refused.
  return line.compare(0, 5, "FRAME") == 0 && (line.size() == 5 || line[5] == ' ');
}

std::string Y4mStreamHeader(int32_t width, int32_t height, const FrameRate &rate,
                            const std::string &aspect, const std::string &chroma,
                            const std::string &colorRange) {
  // An empty aspect is written as A0:0, but an empty chroma would give a bare "C", which
  // ParseY4mHeader refuses.
  return std::string(kY4mSignature) + " W" + std::to_string(width) + " H" + std::to_string(height) +
         " F" + std::to_string(rate.num) + ":" + std::to_string(rate.den) + " Ip A" +
         (aspect.empty() ? "0:0" : aspect) + " C" + chroma +
         (colorRange.empty() ? "" : " XCOLORRANGE=" + colorRange) + "\n";
}

}  // namespace zvrotate
