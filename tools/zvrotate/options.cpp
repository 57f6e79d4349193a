/*
 * Turns the command line into a checked Options value, or throws ToolError with the reason.
 * ParseOptions first scans the arguments and keeps most values as text, then interprets them in a
 * fixed order: size, layout, planes, and last either the sample or the angle and operands. The
 * order matters because a layout can't be formed before the size is known, and the layout text
 * decides whether plane options are allowed. The helpers above it convert single values and leave
 * the wording of number errors to their callers.
 */
#include "options.h"

#include <stdlib.h>

#include "tool_error.h"

namespace zvrotate {

// The defaults and limits named here are enforced separately in ParseOptions, so both have to
// change together. In the padded NV12 example the luma takes 768 * 480 = 368640 bytes, which is
// where the chroma starts, and 240 chroma rows of 768 bytes bring the frame to 552960.
const char kUsage[] =
    "Usage: zvrotate --size WxH --layout LAYOUT --angle DEGREES [--preview FILE.png]\n"
    "                INPUT OUTPUT\n"
    "       zvrotate --size WxH [--layout LAYOUT] --generate-sample FILE\n"
    "\n"
    "Rotates every frame of a raw YUV 4:2:0 file clockwise through libzvutils\n"
    "and writes each as a packed NV21 frame (luma, then Cr/Cb pairs). INPUT or\n"
    "OUTPUT '-': stdin or stdout. The output appears only when the whole input\n"
    "was converted: it is written beside the target and renamed at the end\n"
    "(stdout, devices and pipes are written directly).\n"
    "\n"
    "  -s, --size WxH            frame width and height in luma samples\n"
    "  -l, --layout LAYOUT       i420 (Y, U, V planes), yv12 (Y, V, U), nv12 (Y,\n"
    "                            then U/V pairs), nv21 (Y, then V/U pairs), or\n"
    "                            custom (the four options below)\n"
    "  -a, --angle DEGREES       0, 90, 180 or 270\n"
    "      --preview FILE.png    also write the first output frame as a PNG\n"
    "                            (BT.601, limited range)\n"
    "      --generate-sample FILE\n"
    "                            write one test frame of --size in --layout\n"
    "                            (default i420): four coloured quadrants and an\n"
    "                            arrow pointing up\n"
    "  -h, --help                this text\n"
    "\n"
    "Custom layout, offsets and strides in bytes (strides may be negative):\n"
    "      --y OFFSET,PIXEL_STRIDE,ROW_STRIDE   luma plane\n"
    "      --u OFFSET,PIXEL_STRIDE,ROW_STRIDE   Cb plane, (W+1)/2 x (H+1)/2\n"
    "      --v OFFSET,PIXEL_STRIDE,ROW_STRIDE   Cr plane, (W+1)/2 x (H+1)/2\n"
    "      --frame-bytes N       bytes from one frame to the next (default: the\n"
    "                            smallest frame that holds the three planes)\n"
    "  A 640x480 NV12 dump with rows padded to 768 bytes:\n"
    "    --layout custom --y 0,1,768 --u 368640,2,768 --v 368641,2,768\n"
    "    --frame-bytes 552960\n"
    "\n"
    "Exit status: 0 done; 2 bad arguments or input (unknown layout, malformed\n"
    "size, unsupported angle, planes outside the frame, input not a whole number\n"
    "of frames), unreadable input or unwritable output. Nothing is written then.\n";

namespace {

// Digits only, no sign or blanks; false past `max`.
bool ParseUnsigned(const std::string &text, int64_t max, int64_t *value) {
  // The length limit also refuses a number padded with zeros to 20 digits or more.
  if (text.empty() || text.size() > 19) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    // Tested after each digit, so v is at most `max` before the next multiplication; with the
    // callers' limits of about 2^31, v * 10 + 9 stays far inside 64 bits.
    if (v > max) return false;
  }
  *value = v;
  return true;
}

// The negative side reaches one further, as in a 32-bit integer: -2147483648 is accepted,
// 2147483648 is not. After one minus only digits may follow, so "--5" and "+5" fail.
bool ParseSigned(const std::string &text, int64_t max, int64_t *value) {
  if (!text.empty() && text[0] == '-') {
    if (!ParseUnsigned(text.substr(1), max + 1, value)) return false;
    *value = -*value;
    return true;
  }
  return ParseUnsigned(text, max, value);
}

void ParseSize(const std::string &text, int32_t *width, int32_t *height) {
  const size_t x = text.find('x');
  int64_t w = 0;
  int64_t h = 0;
  // Splitting at the first 'x' leaves any second one in the height, so "640x480x2" fails as
  // malformed. The INT32_MAX limit keeps the casts below from losing bits.
  if (x == std::string::npos || !ParseUnsigned(text.substr(0, x), INT32_MAX, &w) ||
      !ParseUnsigned(text.substr(x + 1), INT32_MAX, &h)) {
    throw ToolError("malformed size '" + text + "' (expected WxH, for example 640x480)");
  }
  if (w == 0 || h == 0) throw ToolError("size '" + text + "' is empty (width and height >= 1)");
  // The output frame's offsets are formed in signed 32-bit arithmetic.
  if (PackedFrameBytes(static_cast<int32_t>(w), static_cast<int32_t>(h)) > INT32_MAX) {
    throw ToolError("size '" + text + "' is too large (a frame must stay below 2^31 bytes)");
  }
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
}

PlaneLayout ParsePlane(const std::string &option, const std::string &text) {
  const size_t a = text.find(',');
  // Without a first comma b becomes npos too, so the single test of b below covers both and runs
  // before a and b are used to cut the text. For "0,1,768" a is 1 and b is 3, giving "0", "1" and
  // "768"; a third comma would end up in the row stride and fail there.
  const size_t b = a == std::string::npos ? a : text.find(',', a + 1);
  int64_t offset = 0;
  int64_t pixel = 0;
  int64_t row = 0;
  if (b == std::string::npos || !ParseUnsigned(text.substr(0, a), INT32_MAX, &offset) ||
      !ParseSigned(text.substr(a + 1, b - a - 1), INT32_MAX, &pixel) ||
      !ParseSigned(text.substr(b + 1), INT32_MAX, &row)) {
    throw ToolError("malformed " + option + " '" + text +
                    "' (expected OFFSET,PIXEL_STRIDE,ROW_STRIDE, for example 0,1,640)");
  }
  return {offset, static_cast<int32_t>(pixel), static_cast<int32_t>(row)};
}

}  // namespace

