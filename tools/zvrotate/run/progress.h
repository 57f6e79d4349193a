// A progress line on stderr for inputs that take a while, shown only when
// stderr is a terminal; elsewhere (a pipe, a log file) one summary line at
// the end instead.
#ifndef ZV_TOOLS_ZVROTATE_RUN_PROGRESS_H
#define ZV_TOOLS_ZVROTATE_RUN_PROGRESS_H

#include <stdint.h>
#include <stdio.h>

namespace zvrotate {

class Progress {
 public:
  // Seconds on a clock that only moves forward.
  using Clock = double (*)();
  static double SteadySeconds();

  // The run's clock starts here; the line goes to stderr, if a terminal.
  Progress();
  // The same, on a clock and a stream of the caller's choice.
  Progress(bool terminal, Clock clock, FILE *out);

  // 0: the count is not known in advance (a pipe); until then, unknown.
  void SetTotal(int64_t totalFrames) { total_ = totalFrames; }
  // Called after every frame; prints at most a few times a second, and only
  // once the run has lasted half a second.
  void Update(int64_t framesDone);
  // At the end, the commit included: a run that has lasted half a second
  // shows its last line and ends it; off a terminal, prints the summary.
  void Finish(int64_t framesDone);

 private:
  void Print(int64_t framesDone);

  bool terminal_;
  Clock clock_;
  FILE *out_;
  double start_;
  bool shown_ = false;
  int64_t total_ = 0;
  double lastPrint_ = 0;
};

// Ends a progress line left open on the terminal, so that a message after
// it starts on a line of its own.
void EndProgressLine();

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_RUN_PROGRESS_H
