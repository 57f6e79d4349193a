// Logging state shared inside the library but not exported.
#ifndef ZV_SRC_ZVLOG_LIFECYCLE_H
#define ZV_SRC_ZVLOG_LIFECYCLE_H

#include <pthread.h>

namespace zv {

// The recorder mutex of playback pacing. Its life follows zvLogInit and
// zvLogDeInit, which is why it is defined beside them.
extern pthread_mutex_t recorder_mutex;

}  // namespace zv

#endif  // ZV_SRC_ZVLOG_LIFECYCLE_H
