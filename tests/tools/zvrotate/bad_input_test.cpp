// zvrotate's refusals: for each bad argument, input or output, one line on
// stderr, status 2, and every file as it was.
#include <ctype.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/zvrotate/tool_runner.h"
#include "tests/tools/zvrotate/zvrotate_fixture.h"
#include "zvrotate/output/output_format.h"

namespace {

using namespace zvtest;

// ---- Bad input: one line, status 2, nothing changed ------------------------

struct BadCase {
  // Must not be null or empty, and must differ from the other descriptions by more than
  // punctuation: it also becomes the test's name, where every character but letters and digits
  // turns into '_', and gtest refuses an empty or repeated name.
  const char *what;
  // A whole shell line, so it may hold pipes, redirections and limits. In a pipeline zvrotate
  // comes last, because the shell reports the status of the last command. The address space case
  // sets 300000 KiB, or 307200000 bytes, and asks for a 16000x16000 frame of 384000000 bytes,
  // which cannot fit.
  std::string command;
  // Matched as a plain substring, so a case may give just the part it is about. One that ends in a
  // newline also fixes the end of the line: "missing --size WxH (see --help)\n" fails if anything,
  // such as the ffmpeg hint, follows it.
  std::string message;           // must appear in the one stderr line
  // Runs before the folder is recorded, so what it makes belongs to the state that must survive.
  // That is why one case touches o.nv21 first: the shell creates the target of "> o.nv21" before
  // zvrotate starts, and without the touch that file would count as a change.
  const char *setup = nullptr;   // shell commands run first, if any
  // For a line whose middle is not worth spelling out: with an output name of NAME_MAX + 1
  // letters, message matches the first few of them and this the reason that follows the name.
  const char *alsoSays = "";     // and this too, later in the line
  // Made before setup runs, so setup can link to it, as "ln -s null null.png" does. The case is
  // skipped where the device cannot be made.
  const char *device = nullptr;  // a device the folder holds under its name
};

// Test names and failure messages show the case by its description.
void PrintTo(const BadCase &c, std::ostream *os) { *os << c.what; }

// Most rows break one thing in a command that would otherwise work. Limits come in pairs: a
// 1x1073741823 frame in 4:2:0 takes 1073741823 + 2 * 536870912 = 2147483647 bytes and is accepted,
// one row more makes 2147483648 and is too large. Widths past an integer's range are picked to
// wrap to harmless ones: 4294967300 is 2^32 + 4 and 18446744073709551680 is 2^64 + 64. A Y4M frame
// is measured with its "FRAME\n" line, so 46000x31000 gives 2139000000 + 6 bytes.
const BadCase kBadCases[] = {
    {"unknown layout", "zvrotate -s 4x2 -l yuyv -a 90 in.yuv out.nv21",
     "zvrotate: unknown layout 'yuyv' (i420, yv12, nv12, nv21 or custom)"},
    // A missing option points at --help, as the shared scan's messages do.
    {"missing layout", "zvrotate -s 4x2 -a 90 in.yuv out.nv21",
     "zvrotate: missing --layout (i420, yv12, nv12, nv21 or custom; see --help)\n"},
    {"missing size", "zvrotate -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: missing --size WxH (see --help)\n"},
    {"bare command", "zvrotate", "zvrotate: missing --angle (0, 90, 180 or 270; see --help)\n"},
    // Said to be raw: no hint at a video file, whatever the bytes.
    {"missing size of a video file said to be raw", "zvrotate -l i420 -a 90 camera.mkv out.nv21",
     "zvrotate: missing --size WxH (see --help)\n", "printf '\\032\\105\\337\\243' > camera.mkv"},
    // Neither raw frames said to be so nor a Y4M stream: most likely a video
    // file, and ffmpeg makes it a Y4M stream.
    {"video file", "zvrotate -a 90 camera.mkv out.nv21",
     "zvrotate: missing --size WxH (camera.mkv is not a Y4M stream; for a video file: ffmpeg -i "
     "camera.mkv -f yuv4mpegpipe - | zvrotate -a 90 - out.nv21)",
     "printf '\\032\\105\\337\\243' > camera.mkv"},
    {"video file on stdin, named strangely", "zvrotate -a 0 - \"my out\" < in.yuv",
     "zvrotate: missing --size WxH (stdin is not a Y4M stream; for a video file: ffmpeg -i INPUT "
     "-f yuv4mpegpipe - | zvrotate -a 0 - 'my out')"},
    // Every value is checked before --help or --version ends the scan, as
    // one given after them would be.
    {"bad angle before --help", "zvrotate -a 45 --help", "zvrotate: unsupported angle '45'"},
    {"bad size before --help", "zvrotate -s 4x --help", "zvrotate: malformed size '4x'"},
    {"bad layout before --help", "zvrotate -l yuyv -h", "zvrotate: unknown layout 'yuyv'"},
    {"bad plane before --help", "zvrotate --y 0,1 --help", "zvrotate: malformed --y '0,1'"},
    {"bad frame bytes before --help", "zvrotate --frame-bytes 0 --help",
     "zvrotate: malformed --frame-bytes '0'"},
    {"bad output format before --help", "zvrotate -o bogus --help",
     "zvrotate: unknown output format 'bogus'"},
    {"bad preview before --version", "zvrotate --preview p.jpg --version",
     "zvrotate: --preview 'p.jpg' does not end in .png"},
    {"bad frame count before --help", "zvrotate --frames 0 --help",
     "zvrotate: malformed --frames '0'"},
    {"size without height", "zvrotate -s 4x -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4x'"},
    {"size without width", "zvrotate -s x2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size 'x2'"},
    {"size with star", "zvrotate -s '4*2' -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4*2'"},
    {"size with sign", "zvrotate -s 4x+2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4x+2'"},
    {"size with colon", "zvrotate -s 64:x48 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '64:x48'"},
    {"size with three parts", "zvrotate -s 4x2x1 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4x2x1'"},
    {"size with blank", "zvrotate -s '4x2 ' -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: malformed size '4x2 '"},
    {"size of zero width", "zvrotate -s 0x2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '0x2' is empty"},
    {"size of zero height", "zvrotate -s 16x0 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '16x0' is empty"},
    {"size too large", "zvrotate -s 65536x32768 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '65536x32768' is too large"},
    {"size past 32 bits", "zvrotate -s 4294967300x2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '4294967300x2' is too large"},
    {"size wrapping past 64 bits", "zvrotate -s 18446744073709551680x48 -l i420 -a 90 in.yuv o",
     "zvrotate: size '18446744073709551680x48' is too large"},
    {"size of 19 digits", "zvrotate -s 9999999999999999999x1 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '9999999999999999999x1' is too large"},
    {"largest width",
     "zvrotate -s 2147483647x1 -l custom --y 0,1,1 --u 0,1,1 --v 0,1,1 -a 90 "
     "in.yuv out.nv21",
     "zvrotate: size '2147483647x1' is too large"},
    {"frame one byte past 32 bits", "zvrotate -s 1x1073741824 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: size '1x1073741824' is too large"},
    // Accepted sizes: the input is then too short for one frame.
    {"frame of exactly 2^31 - 1 bytes", "zvrotate -s 1x1073741823 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: in.yuv: 12 bytes are not a whole number of 2147483647-byte frames"},
    {"frame bytes of exactly 2^31 - 1",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v 10,1,2 --frame-bytes 2147483647 -a 0 "
     "in.yuv out.nv21",
     "zvrotate: in.yuv: 12 bytes are not a whole number of 2147483647-byte frames"},
    {"frame bytes past 32 bits",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v 10,1,2 --frame-bytes 2147483648 -a 0 "
     "in.yuv out.nv21",
     "zvrotate: malformed --frame-bytes '2147483648'"},
    {"custom output frame past 32 bits",
     "zvrotate -s 65536x65536 -l custom --y 0,1,1 --u 0,1,1 --v 0,1,1 -a 0 in.yuv out.nv21",
     "zvrotate: size '65536x65536' is too large"},
    {"angle 45", "zvrotate -s 4x2 -l i420 -a 45 in.yuv out.nv21",
     "zvrotate: unsupported angle '45' (0, 90, 180 or 270)"},
    {"angle 360", "zvrotate -s 4x2 -l i420 -a 360 in.yuv out.nv21",
     "zvrotate: unsupported angle '360'"},
    {"angle -90", "zvrotate -s 4x2 -l i420 -a -90 in.yuv out.nv21",
     "zvrotate: unsupported angle '-90'"},
    {"angle 090", "zvrotate -s 4x2 -l i420 -a 090 in.yuv out.nv21",
     "zvrotate: unsupported angle '090'"},
    {"missing angle", "zvrotate -s 4x2 -l i420 in.yuv out.nv21",
     "zvrotate: missing --angle (0, 90, 180 or 270; see --help)\n"},
    {"option without value", "zvrotate -s 4x2 -l i420 in.yuv out.nv21 -a",
     "zvrotate: option -a needs a value"},
    {"long option without value", "zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21 --preview",
     "zvrotate: option --preview needs a value"},
    {"value for an option that takes none", "zvrotate --help=all",
     "zvrotate: option --help takes no value"},
    {"options end at --", "zvrotate -s 4x2 -l i420 -a 90 -- -a out.nv21",
     "zvrotate: cannot open -a: No such file or directory"},
    {"custom without v", "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 -a 0 in.yuv out.nv21",
     "zvrotate: layout custom needs --v OFFSET,PIXEL_STRIDE,ROW_STRIDE (see --help)\n"},
    {"custom plane past the frame",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v 10,1,2 --frame-bytes 11 -a 0 in.yuv "
     "out.nv21",
     "zvrotate: plane v (offset 10, pixel stride 1, row stride 2) reaches byte 11, beyond the "
     "frame of 11 bytes"},
    {"custom plane before the frame",
     "zvrotate -s 4x2 -l custom --y 0,1,-4 --u 8,1,2 --v 10,1,2 -a 0 in.yuv out.nv21",
     "zvrotate: plane y (offset 0, pixel stride 1, row stride -4) starts 4 bytes before the "
     "frame"},
    {"custom plane one byte before the frame",
     "zvrotate -s 4x2 -l custom --y 2,-1,4 --u 8,1,2 --v 10,1,2 -a 0 in.yuv out.nv21",
     "zvrotate: plane y (offset 2, pixel stride -1, row stride 4) starts 1 byte"},
    {"custom pixel stride 0",
     "zvrotate -s 4x2 -l custom --y 0,0,4 --u 8,1,2 --v 10,1,2 -a 0 in.yuv o",
     "strides must not be 0"},
    {"custom row stride 0",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,0 --v 10,1,2 -a 0 in.yuv o",
     "zvrotate: plane u (offset 8, pixel stride 1, row stride 0): strides must not be 0"},
    {"custom stride past 32 bits",
     "zvrotate -s 4x2 -l custom --y 0,1,-2147483649 --u 8,1,2 --v 10,1,2 -a 0 in.yuv o",
     "zvrotate: malformed --y '0,1,-2147483649'"},
    // Each plane's own option named, not the first one's.
    {"custom malformed u plane",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1 --v 10,1,2 -a 0 in.yuv o",
     "zvrotate: malformed --u '8,1' (expected OFFSET,PIXEL_STRIDE,ROW_STRIDE"},
    {"custom malformed v plane",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v=10,x,2 -a 0 in.yuv o",
     "zvrotate: malformed --v '10,x,2' (expected OFFSET,PIXEL_STRIDE,ROW_STRIDE"},
    {"custom malformed plane",
     "zvrotate -s 4x2 -l custom --y 0,1 --u 8,1,2 --v 10,1,2 -a 0 in.yuv o",
     "zvrotate: malformed --y '0,1'"},
    {"custom frame bytes 0",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v 10,1,2 --frame-bytes 0 -a 0 in.yuv o",
     "zvrotate: malformed --frame-bytes '0'"},
    {"plane options on a named layout", "zvrotate -s 4x2 -l nv12 --y 0,1,4 -a 0 in.yuv out.nv21",
     "zvrotate: --y, --u, --v and --frame-bytes need --layout custom (see --help)\n"},
    {"u plane alone on a named layout", "zvrotate -s 4x2 -l nv12 --u 8,1,2 -a 0 in.yuv out.nv21",
     "zvrotate: --y, --u, --v and --frame-bytes need --layout custom"},
    {"v plane alone on a named layout", "zvrotate -s 4x2 -l i420 --v 10,1,2 -a 0 in.yuv out.nv21",
     "zvrotate: --y, --u, --v and --frame-bytes need --layout custom"},
    {"frame bytes alone on a named layout",
     "zvrotate -s 4x2 -l i420 --frame-bytes 12 -a 0 in.yuv out.nv21",
     "zvrotate: --y, --u, --v and --frame-bytes need --layout custom"},
    {"custom frame bytes empty",
     "zvrotate -s 4x2 -l custom --y 0,1,4 --u 8,1,2 --v 10,1,2 --frame-bytes= -a 0 in.yuv o",
     "zvrotate: --frame-bytes needs a value"},
    {"custom plane at a negative offset",
     "zvrotate -s 4x2 -l custom --y -1,1,4 --u 8,1,2 --v 10,1,2 -a 0 in.yuv o",
     "zvrotate: malformed --y '-1,1,4'"},
    {"unknown output format", "zvrotate -s 4x2 -l i420 -a 0 -o rgb in.yuv out.nv21",
     "zvrotate: unknown output format 'rgb' (" + zvrotate::OutputFormatNames() + ")"},
    // A format is named in full, never by a prefix of its name.
    {"output format by a prefix", "zvrotate -s 4x2 -l i420 -a 0 -o nv in.yuv out.nv21",
     "zvrotate: unknown output format 'nv' ("},
    {"empty output format", "zvrotate -s 4x2 -l i420 -a 0 -o '' in.yuv out.nv21",
     "zvrotate: unknown output format '' ("},
    // Raw frames carry no rate: one given for them is refused, not lost.
    {"frame rate for raw frames", "zvrotate -s 4x2 -l i420 -a 0 -r 30 in.yuv out.nv21",
     "zvrotate: --frame-rate needs an output format with a stream header (-o y4m; see --help), "
     "not nv21\n"},
    {"frame rate for raw frames of another format",
     "zvrotate -s 4x2 -l i420 -a 0 -o y4m --frame-rate=30 -o nv12 in.yuv out.nv21",
     "zvrotate: --frame-rate needs an output format with a stream header (-o y4m; see --help), "
     "not nv12\n"},
    {"malformed frame rate", "zvrotate -s 4x2 -l i420 -a 0 -o y4m -r 25:0 in.yuv out.nv21",
     "zvrotate: malformed frame rate '25:0'"},
    {"no frames", "zvrotate -s 4x2 -l i420 -a 0 --frames 0 in.yuv out.nv21",
     "zvrotate: malformed --frames '0' (a whole number from 1)"},
    {"skip past the file, beyond 32 bits",
     "zvrotate -s 4x2 -l i420 -a 0 --skip 2147483648 in.yuv out.nv21",
     "zvrotate: in.yuv has 1 frame: --skip 2147483648 leaves none"},
    {"skip past the file", "zvrotate -s 4x2 -l i420 -a 0 --skip 1 in.yuv out.nv21",
     "zvrotate: in.yuv has 1 frame: --skip 1 leaves none"},
    {"skip past the stream",
     "cat in.yuv in.yuv | zvrotate -s 4x2 -l i420 -a 0 --skip 2 - "
     "out.nv21",
     "zvrotate: stdin ended after 2 frames: --skip 2 leaves none"},
    {"preview frame without a preview", "zvrotate -s 4x2 -l i420 -a 0 --preview-frame 1 in.yuv o",
     "zvrotate: --preview-frame needs --preview (see --help)\n"},
    {"preview frame past the file",
     "zvrotate -s 4x2 -l i420 -a 0 --preview p.png --preview-frame 1 in.yuv out.nv21",
     "zvrotate: --preview-frame 1: only 1 frame to write"},
    {"preview frame past the stream",
     "cat in.yuv | zvrotate -s 4x2 -l i420 -a 0 --preview p.png --preview-frame 1 - out.nv21",
     "zvrotate: --preview-frame 1: only 1 frame written"},
    {"input not whole frames", "zvrotate -s 4x2 -l i420 -a 90 bad.yuv out.nv21",
     "zvrotate: bad.yuv: 25 bytes are not a whole number of 12-byte frames (1 byte left over "
     "after 2 frames)"},
    {"input not whole frames, to stdout", "zvrotate -s 4x2 -l i420 -a 90 bad.yuv - > o.nv21",
     "zvrotate: bad.yuv: 25 bytes are not a whole number of 12-byte frames", "touch o.nv21"},
    {"piped input not whole frames, to a file, with a preview",
     "cat bad.yuv | zvrotate -s 4x2 -l i420 -a 90 --preview p.png - out.nv21",
     "zvrotate: stdin: 25 bytes are not a whole number of 12-byte frames (1 byte left over after "
     "2 frames); nothing written"},
    {"input shorter than a frame", "zvrotate -s 8x2 -l i420 -a 90 in.yuv out.nv21",
     "zvrotate: in.yuv: 12 bytes are not a whole number of 24-byte frames (12 bytes left over "
     "after 0 frames)"},
    {"empty input", "zvrotate -s 4x2 -l i420 -a 90 empty.yuv out.nv21",
     "zvrotate: empty.yuv is empty: no frame to rotate"},
    {"empty piped input", "cat empty.yuv | zvrotate -s 4x2 -l i420 -a 90 - out.nv21",
     "zvrotate: stdin is empty: no frame to rotate"},
    {"missing input", "zvrotate -s 4x2 -l i420 -a 90 no-such.yuv out.nv21",
     "zvrotate: cannot open no-such.yuv: No such file or directory"},
    {"folder as input", "zvrotate -s 4x2 -l i420 -a 90 sub out.nv21",
     "zvrotate: cannot read sub: Is a directory"},
    {"output in a missing folder", "zvrotate -s 4x2 -l i420 -a 90 in.yuv no-such/out.nv21",
     "zvrotate: cannot write no-such/out.nv21: No such file or directory"},
    {"folder as output", "zvrotate -s 4x2 -l i420 -a 90 in.yuv sub",
     "zvrotate: cannot write sub: Is a directory"},
    {"link loop as output", "zvrotate -s 4x2 -l i420 -a 90 in.yuv loop",
     "zvrotate: cannot write loop: Too many levels of symbolic links", "ln -s loop loop"},
    {"preview in a missing folder",
     "zvrotate -s 4x2 -l i420 -a 90 --preview no-such/p.png in.yuv out.nv21",
     "zvrotate: cannot write no-such/p.png: No such file or directory"},
    {"full output device", "zvrotate -s 4x2 -l i420 -a 90 in.yuv - > full",
     "zvrotate: cannot write stdout: No space left on device", nullptr, "", "full"},
    {"full output device, frame larger than the stdio buffer, with a preview",
     "zvrotate -s 128x128 -l i420 -a 90 --preview p.png big.yuv full",
     "zvrotate: cannot write full: No space left on device", nullptr, "", "full"},
    {"output is the input", "zvrotate -s 4x2 -l i420 -a 90 in.yuv in.yuv",
     "zvrotate: in.yuv is the input file in.yuv: refusing to overwrite it"},
    {"output links to the input", "zvrotate -s 4x2 -l i420 -a 90 in.yuv link.yuv",
     "zvrotate: link.yuv is the input file in.yuv", "ln -s in.yuv link.yuv"},
    {"output is the input on stdin", "zvrotate -s 4x2 -l i420 -a 90 - in.yuv < in.yuv",
     "zvrotate: in.yuv is the input file stdin"},
    {"stdout is the input", "zvrotate -s 4x2 -l i420 -a 90 in.yuv - >> in.yuv",
     "zvrotate: stdout is the input file in.yuv"},
    {"preview is the input", "zvrotate -s 4x2 -l i420 -a 90 --preview in.png in.png out.nv21",
     "zvrotate: preview in.png is the input file in.png", "cp in.yuv in.png"},
    {"preview is the new output",
     "zvrotate -s 4x2 -l i420 -a 90 --preview new.png in.yuv ./new.png",
     "zvrotate: preview new.png is the output file ./new.png"},
    {"preview is the output", "zvrotate -s 4x2 -l i420 -a 90 --preview out.png in.yuv out.png",
     "zvrotate: preview out.png is the output file out.png", "cp out.nv21 out.png"},
    // The preview is a PNG, whatever the name: a suffix that says otherwise
    // is refused before anything is read (a name without one, a device or
    // a descriptor, is written as the PNG it is).
    // '-' is stdout only for INPUT and OUTPUT: a PNG there would mix with
    // the frames or surprise a pipe.
    {"preview to stdout", "zvrotate -s 4x2 -l i420 -a 90 --preview - in.yuv out.nv21",
     "zvrotate: --preview needs a file name ('-' is none here; for stdout: --preview "
     "/dev/stdout)\n"},
    {"empty preview name", "zvrotate -s 4x2 -l i420 -a 90 --preview '' in.yuv out.nv21",
     "zvrotate: --preview needs a file name\n"},
    {"preview not named as a PNG", "zvrotate -s 4x2 -l i420 -a 90 --preview p.jpg in.yuv out.nv21",
     "zvrotate: --preview 'p.jpg' does not end in .png"},
    {"preview named as a PNG's backup",
     "zvrotate -s 4x2 -l i420 -a 90 --preview d.png/p.png.bak no-such.yuv o",
     "zvrotate: --preview 'd.png/p.png.bak' does not end in .png"},
    {"preview links to the output", "zvrotate -s 4x2 -l i420 -a 90 --preview p.png in.yuv out.nv21",
     "zvrotate: preview p.png is the output file out.nv21", "ln -s out.nv21 p.png"},
    {"y4m interlaced", "zvrotate -a 90 interlaced.y4m out.nv21",
     "zvrotate: interlaced.y4m: interlaced Y4M input (It) is not supported",
     "printf 'YUV4MPEG2 W4 H2 F25:1 It C420jpeg\\nFRAME\\n123456789012' > interlaced.y4m"},
    {"y4m 4:2:2", "zvrotate -a 90 - out.nv21 < c422.y4m",
     "zvrotate: stdin: Y4M chroma format C422 is not supported (4:2:0 only",
     "printf 'YUV4MPEG2 W4 H2 F25:1 C422\\nFRAME\\n1234567890123456' > c422.y4m"},
    {"y4m 10 bits", "zvrotate -a 90 - out.nv21 < c420p10.y4m",
     "zvrotate: stdin: Y4M chroma format C420p10 is not supported",
     "printf 'YUV4MPEG2 W4 H2 C420p10\\n' > c420p10.y4m"},
    {"y4m without height", "zvrotate -a 90 no-h.y4m out.nv21",
     "zvrotate: no-h.y4m: Y4M header without W and H", "printf 'YUV4MPEG2 W4\\n' > no-h.y4m"},
    {"y4m header cut short", "zvrotate -a 90 cut.y4m out.nv21",
     "zvrotate: cut.y4m: Y4M header is cut short", "printf 'YUV4MPEG2 W4 H2' > cut.y4m"},
    {"y4m size disagrees", "zvrotate -s 4x4 -a 90 ok.y4m out.nv21",
     "zvrotate: --size 4x4 disagrees with the Y4M input's 4x2", "cp ok4x2.y4m ok.y4m"},
    {"y4m with another layout", "zvrotate -l nv12 -a 90 ok.y4m out.nv21",
     "zvrotate: a Y4M input is planar 4:2:0 (--layout i420)", "cp ok4x2.y4m ok.y4m"},
    {"y4m frame cut short", "zvrotate -a 90 ok.y4m out.nv21",
     "zvrotate: ok.y4m: frame 2 is cut short (3 of 12 bytes); nothing written",
     "cp ok4x2.y4m ok.y4m && printf 'FRAME\\n123' >> ok.y4m"},
    {"y4m frame without FRAME", "zvrotate -a 90 ok.y4m out.nv21",
     "zvrotate: ok.y4m: frame 2 does not start with FRAME; nothing written",
     "cp ok4x2.y4m ok.y4m && printf 'FRAMES\\n123456789012' >> ok.y4m"},
    {"y4m frame header cut short", "zvrotate -a 90 ok.y4m out.nv21",
     "zvrotate: ok.y4m: frame 2 has a cut-short frame header",
     "cp ok4x2.y4m ok.y4m && printf 'FRA' >> ok.y4m"},
    {"missing output", "zvrotate -s 4x2 -l i420 -a 90 in.yuv", "zvrotate: missing OUTPUT"},
    {"three operands", "zvrotate -s 4x2 -l i420 -a 90 in.yuv out.nv21 more",
     "zvrotate: too many operands: 'more'"},
    {"unknown option", "zvrotate -s 4x2 -l i420 -a 90 --fast in.yuv out.nv21",
     "zvrotate: unknown option --fast"},
    {"unknown short option", "zvrotate -s 4x2 -l i420 -a 90 -q in.yuv out.nv21",
     "zvrotate: unknown option -q"},
    {"ambiguous abbreviation", "zvrotate -s 4x2 -l i420 -a 90 --fr 1 in.yuv out.nv21",
     "zvrotate: option --fr is ambiguous: --frame-rate, --frame-bytes, --frames"},
    {"sample with an angle", "zvrotate -s 4x2 -a 90 --generate-sample out.nv21",
     "zvrotate: --generate-sample takes no angle"},
    {"sample with an output format", "zvrotate -s 4x2 -o nv12 --generate-sample s.yuv",
     "zvrotate: --generate-sample takes no angle, preview, output format"},
    {"sample with a frame rate", "zvrotate -s 4x2 -r 30 --generate-sample s.yuv",
     "zvrotate: --generate-sample takes no angle, preview, output format"},
    {"sample with skipped frames", "zvrotate -s 4x2 --skip 1 --generate-sample s.yuv",
     "zvrotate: --generate-sample takes no angle, preview, output format, frame choice"},
    {"sample with a frame count", "zvrotate -s 4x2 --frames 1 --generate-sample s.yuv",
     "zvrotate: --generate-sample takes no angle, preview, output format, frame choice"},
    {"sample with an operand", "zvrotate -s 4x2 --generate-sample s.yuv in.yuv",
     "zvrotate: --generate-sample takes no angle, preview, output format, frame choice, INPUT or "
     "OUTPUT"},
    {"sample without a size", "zvrotate --generate-sample s.yuv",
     "zvrotate: missing --size WxH (see --help)\n"},
    {"sample without a size, with an angle", "zvrotate -l nv12 -a 90 --generate-sample s.yuv",
     "zvrotate: missing --size WxH"},
    {"layout checked before the input is opened",
     "zvrotate -s 4x2 -l custom --y 0,0,4 --u 8,1,2 --v 10,1,2 -a 0 no-such.yuv o",
     "zvrotate: plane y (offset 0, pixel stride 0, row stride 4): strides must not be 0"},
    {"preview frame past --frames",
     "zvrotate -s 4x2 -l i420 -a 0 --frames 1 --preview p.png --preview-frame 1 two.yuv o",
     "zvrotate: --preview-frame 1: only 1 frame to write"},
    {"preview is the output device", "zvrotate -s 4x2 -l i420 -a 0 --preview null.png in.yuv null",
     "zvrotate: preview null.png is the output null", "ln -s null null.png", "", "null"},
    {"empty output name", "zvrotate -s 4x2 -l i420 -a 0 in.yuv ''",
     "zvrotate: cannot write '': the name is empty"},
    {"output in the root folder is the preview",
     "zvrotate -s 4x2 -l i420 -a 0 --preview /zvrotate-test.png in.yuv /zvrotate-test.png",
     "zvrotate: preview /zvrotate-test.png is the output file /zvrotate-test.png"},
    {"output the folder itself", "zvrotate -s 4x2 -l i420 -a 0 in.yuv sub/.",
     "zvrotate: cannot write sub/.: Is a directory"},
    {"output the folder above", "zvrotate -s 4x2 -l i420 -a 0 in.yuv sub/..",
     "zvrotate: cannot write sub/..: Is a directory"},
    {"output in a missing folder's dot", "zvrotate -s 4x2 -l i420 -a 0 in.yuv no-such/.",
     "zvrotate: cannot write no-such/.: No such file or directory"},
    {"output below a file", "zvrotate -s 4x2 -l i420 -a 0 empty.yuv in.yuv/out",
     "zvrotate: cannot write in.yuv/out: Not a directory"},
    // Known before the input is read, not when its rename fails at the end.
    {"output name too long",
     "cat bad.yuv | zvrotate -s 4x2 -l i420 -a 0 - " + std::string(NAME_MAX + 1, 'n'),
     "zvrotate: cannot write nnnn", nullptr, "File name too long"},
    {"y4m rate without a colon", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: malformed Y4M frame rate '25'",
     "printf 'YUV4MPEG2 W4 H2 F25\\nFRAME\\n123456789012' > in.y4m"},
    {"y4m aspect without a colon", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: malformed Y4M pixel aspect '1'",
     "printf 'YUV4MPEG2 W4 H2 A1\\nFRAME\\n123456789012' > in.y4m"},
    {"y4m rate of one letter", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: malformed Y4M frame rate ''",
     "printf 'YUV4MPEG2 W4 H2 F\\nFRAME\\n123456789012' > in.y4m"},
    {"y4m width of one letter", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: malformed Y4M frame width ''",
     "printf 'YUV4MPEG2 W H2 W4\\nFRAME\\n123456789012' > in.y4m"},
    {"y4m rate of zero frames", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: malformed Y4M frame rate '0:1'",
     "printf 'YUV4MPEG2 W4 H2 F0:1\\nFRAME\\n123456789012' > in.y4m"},
    {"y4m width 0", "zvrotate -a 90 in.y4m o", "zvrotate: in.y4m: malformed Y4M frame width '0'",
     "printf 'YUV4MPEG2 W0 H2\\nFRAME\\n' > in.y4m"},
    // Within the header's 32-bit fields, but a frame past 2^31 bytes: the
    // Y4M input's own limit, before any layout is formed.
    {"y4m frame past 32 bits", "zvrotate -a 90 huge.y4m o",
     "zvrotate: Y4M frame size 40000x40000 is too large (a frame must stay below 2^31 "
     "bytes)",
     "printf 'YUV4MPEG2 W40000 H40000\\nFRAME\\n123' > huge.y4m"},
    // The header's frame at the limit is taken (the file then holds too
    // little of it); one byte more is refused before anything is measured.
    {"y4m frame of exactly 2^31 - 1 bytes", "zvrotate -a 90 limit.y4m o",
     "zvrotate: limit.y4m: 9 bytes are not a whole number of 2147483653-byte frames (9 bytes "
     "left over after 0 frames)\n",
     "printf 'YUV4MPEG2 W1 H1073741823\\nFRAME\\n123' > limit.y4m"},
    {"y4m frame of 2^31 bytes", "zvrotate -a 90 limit.y4m o",
     "zvrotate: Y4M frame size 1x1073741824 is too large (a frame must stay below 2^31 bytes)\n",
     "printf 'YUV4MPEG2 W1 H1073741824\\nFRAME\\n123' > limit.y4m"},
    {"y4m width past 32 bits", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: Y4M frame size is too large",
     "printf 'YUV4MPEG2 W2147483648 H2\\nFRAME\\n' > in.y4m"},
    {"y4m 4:4:4", "zvrotate -a 90 in.y4m o",
     "zvrotate: in.y4m: Y4M chroma format C444 is not supported",
     "printf 'YUV4MPEG2 W4 H2 C444\\nFRAME\\n123456789012123456789012' > in.y4m"},
    {"y4m header alone", "zvrotate -a 90 in.y4m o", "zvrotate: in.y4m is empty: no frame to rotate",
     "printf 'YUV4MPEG2 W4 H2\\n' > in.y4m"},
    {"piped y4m header alone", "printf 'YUV4MPEG2 W4 H2\\n' | zvrotate -a 90 - o",
     "zvrotate: stdin is empty: no frame to rotate"},
    {"y4m frame header without its line end", "zvrotate -a 90 ok.y4m out.nv21",
     "zvrotate: ok.y4m: frame 2 has a cut-short frame header",
     "cp ok4x2.y4m ok.y4m && printf 'FRAME' >> ok.y4m"},
    // A few bytes claiming frames of 2 GB: measured, nothing allocated.
    {"y4m header larger than the file", "zvrotate -a 90 huge.y4m o",
     "zvrotate: huge.y4m: 9 bytes are not a whole number of 2139000006-byte frames (9 bytes left "
     "over after 0 frames)",
     "printf 'YUV4MPEG2 W46000 H31000\\nFRAME\\n123' > huge.y4m"},
    {"y4m header larger than the file, with CR LF", "zvrotate -a 90 huge.y4m o",
     "zvrotate: huge.y4m: 10 bytes are not a whole number of 2139000006-byte frames",
     "printf 'YUV4MPEG2 W46000 H31000\\r\\nFRAME\\r\\n123' > huge.y4m"},
    // Three frames and parameterless frame headers: the count is known at once.
    {"preview frame past a y4m file and --skip",
     "zvrotate -a 90 --skip 1 --preview p.png --preview-frame 2 three.y4m o",
     "zvrotate: --preview-frame 2: only 2 frames to write",
     "cat ok4x2.y4m > three.y4m && printf 'FRAME\\n123456789012FRAME\\n123456789012' >> three.y4m"},
#if !defined(__SANITIZE_ADDRESS__) && !defined(ZV_CROSS_BUILD)
    // Under a limit on address space (which the sanitizer's shadow and the
    // emulator need for themselves) a frame larger than the limit.
    {"frame past the address space limit",
     "ulimit -v 300000 && printf x | zvrotate -s 16000x16000 -l i420 -a 0 - out.nv21",
     "zvrotate: out of memory"},
#endif
};

// Holds no state of its own: the folder is a local of the test body, so no case sees files left by
// another and the cases can run in any order or alone.
class ZvrotateBadInput : public ::testing::TestWithParam<BadCase> {};

// The steps depend on their order: the common files, then the device, then the case's setup, then
// the record of the folder, and only then the command. Anything made after the record would be
// taken for a change by zvrotate. The checks after the run use EXPECT, so a failing case shows all
// its differences at once, while the preparation uses ASSERT, since a run in a half-prepared
// folder proves nothing.
TEST_P(ZvrotateBadInput, OneLineStatusTwoAndNothingChanged) {
  const BadCase &c = GetParam();
  // The commands name their files without a folder, so each of these names has to exist here under
  // exactly the spelling used in the table. Renaming one would turn many cases into "cannot open"
  // refusals.
  ScratchDir dir;
  // 8 bytes of luma and 2 for each chroma plane, the same 12 bytes that the custom layouts
  // describe with planes at 0, 8 and 10. The file is valid for -s 4x2, so a refusal comes from the
  // fault in the command. Read as 8x2 it is half of a 24-byte frame, hence "12 bytes left over
  // after 0 frames".
  dir.Write("in.yuv", std::vector<uint8_t>(12, 0x80));  // one 4x2 frame
  // Two frames, so that a preview of frame 1 exists in the file and it is --frames 1 that rules it
  // out. With in.yuv the same refusal would come from the length of the file.
  dir.Write("two.yuv", std::vector<uint8_t>(24, 0x80));
  // Two whole frames and one byte: 25 = 2 * 12 + 1. Given by name, its length can be checked
  // before any frame is read. Through a pipe the odd byte shows up only after two good frames, and
  // even then the old output must stay and no preview may appear.
  dir.Write("bad.yuv", std::vector<uint8_t>(25, 0x80));
  // 24576 bytes, one 128x128 frame. Against the full device it stands beside the 12-byte case: a
  // small frame can sit in a stdio buffer until it is flushed, while a large one can meet the
  // error during the write itself.
  dir.Write("big.yuv", std::vector<uint8_t>(128 * 128 * 3 / 2, 0x80));
  // Zero bytes are a whole number of frames, namely none, so a test for a remainder would let this
  // file through; it has a message of its own. It is also the input of the "output below a file"
  // case, which expects the complaint about the output, not the one about the empty input.
  dir.Write("empty.yuv", {});
  // An output that already exists, with three bytes that are no rotated frame, so truncating or
  // replacing it shows in the contents. Cases that write to o or to p.png cover the other half,
  // where a file that did not exist would show in the names.
  dir.Write("out.nv21", {'o', 'l', 'd'});
  // A good stream of one frame, which setups copy and extend. With a broken header or a short
  // frame appended, the fault lies in frame 2, as messages count frames from 1. three.y4m adds two
  // good frames: --skip 1 leaves two, and as --preview-frame counts from 0, 2 is the first number
  // past them.
  dir.Write("ok4x2.y4m", Bytes("YUV4MPEG2 W4 H2 F25:1\nFRAME\n123456789012"));
  // Called with the full path because system() runs in the test's own working directory, not in
  // the scratch folder. The folder stands in for an input or output that is a directory, and for
  // the paths sub/. and sub/.. as well.
  ASSERT_EQ(system(("mkdir '" + dir.File("sub") + "'").c_str()), 0);
  // The null test comes first, so a case without a device never asks for one and cannot be skipped
  // here.
  if (c.device != nullptr && !dir.MakeDevice(c.device)) {
    // Making a device node commonly needs rights that an ordinary user or a container lacks. That
    // says nothing about zvrotate, so the case is skipped and not failed; GTEST_SKIP returns from
    // the test at once, before the command is run.
    GTEST_SKIP() << "no device node can be made in " << dir.path();
  }
  // Has to stay after the common files, which setups copy, link to and append to, and before the
  // record below. "cp ok4x2.y4m ok.y4m", for one, needs its source to be there already.
  if (c.setup != nullptr) {
    // A setup that failed could leave its file out, and zvrotate would then refuse the command for
    // a different reason than the one under test. The command is printed to show which step broke.
    ASSERT_EQ(dir.Run(c.setup).status, 0) << c.setup;
  }
  // The set keeps the names sorted, so the later comparison does not depend on the order in which
  // the folder is listed.
  const std::set<std::string> before = dir.Names();
  // Names alone would miss a file overwritten in place: out.nv21 would still be there under its
  // name with other bytes in it.
  const auto contents = dir.Contents();

  // The shell applies the redirections in the command itself, so in "- > full" the frames go to
  // the device and r.out holds only what was not redirected.
  const RunResult r = dir.Run(c.command);
  // The exact number matters, not just a failure: a shell that cannot find the program gives 127,
  // and a program ended by a signal gives more than 128, so neither passes for a refusal.
  EXPECT_EQ(r.status, 2);
  // The whole text of stderr is printed on a mismatch, since npos alone would not tell what was
  // said instead.
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.alsoSays), std::string::npos) << r.err;
  // 10 is the length of "zvrotate: ". The prefix shows that the line comes from the tool and not
  // from the shell or from cat in front of it. This check is also the one that fails on an empty
  // stderr: there find returns npos and size() - 1 wraps round to the same value, so the next
  // comparison holds.
  EXPECT_EQ(r.err.compare(0, 10, "zvrotate: "), 0) << r.err;
  // The first newline has to be the last character, which demands one line and its line end in a
  // single comparison. For "a\nb\n" the first is at 1 and the last character at 3, so a second
  // line fails.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
  // Matters most for the cases that put a bad value before --help or --version: a scan that acted
  // on those options as soon as it met them would print their text here.
  EXPECT_EQ(r.out, "");
  // Equality works both ways: no output, preview or temporary file may be left behind, and no file
  // that was there may be gone. This holds for faults found late too, such as a cut-short second
  // frame or a full device.
  EXPECT_EQ(dir.Names(), before);
  // Covers the cases where the output or the preview is the input under another name. With "- >>
  // in.yuv" the shell opens the file for appending without changing it, so in.yuv stays at 12
  // bytes unless zvrotate writes a frame, which would make it 24.
  EXPECT_EQ(dir.Contents(), contents);
}

// Each row becomes a test of its own, which can be run alone by its name, as in
// Cases/ZvrotateBadInput.OneLineStatusTwoAndNothingChanged/unknown_layout. A new row in the table
// needs no change here.
INSTANTIATE_TEST_SUITE_P(Cases, ZvrotateBadInput, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase> &info) {
                           std::string name;
                           // gtest takes only letters, digits and underscores in a parameter's
                           // name. Each other character gives one '_' and runs are not merged, so
                           // "angle -90" becomes angle__90 and "y4m 4:2:2" becomes y4m_4_2_2. The
                           // cast is needed because isalnum is undefined for negative values,
                           // which a plain char can hold.
                           for (const char *p = info.param.what; *p; ++p)
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

}  // namespace
