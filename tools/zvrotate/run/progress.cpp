/*
 * Rewrites one terminal line in place by starting it with a carriage return, and limits how often
 * that happens by the time since the last print. Print marks the line as open in gLineOpen, which
 * the process shares, so that EndProgressLine can finish it without a Progress object at hand.
 */
#include "zvrotate/run/progress.h"

#include <time.h>
#include <unistd.h>

namespace zvrotate {
namespace {

constexpr double kFirstAfterSeconds = 0.5;
constexpr double kEverySeconds = 0.2;

// A progress line printed on stderr and not yet ended.
bool gLineOpen = false;

}  // namespace

double Progress::SteadySeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

Progress::Progress() : Progress(isatty(STDERR_FILENO) == 1, SteadySeconds, stderr) {}

Progress::Progress(bool terminal, Clock clock, FILE *out)
    : terminal_(terminal), clock_(clock), out_(out), start_(clock()) {}

void Progress::Update(int64_t framesDone) {
  if (!terminal_) return;
  const double t = clock_() - start_;
  if (t < kFirstAfterSeconds || t - lastPrint_ < kEverySeconds) return;
  lastPrint_ = t;
  Print(framesDone);
}

void Progress::Finish(int64_t framesDone) {
  const double t = clock_() - start_;
  if (!terminal_) {
    fprintf(out_, "zvrotate: %lld %s written in %.3f s\n", static_cast<long long>(framesDone),
            framesDone == 1 ? "frame" : "frames", t);
    return;
  }
  // A line already shown must still be ended, however the times compare; only a short run that
  // printed nothing stays silent.
  if (!shown_ && t < kFirstAfterSeconds) return;
  Print(framesDone);
  fputc('\n', out_);
  if (out_ == stderr) gLineOpen = false;
}

void EndProgressLine() {
  if (!gLineOpen) return;
  fputc('\n', stderr);
  gLineOpen = false;
}

void Progress::Print(int64_t framesDone) {
  const long long done = framesDone;
  // Drops the total once it is exceeded, and avoids dividing by an unknown total of 0. Frame 50 of
  // 200 shows 25%.
  if (total_ > 0 && framesDone <= total_) {
    fprintf(out_, "\rzvrotate: frame %lld of %lld (%lld%%)", done, static_cast<long long>(total_),
            done * 100 / total_);
  } else {
    fprintf(out_, "\rzvrotate: frame %lld", done);
  }
  fflush(out_);
  shown_ = true;
  if (out_ == stderr) gLineOpen = true;
}

}  // namespace zvrotate
