// Level ssse3: built with -mssse3 (this file only); runs where the
// processor reports SSSE3.
#if defined(__x86_64__)
#include "frame_rotation/dispatch.h"
#include "frame_rotation/fast_paths.h"
#include "frame_rotation/kernels_128.h"

namespace zv {
namespace rot {
namespace {

struct Ssse3 : Vec128 {};

}  // namespace

const Table kTableSsse3 = MakeTable<Ssse3>(Level::kSsse3);

}  // namespace rot
}  // namespace zv
#endif
