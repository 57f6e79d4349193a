// Level ssse3: built with -mssse3 (this file only); runs where the
// processor reports SSSE3. The 128-bit kernels with pshufb for the pair
// swap and the byte and pair reversals.
#include "frame_rotation/dispatch.h"
#include "frame_rotation/fast_paths.h"
#include "frame_rotation/x86/kernels_128.h"
#include "frame_rotation/x86/order_ssse3.h"

namespace zv {
namespace rot {
namespace {

using Ssse3 = Vec128With<Ssse3Order>;

}  // namespace

const Table kTableSsse3 = MakeTable<Ssse3>(Level::kSsse3);

}  // namespace rot
}  // namespace zv
