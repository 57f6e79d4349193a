// Level avx2: built with -mavx2 (this file only); runs where the processor
// reports AVX2. Its kernels are in kernels_256.h, where a level above it can
// fall back to them.
#include "frame_rotation/dispatch.h"
#include "frame_rotation/fast_paths.h"
#include "frame_rotation/x86/kernels_256.h"

namespace zv {
namespace rot {

const Table kTableAvx2 = MakeTable<Avx2>(Level::kAvx2);

}  // namespace rot
}  // namespace zv
