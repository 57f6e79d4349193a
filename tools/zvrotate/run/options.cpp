/*
 * Turns the argument vector into a checked Options in two passes. Scan hands option values one at
 * a time to Take, which parses and stores them and notes in Given what was said; the Settle
 * functions then judge the combination, which no single option can show. SettleGeometry runs
 * first, so a layout mistake is reported ahead of a missing angle or operand. Failures leave as a
 * ToolError, so a caller gets a finished Options or none.
 */
#include "zvrotate/run/options.h"

#include <ctype.h>

#include <algorithm>

#include "common/number_text.h"
#include "zvrotate/output/output_format.h"
#include "zvrotate/run/tool_error.h"

namespace zvrotate {

using zvtool::Number;
using zvtool::ParseSigned;
using zvtool::ParseUnsigned;

namespace {

// Stops in the middle of the --output-format entry: Usage appends a line per entry of
// kOutputFormats and then kUsageTail, so text about a format belongs in that table's help.
const char kUsageHead[] =
    "Usage: zvrotate [--size WxH --layout LAYOUT] --angle DEGREES [OPTION]... INPUT OUTPUT\n"
    "       zvrotate --size WxH [--layout LAYOUT] --generate-sample FILE\n"
    "\n"
    "Rotates every frame of a raw YUV 4:2:0 file or a Y4M stream clockwise\n"
    "through libzvutils and writes each as a packed NV21 frame (luma, then\n"
    "Cr/Cb pairs) or in another output format. INPUT or OUTPUT '-': stdin or\n"
    "stdout. A file OUTPUT appears only when the whole input was converted: it\n"
    "is written beside the target and renamed at the end. Stdout, devices and\n"
    "pipes are written frame by frame as the frames arrive.\n"
    "\n"
    "  -s, --size WxH            frame width and height in luma samples (taken\n"
    "                            from the header of a Y4M input)\n"
    "  -l, --layout LAYOUT       i420 (Y, U, V planes), yv12 (Y, V, U), nv12 (Y,\n"
    "                            then U/V pairs), nv21 (Y, then V/U pairs), or\n"
    "                            custom (the four options below); a Y4M input\n"
    "                            is i420\n"
    "  -a, --angle DEGREES       0, 90, 180 or 270\n"
    "  -o, --output-format FMT   the frames written, by default the first:\n";

// The output formats' lines go between the two.
const char kUsageTail[] =
    "  -r, --frame-rate N[:D]    frame rate written into Y4M output (default:\n"
    "                            the Y4M input's, otherwise 25)\n"
    "      --frames N            convert at most N frames\n"
    "      --skip N              pass over the first N input frames\n"
    "      --preview FILE.png    also write one output frame as a PNG (BT.601,\n"
    "                            limited range)\n"
    "      --preview-frame N     which output frame the preview shows (default 0,\n"
    "                            the first)\n"
    "      --generate-sample FILE\n"
    "                            write one test frame of --size in --layout\n"
    "                            (default i420): four coloured quadrants and an\n"
    "                            arrow pointing up\n"
    "  -h, --help                this text\n"
    "  -V, --version             the program's and the library's version\n"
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
    "Options take their value as the next word, after '=' (--size=640x480) or\n"
    "attached (-s640x480); '--' ends the options.\n"
    "\n"
    "ZVUTILS_ISA=LEVEL caps the kernel level of the library's rotation (c, or\n"
    "one of the processor's; zvlevel prints the level chosen, zvlevel --list\n"
    "every level).\n"
    "\n"
    "Exit status: 0 done; 2 bad arguments or input (unknown layout, malformed\n"
    "size, unsupported angle, planes outside the frame, input not a whole number\n"
    "of frames), unreadable input or unwritable output, with one line on\n"
    "stderr. A file OUTPUT is then left as it was; a pipe has received the\n"
    "whole frames before the error. When stderr is not a terminal, a finished\n"
    "run reports the frames written and the time taken there.\n";

// Values for options without a short letter. They start at 256, above any character code, so they
// cannot collide with 's' or 'l' in Take's switch. kPlaneY, kPlaneU and kPlaneV must stay adjacent
// and in this order, because Take subtracts kPlaneY to get an array index.
enum LongOnly {
  kPreview = 256,
  kPreviewFrame,
  kGenerateSample,
  kPlaneY,
  kPlaneU,
  kPlaneV,
  kFrameBytes,
  kFrames,
  kSkip,
};

// A long option with a short form carries that letter as its value, so both spellings reach the
// same case in Take. The zero entry ends the table. Help and version have no entry here; Scan
// learns of them from how the shared scan ended.
const option kLongOptions[] = {
    {"size", required_argument, nullptr, 's'},
    {"layout", required_argument, nullptr, 'l'},
    {"angle", required_argument, nullptr, 'a'},
    {"output-format", required_argument, nullptr, 'o'},
    {"frame-rate", required_argument, nullptr, 'r'},
    {"preview", required_argument, nullptr, kPreview},
    {"preview-frame", required_argument, nullptr, kPreviewFrame},
    {"generate-sample", required_argument, nullptr, kGenerateSample},
    {"y", required_argument, nullptr, kPlaneY},
    {"u", required_argument, nullptr, kPlaneU},
    {"v", required_argument, nullptr, kPlaneV},
    {"frame-bytes", required_argument, nullptr, kFrameBytes},
    {"frames", required_argument, nullptr, kFrames},
    {"skip", required_argument, nullptr, kSkip},
    {nullptr, 0, nullptr, 0},
};

// Splits at the first 'x' and writes the results only after the checks have passed, so a refused
// size leaves the caller's values alone. PackedFrameBytes is reached only when both numbers parsed
// as kOk, because the tests before it short-circuit.
void ParseSize(const std::string &text, int32_t *width, int32_t *height) {
  const size_t x = text.find('x');
  int64_t w = 0;
  int64_t h = 0;
  const Number nw =
      x == std::string::npos ? Number::kMalformed : ParseUnsigned(text.substr(0, x), INT32_MAX, &w);
  const Number nh = x == std::string::npos ? Number::kMalformed
                                           : ParseUnsigned(text.substr(x + 1), INT32_MAX, &h);
  if (nw == Number::kMalformed || nh == Number::kMalformed) {
    throw ToolError("malformed size '" + text + "' (expected WxH, for example 640x480)");
  }
  // Tested before the upper limit, so 0x9999999999 is reported as empty rather than too large.
  if ((nw == Number::kOk && w == 0) || (nh == Number::kOk && h == 0)) {
    throw ToolError("size '" + text + "' is empty (width and height >= 1)");
  }
  // The output frame's offsets are formed in signed 32-bit arithmetic.
  if (nw == Number::kTooLarge || nh == Number::kTooLarge ||
      PackedFrameBytes(w, h) > kMaxFrameBytes) {
    throw ToolError("size '" + text + "' is too large (a frame must stay below 2^31 bytes)");
  }
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
}

// Reads three numbers cut at the first two commas. For "368640,2,768" the commas sit at 6 and 8,
// which gives offset 368640, pixel stride 2 and row stride 768. The offset is parsed unsigned, the
// strides signed, since a plane may run backwards from its offset.
PlaneLayout ParsePlane(const std::string &option, const std::string &text) {
  const size_t a = text.find(',');
  // With no comma at all b becomes npos as well, so testing b alone covers both missing
  // separators.
  const size_t b = a == std::string::npos ? a : text.find(',', a + 1);
  int64_t offset = 0;
  int64_t pixel = 0;
  int64_t row = 0;
  if (b == std::string::npos ||
      ParseUnsigned(text.substr(0, a), INT32_MAX, &offset) != Number::kOk ||
      ParseSigned(text.substr(a + 1, b - a - 1), INT32_MAX, &pixel) != Number::kOk ||
      ParseSigned(text.substr(b + 1), INT32_MAX, &row) != Number::kOk) {
    throw ToolError("malformed " + option + " '" + text +
                    "' (expected OFFSET,PIXEL_STRIDE,ROW_STRIDE, for example 0,1,640)");
  }
  return {offset, static_cast<int32_t>(pixel), static_cast<int32_t>(row)};
}

// A frame count or index; `least` is 0 or 1.
int64_t ParseCount(const char *option, const std::string &text, int64_t least) {
  int64_t n = 0;
  // A tenth of the type's range as the limit leaves room to add two such counts, a skip and a
  // length for example, without overflowing int64_t.
  const Number r = ParseUnsigned(text, INT64_MAX / 10, &n);
  // A well-formed number below the minimum shares this message: --frames 0 is refused with "a
  // whole number from 1".
  if (r == Number::kMalformed || (r == Number::kOk && n < least)) {
    throw ToolError(std::string("malformed ") + option + " '" + text + "' (a whole number" +
                    (least > 0 ? " from 1)" : ")"));
  }
  if (r == Number::kTooLarge) throw ToolError(std::string(option) + " '" + text + "' is too large");
  return n;
}

// Turns a failed lookup into an error. As Options::format starts at the first table entry, it is
// therefore never null after parsing, and SettleConversion dereferences it without a test.
const OutputFormat *ParseFormat(const std::string &text) {
  const OutputFormat *format = FindOutputFormat(text);
  if (format == nullptr) {
    throw ToolError("unknown output format '" + text + "' (" + OutputFormatNames() + ")");
  }
  return format;
}

}  // namespace

// A colon after a letter means that the option takes a value. A new short option needs its letter
// here, its entry in kLongOptions and a case in Take.
const zvtool::Tool kTool = {"zvrotate", "s:l:a:o:r:", kLongOptions};

std::string Usage() {
  std::string text = kUsageHead;
  for (size_t i = 0; i < kOutputFormatCount; ++i) {
    std::string line = std::string("                              ") + kOutputFormats[i].name;
    // Pads to column 36 so that the help texts line up, but keeps at least one space after a
    // longer name: a line of 34 characters grows to 36, one of 40 to 41.
    line.resize(std::max<size_t>(line.size() + 1, 36), ' ');
    text += line + kOutputFormats[i].help + "\n";
  }
  return text + kUsageTail;
}

namespace {

// What the command line said beyond the options' values, for the checks of
// the command line as a whole.
struct Given {
  // These flags are needed because the defaults in Options are valid values too: an angle of 0 or
  // a preview frame of 0 looks the same whether it was given or not.
  bool angle = false;
  bool framesOrSkip = false;
  bool previewFrame = false;
  bool format = false;
  bool frameBytes = false;
  int operands = 0;  // the operands are argv[first...]
  int first = 0;
};

// In the order of Options' planes and planeGiven arrays, which share their index with this one.
const char *const kPlaneOptions[3] = {"--y", "--u", "--v"};

// Whether the name's suffix says a format other than PNG (p.jpg, p.png.bak).
// A name without one, a device, a pipe or /dev/fd/N, names no format.
bool NamesAnotherFormat(const std::string &name) {
  // Only the last path component counts, and in it only the last dot. In "dir.d/out" the dot lies
  // before the base, so no format is named; "p.png.bak" yields ".bak" and is refused by the
  // caller.
  const size_t slash = name.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = name.rfind('.');
  // No dot in the last component, or only the leading dot of a hidden name.
  if (dot == std::string::npos || dot <= base) return false;
  std::string suffix = name.substr(dot);
  // The cast to unsigned char is required: tolower is undefined for negative values, which bytes
  // above 127 can be where char is signed.
  for (char &c : suffix) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return suffix != ".png";
}

// Both the accepted angles and the wording of the messages come from this list.
const int32_t kAngles[] = {0, 90, 180, 270};

// "0, 90, 180 or 270", for messages.
std::string AngleNames() {
  std::string names;
  for (size_t i = 0; i < sizeof kAngles / sizeof kAngles[0]; ++i) {
    if (i > 0) names += i + 1 == sizeof kAngles / sizeof kAngles[0] ? " or " : ", ";
    names += std::to_string(kAngles[i]);
  }
  return names;
}

int32_t ParseAngle(const std::string &text) {
  for (int32_t angle : kAngles) {
    // Compares text, not numbers, so other spellings of a valid angle, such as "090" or "+90", are
    // refused.
    if (text == std::to_string(angle)) return angle;
  }
  throw ToolError("unsupported angle '" + text + "' (" + AngleNames() + ")");
}

int64_t ParseFrameBytes(const std::string &text) {
  if (text.empty()) throw ToolError("--frame-bytes needs a value");
  int64_t n = 0;
  if (ParseUnsigned(text, kMaxFrameBytes, &n) != Number::kOk || n == 0) {
    // The upper bound is spelled out in digits here, so a change to kMaxFrameBytes has to be
    // repeated in this text. Zero and too large a count get this message too.
    throw ToolError("malformed --frame-bytes '" + text + "' (a byte count from 1 to 2147483647)");
  }
  return n;
}

// One option's value, checked as it is read, whether a run follows or
// --help ends the scan; what it means with the others is judged later.
void Take(int c, const std::string &value, Options *o, Given *g) {
  // An option given twice simply overwrites its earlier value, so the last one counts, while its
  // flag stays set.
  switch (c) {
    case 's':
      ParseSize(value, &o->width, &o->height);
      o->sizeGiven = true;
      break;
    case 'l':
      if (!ParseLayoutKind(value, &o->kind)) {
        throw ToolError("unknown layout '" + value + "' (" + LayoutKindNames() + ")");
      }
      o->kindGiven = true;
      break;
    case 'a':
      o->angle = ParseAngle(value);
      g->angle = true;
      break;
    case 'o':
      o->format = ParseFormat(value);
      g->format = true;
      break;
    case 'r':
      if (!ParseFrameRate(value, &o->rate)) {
        throw ToolError("malformed frame rate '" + value +
                        "' (N or N:D, for example 25 or 30000:1001)");
      }
      o->rateGiven = true;
      break;
    case kPreview:
      o->preview = value;
      if (o->preview.empty()) throw ToolError("--preview needs a file name");
      if (o->preview == "-") {
        throw ToolError(
            "--preview needs a file name ('-' is none here; for stdout: --preview "
            "/dev/stdout)");
      }
      // The preview is always a PNG: a name that says otherwise is a mistake.
      if (NamesAnotherFormat(o->preview)) {
        throw ToolError("--preview '" + o->preview +
                        "' does not end in .png (the preview is a PNG)");
      }
      break;
    case kPreviewFrame:
      o->previewFrame = ParseCount("--preview-frame", value, 0);
      g->previewFrame = true;
      break;
    case kGenerateSample:
      o->sampleOut = value;
      // An empty name has to be refused here, because a non-empty sampleOut is the sign by which
      // the later steps and main recognise a sample run.
      if (o->sampleOut.empty()) throw ToolError("--generate-sample needs a file name");
      break;
    case kPlaneY:
    case kPlaneU:
    case kPlaneV:
      // For --v, c is kPlaneV and the difference is 2, the index of the third plane in these
      // arrays.
      o->planes[c - kPlaneY] = ParsePlane(kPlaneOptions[c - kPlaneY], value);
      o->planeGiven[c - kPlaneY] = true;
      break;
    case kFrameBytes:
      o->frameBytes = ParseFrameBytes(value);
      g->frameBytes = true;
      break;
    case kFrames:
      o->frames = ParseCount("--frames", value, 1);
      g->framesOrSkip = true;
      break;
    case kSkip:
      o->skip = ParseCount("--skip", value, 0);
      g->framesOrSkip = true;
      break;
  }
}

// Every option word, until the operands; false when --help or --version
// ended it.
bool Scan(int argc, char **argv, Options *o, Given *g) {
  // Take reports a bad value by throwing through ScanOptions, so the callback has no refusal of
  // its own to return. A refusal found by the shared scan is turned into the same ToolError below.
  const zvtool::Scan scan =
      zvtool::ScanOptions(kTool, argc, argv, [o, g](int c, const std::string &value) {
        Take(c, value, o, g);
        return std::string();
      });
  if (scan.ending == zvtool::Ending::kRefused) throw ToolError(scan.refusal);
  o->help = scan.ending == zvtool::Ending::kHelp;
  o->version = scan.ending == zvtool::Ending::kVersion;
  // For "zvrotate -a 90 in out", argc is 5 and first is 3, which leaves two operands at argv[3]
  // and argv[4].
  g->first = scan.first;
  g->operands = argc - scan.first;
  return scan.ending == zvtool::Ending::kOperands;
}

// The layout a size and a named or custom layout give, settled once here.
void SettleGeometry(Options *o, const Given &g) {
  // Setting kindGiven as well makes the default pass for a named layout in the checks below, so
  // plane options without --layout custom are still refused for a sample.
  if (!o->sampleOut.empty() && !o->kindGiven) {
    o->kind = LayoutKind::kI420;
    o->kindGiven = true;
  }
  const bool anyCustom = o->planeGiven[0] || o->planeGiven[1] || o->planeGiven[2] || g.frameBytes;
  if (!o->kindGiven || o->kind != LayoutKind::kCustom) {
    if (anyCustom)
      throw ToolError("--y, --u, --v and --frame-bytes need --layout custom (see --help)");
  } else {
    // The three planes are mandatory for a custom layout, --frame-bytes is not.
    for (int p = 0; p < 3; ++p) {
      if (!o->planeGiven[p]) {
        throw ToolError(std::string("layout custom needs ") + kPlaneOptions[p] +
                        " OFFSET,PIXEL_STRIDE,ROW_STRIDE (see --help)");
      }
    }
  }
  // Without both a size and a layout there is nothing to compute yet. This is no error here: a Y4M
  // input brings them in its header, and a sample without a size is refused by SettleSample.
  if (!o->sizeGiven || !o->kindGiven) return;
  FrameLayout l;
  if (o->kind == LayoutKind::kCustom) {
    l.width = o->width;
    l.height = o->height;
    l.y = o->planes[0];
    l.u = o->planes[1];
    l.v = o->planes[2];
    l.frameBytes = o->frameBytes;
  } else {
    l = NamedLayout(o->kind, o->width, o->height);
  }
  // Named layouts pass through the same check as custom ones, and o->layout is assigned only once
  // it has returned.
  CheckLayout(&l);
  o->layout = l;
}

// --generate-sample takes a size and a layout only.
void SettleSample(const Given &g, const Options &o) {
  // The layout needs no such test, since SettleGeometry has already put in i420 where none was
  // given.
  if (!o.sizeGiven) throw ToolError("missing --size WxH (see --help)");
  if (g.operands != 0 || g.angle || !o.preview.empty() || g.framesOrSkip || g.previewFrame ||
      g.format || o.rateGiven) {
    throw ToolError(
        "--generate-sample takes no angle, preview, output format, frame choice, INPUT or "
        "OUTPUT");
  }
}

// A word as the shell takes it back.
std::string ShellWord(const std::string &word) {
  // Anything outside this list, a space or '$' for example, causes quoting. An empty word is
  // quoted too, as it would otherwise vanish from the command.
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789._/+,:=@%-") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// For an input that is neither said to be raw nor a Y4M stream: most
// likely a video file, which ffmpeg hands over as a Y4M stream.
std::string VideoFileHint(const Options &o) {
  // Stdin has no name to put into the suggested command, so a placeholder stands there. The
  // message itself shows the name unquoted; only the command needs shell quoting.
  const std::string input = o.input == "-" ? "INPUT" : ShellWord(o.input);
  return " (" + (o.input == "-" ? std::string("stdin") : o.input) +
         " is not a Y4M stream; for a video file: ffmpeg -i " + input +
         " -f yuv4mpegpipe - | zvrotate -a " + std::to_string(o.angle) + " - " +
         ShellWord(o.output) + ")";
}

// "-o y4m": the formats whose stream header states the frame rate.
std::string RatedFormats() {
  std::string names;
  for (size_t i = 0; i < kOutputFormatCount; ++i) {
    // A null streamHeader marks a format that has no place for a rate, the same test
    // SettleConversion makes.
    if (kOutputFormats[i].streamHeader == nullptr) continue;
    names += std::string(names.empty() ? "-o " : " or -o ") + kOutputFormats[i].name;
  }
  return names;
}

// A conversion: the angle, the preview and the two operands.
void SettleConversion(Options *o, const Given &g, char **argv) {
  if (!g.angle) throw ToolError("missing --angle (" + AngleNames() + "; see --help)");
  if (g.previewFrame && o->preview.empty()) {
    throw ToolError("--preview-frame needs --preview (see --help)");
  }
  // Raw frames have nowhere to carry a rate: a rate given for them would
  // be lost without a word, and a script would never learn it.
  if (o->rateGiven && o->format->streamHeader == nullptr) {
    throw ToolError("--frame-rate needs an output format with a stream header (" + RatedFormats() +
                    "; see --help), not " + o->format->name);
  }
  if (g.operands > 2) {
    throw ToolError("too many operands: '" + std::string(argv[g.first + 2]) + "' (see --help)");
  }
  if (g.operands < 2) {
    throw ToolError(g.operands == 0 ? "missing INPUT and OUTPUT (see --help)"
                                    : "missing OUTPUT (see --help)");
  }
  // The two count checks above must come first: they guarantee that both of these argv entries are
  // operands.
  o->input = argv[g.first];
  o->output = argv[g.first + 1];
  // Has to follow the two assignments, because the hint quotes both names. A size or a layout says
  // that the input is meant as raw, and then no hint is prepared.
  if (!o->sizeGiven && !o->kindGiven) o->sizeHint = VideoFileHint(*o);
}

}  // namespace

Options ParseOptions(int argc, char **argv) {
  Options o;
  Given g;
  // Help or version skips the checks of the whole line, so --help works without an angle or
  // operands.
  if (!Scan(argc, argv, &o, &g)) return o;
  SettleGeometry(&o, g);
  if (!o.sampleOut.empty()) {
    SettleSample(g, o);
  } else {
    SettleConversion(&o, g, argv);
  }
  return o;
}

}  // namespace zvrotate
