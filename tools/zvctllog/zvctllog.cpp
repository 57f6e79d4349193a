// zvctllog: prints the records of a control-log file, once or as it grows.
//
// Exit status: 0 every byte was a whole record (or --follow was ended by
// SIGINT or SIGTERM); 1 the records were printed but the input ends in a
// partial record (reported on stderr with its size); 2 usage error,
// unreadable input or unwritable output. An output whose reader has gone
// ends the program by SIGPIPE, as it ends cat or tail.
#include "zvctllog/follow.h"
#include "zvctllog/options.h"
#include "zvctllog/run.h"

int main(int argc, char **argv) {
  zvctllog::Options options;
  int status = zvctllog::ParseOptions(argc, argv, &options);
  if (status >= 0) return status;
  zvctllog::Input input;
  status = zvctllog::OpenInput(options, &input);
  if (status >= 0) return status;
  if (options.follow) zvctllog::StopOnSignals();
  return zvctllog::PrintRecords(options, input);
}
