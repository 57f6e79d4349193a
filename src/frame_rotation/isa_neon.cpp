// Level neon: part of every AArch64 processor.
#if defined(__aarch64__)
#include "frame_rotation/dispatch.h"
#include "frame_rotation/fast_paths.h"
#include "frame_rotation/kernels_128.h"

namespace zv {
namespace rot {

const Table kTableNeon = MakeTable<Vec128>(Level::kNeon);

}  // namespace rot
}  // namespace zv
#endif
