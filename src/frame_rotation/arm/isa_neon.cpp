// Level neon: part of every AArch64 processor; its own kernels, written for
// AArch64's 32 vector registers (kernels_neon.h).
#include "frame_rotation/arm/kernels_neon.h"
#include "frame_rotation/dispatch.h"
#include "frame_rotation/fast_paths.h"

namespace zv {
namespace rot {

const Table kTableNeon = MakeTable<Neon>(Level::kNeon);

}  // namespace rot
}  // namespace zv
