// A processor family without kernels of its own reads no features.
#include "frame_rotation/dispatch.h"

namespace zv {
namespace rot {

uint32_t ProcessorFeatures() { return 0; }

}  // namespace rot
}  // namespace zv
