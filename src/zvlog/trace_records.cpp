#include "trace_records.h"

namespace zv {
namespace {

constexpr uint16_t kSubsystemId = 51;
constexpr uint32_t kMaskTrace = 4;
constexpr uint32_t kMaskReport = 8;
constexpr const char kFile[] = "src/zvlog/trace_records.cpp";

}  // namespace

// The diagnostic format is the Android text in double quotes behind the
// process and thread id, so one literal feeds both. The records live in this
// one table rather than at their call sites, so `line` and `file` name the
// record's place here: still one record per sending statement, and stable
// across edits of the callers.
#define ZV_TRACE_RECORD(name, mask, text)                                                         \
  const TraceRecord name = {{__LINE__, kSubsystemId, mask, "[REVIZE] %d %d \"" text "\"", kFile}, \
                            text}

ZV_TRACE_RECORD(kTraceInitReport, kMaskReport, "enableImsADB %d, log_priority value %d");
ZV_TRACE_RECORD(kTraceUvPlanar, kMaskTrace,
                "H263 RoatateUVPlane:NV21 : input data was I420/YV12 or similar");
ZV_TRACE_RECORD(kTraceUvAlreadyNv21, kMaskTrace,
                "H263 RoatateUVPlane: NV21 cb/cr planes happened to be laid out in same");
ZV_TRACE_RECORD(kTraceUvGeneric, kMaskTrace,
                "H263 RoatateUVPlane:NV21 : Generic data copying into NV21");
ZV_TRACE_RECORD(kTraceUv180, kMaskTrace, "RotateUVPlaneBy180Degrees width %d, height %d");
ZV_TRACE_RECORD(kTraceMountAngle, kMaskTrace, "H263 RotateYUVPlanesByMountAngle: %d");
ZV_TRACE_RECORD(kTraceSemWaitFailed, kMaskTrace, "[RIVUDORazo]sem_timedwait_videoplay %d");
ZV_TRACE_RECORD(kTraceRecorderWait, kMaskTrace, "waiting for timedlock %lu ms");
ZV_TRACE_RECORD(kTraceQualityFigure, kMaskTrace, "[RIVUDORazo]Qdn %d Tqd %d");

#undef ZV_TRACE_RECORD

}  // namespace zv
