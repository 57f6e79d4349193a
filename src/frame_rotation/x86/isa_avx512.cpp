// Level avx512: built with -mavx2 -mavx512f -mavx512bw (this file only);
// runs where the processor reports AVX-512 F and BW and the operating system
// saves the 512-bit state. Its transposes are in kernels_512.h, the rest
// from avx2's.
#include "frame_rotation/dispatch.h"
#include "frame_rotation/fast_paths.h"
#include "frame_rotation/x86/kernels_512.h"

namespace zv {
namespace rot {

const Table kTableAvx512 = MakeTable<Avx512>(Level::kAvx512);

}  // namespace rot
}  // namespace zv
