// The library's nine diagnostic records that quote an Android-log text: the
// initialisation report and the eight gated traces.
#ifndef ZV_SRC_ZVLOG_TRACE_RECORDS_H
#define ZV_SRC_ZVLOG_TRACE_RECORDS_H

#include "trace.h"

namespace zv {

// Initialisation report (mask 8); sent with msg_sprintf, not gated.
extern const TraceRecord kTraceInitReport;

// Frame rotation, chroma layout tests and the half turn.
extern const TraceRecord kTraceUvPlanar;       // no value
extern const TraceRecord kTraceUvAlreadyNv21;  // no value
extern const TraceRecord kTraceUvGeneric;      // no value
extern const TraceRecord kTraceUv180;          // width, height
// Frame rotation driver.
extern const TraceRecord kTraceMountAngle;  // mountAngle
// Playback pacing.
extern const TraceRecord kTraceSemWaitFailed;  // wait result
extern const TraceRecord kTraceRecorderWait;   // timeoutMs (64-bit)
// Quality decider.
extern const TraceRecord kTraceQualityFigure;  // m_Qdn, m_Tqd

}  // namespace zv

#endif  // ZV_SRC_ZVLOG_TRACE_RECORDS_H
