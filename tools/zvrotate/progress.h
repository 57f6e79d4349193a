// A progress line on stderr for inputs that take a while, shown only when
// stderr is a terminal; elsewhere (a pipe, a log file) one summary line at
// the end instead.
#ifndef ZV_TOOLS_ZVROTATE_PROGRESS_H
#define ZV_TOOLS_ZVROTATE_PROGRESS_H

#include <stdint.h>
#include <time.h>

namespace zvrotate {

class Progress {
 public:
  // totalFrames 0: the count is not known in advance (a pipe).
  explicit Progress(int64_t totalFrames);
  // Called after every frame; prints at most a few times a second, and only
  // once the run has lasted half a second.
  void Update(int64_t framesDone);
  // Ends the line if one was shown; off a terminal, prints the summary.
  void Finish(int64_t framesDone);

 private:
  void Print(int64_t framesDone);

  bool enabled_;
  bool shown_ = false;
  int64_t total_;
  timespec start_;
  double lastPrint_ = 0;
};

// Ends a progress line left open on the terminal, so that a message after
// it starts on a line of its own.
void EndProgressLine();

}  // namespace zvrotate

#endif  // ZV_TOOLS_ZVROTATE_PROGRESS_H
