// Level sse2: the x86-64 baseline, the 128-bit kernels.
#include "frame_rotation/dispatch.h"
#include "frame_rotation/fast_paths.h"
#include "frame_rotation/x86/kernels_128.h"

namespace zv {
namespace rot {

const Table kTableSse2 = MakeTable<Vec128>(Level::kSse2);

}  // namespace rot
}  // namespace zv
