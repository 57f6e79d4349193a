/*
 * Times a run on the monotonic clock and reports its frame count on stderr. Update() and Finish()
 * share Print(), which redraws one line in place, while a file-wide flag lets EndProgressLine()
 * close that line without a Progress object at hand.
 */
#include "zvrotate/progress.h"

#include <stdio.h>
#include <unistd.h>

namespace zvrotate {
namespace {

constexpr double kFirstAfterSeconds = 0.5;
constexpr double kEverySeconds = 0.2;

// A progress line printed and not yet ended.
bool gLineOpen = false;

double SecondsSince(const timespec &start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond difference may be negative: from 1.9 s to 2.1 s it is 1 - 0.8 = 0.2.
  return static_cast<double>(now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) * 1e-9;
}

}  // namespace

Progress::Progress(int64_t totalFrames)
    : enabled_(isatty(STDERR_FILENO) == 1), total_(totalFrames) {
  clock_gettime(CLOCK_MONOTONIC, &start_);
}

void Progress::Update(int64_t framesDone) {
  if (!enabled_) return;
  const double t = SecondsSince(start_);
  if (t < kFirstAfterSeconds || t - lastPrint_ < kEverySeconds) return;
  lastPrint_ = t;
  Print(framesDone);
}

void Progress::Finish(int64_t framesDone) {
  if (!enabled_) {
    fprintf(stderr, "zvrotate: %lld %s written in %.3f s\n", static_cast<long long>(framesDone),
            framesDone == 1 ? "frame" : "frames", SecondsSince(start_));
    return;
  }
  // A run too short for Update() to print leaves nothing on the terminal.
  if (!shown_) return;
  Print(framesDone);
  EndProgressLine();
}

void EndProgressLine() {
  if (!gLineOpen) return;
  fputc('\n', stderr);
  gLineOpen = false;
}

void Progress::Print(int64_t framesDone) {
  const long long done = framesDone;
  // An unknown total, or a count that has passed it, gets the form without a percentage, which
  // also avoids dividing by zero.
  if (total_ > 0 && framesDone <= total_) {
    fprintf(stderr, "\rzvrotate: frame %lld of %lld (%lld%%)", done, static_cast<long long>(total_),
            done * 100 / total_);
  } else {
    fprintf(stderr, "\rzvrotate: frame %lld", done);
  }
  fflush(stderr);
  shown_ = true;
  gLineOpen = true;
}

}  // namespace zvrotate
