// What --follow adds to a run: an end by SIGINT or SIGTERM, a file looked
// at again at each wake-up, and an end when the output's reader has gone.
#ifndef ZV_TOOLS_ZVCTLLOG_FOLLOW_H
#define ZV_TOOLS_ZVCTLLOG_FOLLOW_H

#include <string>

#include "zvctllog/control_log_reader.h"

namespace zvctllog {

// How often a followed regular file is looked at again once read to its end.
constexpr int kFollowPollMs = 100;

// SIGINT and SIGTERM set the flag that StopFlag() points to, and interrupt
// a wait, a read or a write instead of ending the process; from then on a
// write the output does not take is interrupted within 20 ms, so that the
// run ends soon whatever its output does.
void StopOnSignals();
const volatile int *StopFlag();
// Ends the 20 ms ticks once the last write is done, so that nothing
// interrupts what runs at exit (a sanitizer's leak check waits on calls
// that a signal storm would keep interrupting).
void EndStopTick();

// A followed file that no longer holds what was read of it (a log rotation
// that copies and truncates, perhaps already written again) is reported,
// and read again from its start. A partial record held is dropped, as the
// rest of its bytes went with the cut. False, with errno, when the file
// cannot be looked at or rewound.
bool RewindIfChanged(const std::string &name, RecordReader *reader);
// The same for a change that the reader has already seen.
bool ReportChangeAndRewind(const std::string &name, RecordReader *reader);

// Ends as the next write would: by SIGPIPE, or with SIGPIPE ignored by its
// error; the exit status then.
int EndForGoneOutput();

}  // namespace zvctllog

#endif  // ZV_TOOLS_ZVCTLLOG_FOLLOW_H
