// Level c: the reference twins themselves, on every processor.
#include "frame_rotation/dispatch.h"
#include "frame_rotation/rotate_ref.h"

namespace zv {
namespace rot {

const Table kTableC = {Level::kC,
                       {ref::RotateY0, ref::RotateY90, ref::RotateY180, ref::RotateY270},
                       ref::RotateY0Rows,
                       {ref::RotateUV0, ref::RotateUV90, ref::RotateUV180, ref::RotateUV270}};

}  // namespace rot
}  // namespace zv