Options ParseOptions(int argc, char **argv) {
  Options o;
  std::string size, layout, angle, frameBytes;
  std::string planes[3];  // y, u, v
  // Kept apart from the texts so that "--y=" counts as given and is reported as malformed, not as
  // missing. angleGiven does the same for "--angle=".
  bool planeGiven[3] = {false, false, false};
  bool angleGiven = false;
  std::string operands[2];
  int operandCount = 0;

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    // Only long options are split, and at the first '=', so "--preview=a=b.png" names the file
    // "a=b.png".
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
        hasValue = true;
      }
    }
    // Moves the loop's own index past the value it takes, so an option must call it no more than
    // once. The next argument is taken whatever it looks like, which is how "-" can be a value.
    auto takeValue = [&]() -> std::string {
      if (hasValue) return value;
      if (i + 1 >= argc) throw ToolError("option " + arg + " needs a value (see --help)");
      return argv[++i];
    };

    if (arg == "-h" || arg == "--help") {
      // Ends the scan at once: later arguments aren't looked at, and a missing size is no error,
      // but a bad argument before this one has already thrown.
      o.help = true;
      return o;
    } else if (arg == "-s" || arg == "--size") {
      size = takeValue();
    } else if (arg == "-l" || arg == "--layout") {
      layout = takeValue();
    } else if (arg == "-a" || arg == "--angle") {
      angle = takeValue();
      angleGiven = true;
    } else if (arg == "--preview") {
      o.preview = takeValue();
      if (o.preview.empty() || o.preview == "-") {
        throw ToolError("--preview needs a file name");
      }
    } else if (arg == "--generate-sample") {
      o.sampleOut = takeValue();
      if (o.sampleOut.empty()) throw ToolError("--generate-sample needs a file name");
    } else if (arg == "--y" || arg == "--u" || arg == "--v") {
      const int p = arg == "--y" ? 0 : arg == "--u" ? 1 : 2;
      planes[p] = takeValue();
      planeGiven[p] = true;
    } else if (arg == "--frame-bytes") {
      frameBytes = takeValue();
      // An empty text stands for "not given" further down, so an empty value has to be refused
      // here.
      if (frameBytes.empty()) throw ToolError("--frame-bytes needs a value");
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw ToolError("unknown option " + arg + " (see --help)");
    } else {
      if (operandCount == 2) throw ToolError("too many operands: '" + arg + "' (see --help)");
      operands[operandCount++] = arg;
    }
  }

  if (size.empty()) throw ToolError("missing --size WxH");
  ParseSize(size, &o.layout.width, &o.layout.height);

  if (layout.empty()) {
    // Only a sample may go without a layout; for an input, guessing one would misread its planes.
    if (o.sampleOut.empty()) throw ToolError("missing --layout (i420, yv12, nv12, nv21 or custom)");
    layout = "i420";
  }
  if (!ParseLayoutKind(layout, &o.kind)) {
    throw ToolError("unknown layout '" + layout + "' (i420, yv12, nv12, nv21 or custom)");
  }

  const bool anyCustom = planeGiven[0] || planeGiven[1] || planeGiven[2] || !frameBytes.empty();
  if (o.kind == LayoutKind::kCustom) {
    static const char *const kPlaneOptions[3] = {"--y", "--u", "--v"};
    // Copied out because the reset of o.layout below would discard the size that ParseSize stored
    // there.
    const int32_t width = o.layout.width;
    const int32_t height = o.layout.height;
    PlaneLayout parsed[3];
    for (int p = 0; p < 3; ++p) {
      if (!planeGiven[p]) {
        throw ToolError(std::string("layout custom needs ") + kPlaneOptions[p] +
                        " OFFSET,PIXEL_STRIDE,ROW_STRIDE");
      }
      parsed[p] = ParsePlane(kPlaneOptions[p], planes[p]);
    }
    o.layout = FrameLayout{};
    o.layout.width = width;
    o.layout.height = height;
    o.layout.y = parsed[0];
    o.layout.u = parsed[1];
    o.layout.v = parsed[2];
    // Without the option, frameBytes keeps the value that FrameLayout{} gives it.
    if (!frameBytes.empty()) {
      int64_t n = 0;
      if (!ParseUnsigned(frameBytes, INT32_MAX, &n) || n == 0) {
        throw ToolError("malformed --frame-bytes '" + frameBytes +
                        "' (a byte count from 1 to 2147483647)");
      }
      o.layout.frameBytes = n;
    }
  } else {
    if (anyCustom) throw ToolError("--y, --u, --v and --frame-bytes need --layout custom");
    o.layout = NamedLayout(o.kind, o.layout.width, o.layout.height);
  }
  // Runs for named and custom layouts alike, and ahead of the sample's early return, so a sample's
  // layout is checked too.
  CheckLayout(&o.layout);

  // A sample returns before the angle and operands are demanded, and giving any of them is an
  // error rather than being ignored.
  if (!o.sampleOut.empty()) {
    if (operandCount != 0 || angleGiven || !o.preview.empty()) {
      throw ToolError("--generate-sample takes no angle, preview, INPUT or OUTPUT");
    }
    return o;
  }

  if (!angleGiven) throw ToolError("missing --angle (0, 90, 180 or 270)");
  // The text is compared exactly, so "090" is refused, and atoi, which can't report errors, sees
  // only these four strings.
  if (angle == "0" || angle == "90" || angle == "180" || angle == "270") {
    o.angle = static_cast<int32_t>(atoi(angle.c_str()));
  } else {
    throw ToolError("unsupported angle '" + angle + "' (0, 90, 180 or 270)");
  }
  // The scan stops at a third operand, so the count here can only be 0 or 1 when it isn't 2.
  if (operandCount != 2) {
    throw ToolError(operandCount == 0 ? "missing INPUT and OUTPUT (see --help)"
                                      : "missing OUTPUT (see --help)");
  }
  o.input = operands[0];
  o.output = operands[1];
  return o;
}

}  // namespace zvrotate
