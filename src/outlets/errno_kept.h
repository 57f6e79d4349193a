// The library's outputs leave errno as they found it, as liblog's own print
// does: a caller that traces between a failing call and its errno check
// still sees that call's errno.
#ifndef ZV_SRC_OUTLETS_ERRNO_KEPT_H
#define ZV_SRC_OUTLETS_ERRNO_KEPT_H

#include <errno.h>

namespace zv {

// Puts errno back, at the end of its scope, to what it was at the start.
class ErrnoKept {
 public:
  ErrnoKept() : saved_(errno) {}
  ~ErrnoKept() { errno = saved_; }
  ErrnoKept(const ErrnoKept &) = delete;
  ErrnoKept &operator=(const ErrnoKept &) = delete;

 private:
  int saved_;
};

}  // namespace zv

#endif  // ZV_SRC_OUTLETS_ERRNO_KEPT_H
