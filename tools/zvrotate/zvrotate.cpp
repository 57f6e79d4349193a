// zvrotate: rotates raw YUV 4:2:0 frames or a Y4M stream into NV21, or
// another of its output formats, with libzvutils.
//
// Exit status: 0 done; 2 bad arguments or input, unreadable input or
// unwritable output, with one line on stderr; a file output is then left as
// it was. A cleanup signal ends the run with that signal's status.
#include <stdlib.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "common/rotation_levels.h"
#include "zvrotate/output/cleanup_signals.h"
#include "zvrotate/output/output_file.h"
#include "zvrotate/run/conversion.h"
#include "zvrotate/run/options.h"
#include "zvrotate/run/progress.h"
#include "zvrotate/run/sample_frame.h"
#include "zvrotate/run/tool_error.h"

namespace {

using namespace zvrotate;

int WriteSample(const Options &o) {
  const std::vector<uint8_t> frame = MakeSampleFrame(o.layout);
  OutputFile out(o.sampleOut);
  out.Open();
  out.Write(frame.data(), frame.size());
  out.Close();
  OutputFile::CommitTogether({&out});
  return 0;
}

int Run(int argc, char **argv) {
  Options o = ParseOptions(argc, argv);
  if (o.help || o.version) {
    return zvtool::Answer(kTool, o.help ? zvtool::Ending::kHelp : zvtool::Ending::kVersion,
                          Usage());
  }
  InstallCleanupHandlers();
  if (!o.sampleOut.empty()) return WriteSample(o);
  // The library ignores a cap that names no level: say so, since the user
  // who set it meant to choose the kernels.
  const std::string isa = zvtool::IsaWarning(getenv("ZVUTILS_ISA"));
  if (!isa.empty()) zvtool::Warn(kTool, isa);
  Conversion conversion(&o);
  conversion.WriteStreamHeader();
  conversion.ConvertFrames();
  conversion.Commit();
  return 0;
}

// The one line of a failed run, on a line of its own.
void Report(const std::string &line) {
  EndProgressLine();
  zvtool::Fail(kTool, line);
}

}  // namespace

int main(int argc, char **argv) {
  try {
    return Run(argc, argv);
  } catch (const ToolError &e) {
    Report(e.what());
  } catch (const std::bad_alloc &) {
    Report("out of memory");
  } catch (const std::exception &e) {
    Report(std::string("internal error: ") + e.what());
  } catch (...) {
    Report("internal error");
  }
  return zvtool::kExitFailure;
}
