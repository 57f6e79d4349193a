/*
 * zvutils: utilities for the video-telephony side of an IMS calling stack.
 *
 * One public header, C linkage throughout; it compiles as C11 and as C++.
 * The library starts no thread and allocates no heap memory: texts are built
 * in fixed stack buffers, frames are read from and written to the caller's
 * buffers.
 *
 * Sections, in reading order:
 *   1. Exported state
 *   2. Logging lifecycle            zvLogInit, zvLogDeInit
 *   3. Diagnostic channel           zvLogDiag*, zvLogPacket*
 *   4. Routing and event lines      zvLogPrint, zvLogEvent*
 *   5. Control log                  zvControlLogging
 *   6. Call identifiers             Dplatoi64, zvLogEquipCallId
 *   7. Frame rotation               RotateYPlane*, RotateUVPlane*, RotateYUVPlanesByMountAngle
 *   8. Pacing and synchronisation   sem_*_videoplay, *mutex*, clock, skipFrame, image-send status
 *   9. Quality decision             videoPlaybackDecider
 */
#ifndef ZVUTILS_H
#define ZVUTILS_H

/*
 * The library's version. These lines are its one source: the build reads
 * them for the CMake project, the CMake package and zvutils.pc.
 */
#define ZVUTILS_VERSION_MAJOR 0
#define ZVUTILS_VERSION_MINOR 1
#define ZVUTILS_VERSION_PATCH 0
#define ZVUTILS_VERSION_STRING "0.1.0"

#include <pthread.h>
#include <semaphore.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#if defined(__GNUC__)
#define ZV_API __attribute__((visibility("default")))
#define ZV_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define ZV_API
#define ZV_PRINTF(fmt_index, first_arg)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ==== 1. Exported state ==================================================
 * Every variable is zero when the library is loaded. The stack's other
 * libraries may read and write them directly; none is guarded by a lock
 * unless stated. */

/* Log-priority mask: a library trace of priority bit B is emitted only while
 * the bit of value B is set. Low 16 bits of zvLogInit's argument. */
ZV_API extern uint16_t logPriorityValue;
/* Android-log mirror switch: non-zero mirrors traces and routed lines to the
 * Android log. 0 or 1 after zvLogInit. */
ZV_API extern uint16_t adbLogPropertyValue;
/* Non-zero while traces are sent to the diagnostic service. Written by
 * zvLogInit and zvLogDeInit under log_write_mutex. */
ZV_API extern uint8_t bInit_Success;
/* Serialises the diagnostic sends of traces, registration, and the building
 * and routing of event lines. Statically initialised, so it may be locked
 * before zvLogInit. Always the innermost lock: a caller holding it must not
 * call a function that traces or builds an event line. */
ZV_API extern pthread_mutex_t log_write_mutex;
/* Part of the interface only; the library neither reads nor writes it. */
ZV_API extern char enableFileLogging[92];
/* Control-log stream, owned by the calling library. Only the caller sets,
 * flushes, closes and clears it: it opens a stream and stores it here, and
 * later sets this back to NULL before it closes the stream. The library only
 * reads it (zvControlLogging) and never opens, flushes or closes a stream.
 * zvControlLogging reads the variable once when called and writes to that
 * stream afterwards, so storing NULL does not stop a call already in
 * progress: the caller must neither clear this nor close its stream while a
 * zvControlLogging call may be in progress on any thread (for example, it
 * stops or joins the threads that log first, or serialises them with its own
 * lock). Replacing one open stream by another is safe only under the same
 * condition for the old stream. */
ZV_API extern FILE *fpControlLogs;
/* Frame semaphore; usable between sem_init_videoplay and sem_destroy_videoplay. */
ZV_API extern sem_t vt_playframe;
/* Image-send status word; the library attaches no meaning to its values. */
ZV_API extern int32_t imagesSendState;
/* Quality decider: accumulated degradation figure, threshold, and
 * propagation factor. zvLogInit loads m_Tqd and m_Alpha from system
 * properties and sets m_Qdn to 0. */
ZV_API extern uint32_t m_Qdn;
ZV_API extern uint32_t m_Tqd;
ZV_API extern float m_Alpha;

/* ==== 2. Logging lifecycle ================================================
 * zvLogInit reads three system properties ("persist.vendor.ims.vt.enableadb",
 * default "0"; "persist.vendor.ims.quality_threshold", default "50";
 * "persist.vendor.ims.quality_prop_factor", default "0.1"), sets m_Qdn to 0,
 * registers with the diagnostic service, stores the low 16 bits of
 * logPriority in logPriorityValue and writes the initialisation report
 * "enableImsADB %d, log_priority value %d" under the tag "REVIZE".
 * Call it once, while no other thread uses the library, before anything else;
 * call zvLogDeInit once at the end, likewise alone.
 *
 * Choice: a repeated zvLogInit never re-initialises a live mutex. The two
 * mutexes are initialised only after zvLogDeInit has destroyed them, so a
 * second zvLogInit cannot corrupt a mutex another thread holds. */
ZV_API void zvLogInit(int32_t logPriority);
ZV_API void zvLogDeInit(void);

/* ==== 3. Diagnostic channel ===============================================
 * Registration with the diagnostic service. Every send is dropped silently
 * while the process is not registered. None of these functions takes a lock;
 * zvLogDiagInit and zvLogDiagDeInit must be serialised by the caller (zvLogInit
 * and zvLogDeInit hold log_write_mutex around them).
 *
 * zvLogDiagInit returns the registration flag after the call (0: not
 * registered; a later call tries again). zvLogDiagDeInit always returns 0. */
ZV_API uint8_t zvLogDiagInit(void);
ZV_API uint8_t zvLogDiagDeInit(void);
/* Send a finished text; it is never used as a format. NULL counts as "". */
ZV_API void zvLogDiagPrint(const char *text);
ZV_API void zvLogDiagErrorPrint(const char *text);
/* Send a log packet: the service's 12-byte header, then `length` payload bytes
 * copied from `data`.
 * Choices: a length of 0 reads nothing from `data`; a length whose sum with 12
 * does not fit in 32 bits is dropped (nothing allocated, nothing copied). */
ZV_API void zvLogPacketSend(uint32_t code, const void *data, uint32_t length);
/* As zvLogPacketSend(code, data, length); `unused` is never read. */
ZV_API void zvLogPacket(const void *unused, uint32_t code, const void *data, uint32_t length);

/* ==== 4. Routing and event lines ==========================================
 * Library priorities 0, 1, 2, 4, 8, 16, 32 and 64 select a route to the
 * Android log (tag "ZARer", Android priority 6) and to the diagnostic channel;
 * every other value, negative ones included, is dropped. The enabled-priority
 * mask is not consulted.
 *   0, 1, 2   Android "%s" and diagnostic print, both only while mirroring
 *   4         Android "%s" only while mirroring; diagnostic print always
 *   8, 64     Android "ZVLP_ERROR : %s" and diagnostic error print, always
 *   16        Android "ZVLP_CRITICAL : %s" only while mirroring; print always
 *   32        diagnostic print only
 * Choice: a NULL text counts as "". */
ZV_API void zvLogPrint(int32_t priority, const char *text);
/* Builds "<prefix>| value || pid || tid |<text>" in a 512-byte stack line
 * (prefix cut to 127 bytes, the line to 511 characters, the numeric fields
 * never cut) and routes it through zvLogPrint, all under log_write_mutex.
 * A NULL format does nothing. Choice: a NULL prefix counts as "".
 * Call only between zvLogInit and zvLogDeInit, never while holding
 * log_write_mutex. */
ZV_API void zvLogEventSimple(int32_t priority, const char *prefix, int32_t value,
                             const char *format, ...) ZV_PRINTF(4, 5);
/* Accepted for compatibility; does nothing. Choice: declared with no
 * parameters, since it reads none; a caller built against an older
 * declaration that passes arguments still links and calls it safely. */
ZV_API void zvLogEventRecord(void);

/* ==== 5. Control log ======================================================
 * Appends one 32-byte record to fpControlLogs with a single fwrite: eight
 * 32-bit fields in the device's native byte order (little-endian on the
 * AArch64 target, which is what zvctllog reads), no header, no padding, in
 * order: CLOCK_MONOTONIC milliseconds (low 32 bits, unsigned), process id,
 * thread id, value1 .. value5 (signed). Does nothing while fpControlLogs is
 * NULL; never flushes; reports no error; takes no lock of its own and works
 * without zvLogInit. See fpControlLogs for what the caller must guarantee
 * while a call may be in progress. */
ZV_API void zvControlLogging(int32_t value1, int32_t value2, int32_t value3, int32_t value4,
                             int32_t value5);

/* ==== 6. Call identifiers =================================================
 * Dplatoi64: the value of the text's leading ASCII digits (no sign, no
 * blanks, no prefix); 0 for NULL, an empty text or a non-digit first byte.
 * Choice: a run of digits beyond 2^64 - 1 keeps the unsigned 64-bit
 * arithmetic of every digit (value * 10 + digit, modulo 2^64), so it gives
 * the low 64 bits of its value: "18446744073709551617" (2^64 + 1) gives 1.
 *
 * zvLogEquipCallId: the low 32 bits of Dplatoi64(text) when non-zero,
 * otherwise the text's first four bytes as a little-endian 32-bit value;
 * 0 for NULL. Choice: nothing past the NUL is read; missing bytes count as
 * zero (so "", "0" and "00" give their bytes, zero-filled). */
ZV_API uint64_t Dplatoi64(const char *text);
ZV_API uint32_t zvLogEquipCallId(const char *text);

/* ==== 7. Frame rotation ===================================================
 * Rotation is clockwise. Sample (i, j) of a source plane lies at
 * i * rowStride + j * pixelStride; offsets are signed, so row strides may be
 * negative. Destinations are packed and never overlap the source. Nothing is
 * written when height or width is below 1. Callers keep every index product
 * within the signed 32-bit range. No state, no allocation, reentrant; the
 * rotation functions report no error.
 *
 * Every function writes exactly the bytes its per-sample definition gives,
 * whichever path it takes, and reads only the bytes of the samples it
 * names (nothing before a plane's first sample or after its last, even on
 * the fast paths). Fast paths: luma with pixel stride 1; chroma as one plane
 * of 2-byte pairs (pixel strides 2, equal row strides, the planes one byte
 * apart, either order); planar chroma (pixel strides 1) in the per-angle
 * functions. Other strides take per-sample loops.
 *
 * Kernel levels: the fast paths exist per instruction-set level, `c` (the
 * per-sample reference loops), `sse2`, `ssse3`, `avx2` and `avx512` on
 * x86-64, `c` and `neon` on AArch64. The highest level the processor
 * reports is chosen once, on the first rotation call. The environment
 * variable ZVUTILS_ISA, read at that moment, caps it for the process
 * (ZVUTILS_ISA=c runs the reference loops; an unknown value is ignored).
 * Every level writes the same bytes.
 *
 * Choice: offsets are formed in 64 bits. Within the callers' 32-bit limit
 * the result is the same; beyond it, nothing wraps.
 *
 * Luma: the destination holds width * height bytes; at 90 and 270 degrees it
 * is `width` rows of `height` bytes. RotateYPlaneBy0Degrees with pixel
 * stride 1 copies whole rows too (same bytes as sample by sample). */
ZV_API void RotateYPlaneBy0Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height,
                                   int32_t width, int32_t rowStride, int32_t pixelStride);
ZV_API void RotateYPlaneBy90Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height,
                                    int32_t width, int32_t rowStride, int32_t pixelStride);
ZV_API void RotateYPlaneBy180Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height,
                                     int32_t width, int32_t rowStride, int32_t pixelStride);
ZV_API void RotateYPlaneBy270Degrees(uint8_t *pDst, const uint8_t *pSrc, int32_t height,
                                     int32_t width, int32_t rowStride, int32_t pixelStride);
/* Row-by-row block copy; the source samples of a row must be adjacent. */
ZV_API void RotateYPlaneBy0DegreesContigous(uint8_t *pDst, const uint8_t *pSrc, int32_t height,
                                            int32_t width, int32_t rowStride);

/* A camera frame: luma size, destination chroma area, and the three source
 * planes with their pixel and row strides in bytes. Cr (V) samples go to the
 * even byte of each destination pair, Cb (U) to the odd byte (NV21 order).
 * Each chroma plane has (height + 1) / 2 rows of (width + 1) / 2 samples.
 * The rotation functions only read it, except RotateYUVPlanesByMountAngle,
 * which writes pDstChroma and dstChromaRowStride. */
typedef struct RotateFrameDesc {
  int32_t height;
  int32_t width;
  uint8_t *pDstChroma;
  int32_t dstChromaRowStride;
  const uint8_t *pSrcY;
  int32_t yPixelStride;
  int32_t yRowStride;
  const uint8_t *pSrcCr;
  int32_t crPixelStride;
  int32_t crRowStride;
  const uint8_t *pSrcCb;
  int32_t cbPixelStride;
  int32_t cbRowStride;
} RotateFrameDesc;

/* Chroma into NV21 by mount angle: 90, 180 and 270 turn it, every other value
 * (0, 45, 360, -90, ...) leaves it unturned. Traces the layout it found
 * (priority bit 16).
 *
 * It writes NOTHING for two source layouts, whatever the angle:
 *   - planar chroma (crPixelStride and cbPixelStride both 1, e.g. I420/YV12);
 *   - chroma already interleaved in NV21 order (pixel strides 2, equal row
 *     strides, pSrcCb == pSrcCr + 1).
 * The destination chroma area then keeps its previous contents. Callers
 * with such frames call the per-angle function of their angle themselves
 * (after RotateYUVPlanesByMountAngle, whose record then already holds the
 * destination fields): those take every layout, planar chroma and pairs on
 * their fast paths. */
ZV_API void RotateUVPlane(const RotateFrameDesc *pDesc, int32_t mountAngle);
/* Interleave Cr and Cb into pDesc->pDstChroma (rows dstChromaRowStride apart),
 * turned by the angle in the name: at 0 and 180 degrees (height + 1) / 2 rows
 * of (width + 1) / 2 pairs, at 90 and 270 the other way round. Only the
 * leading 2 * pairs bytes of each destination row are written; the rest of a
 * wider row keeps its contents. RotateUVPlaneBy180Degrees traces width and
 * height (priority bit 16) before it writes. */
ZV_API void RotateUVPlaneBy0Degrees(const RotateFrameDesc *pDesc);
ZV_API void RotateUVPlaneBy90Degrees(const RotateFrameDesc *pDesc);
ZV_API void RotateUVPlaneBy180Degrees(const RotateFrameDesc *pDesc);
ZV_API void RotateUVPlaneBy270Degrees(const RotateFrameDesc *pDesc);
/* A whole frame into one NV21 buffer of at least
 * width * height + 2 * ((height + 1) / 2) * ((width + 1) / 2) bytes: luma
 * first, chroma pairs right behind it (rows of exactly the pairs, no gap).
 * Traces the angle first (priority bit 16). Luma at 90, 180 and 270 degrees
 * is turned, every other angle copied (whole rows at angle 0 with luma pixel
 * stride 1). Then writes pDstChroma and dstChromaRowStride into the caller's
 * record (so one record serves frame after frame, not two calls at once)
 * and calls RotateUVPlane: planar and NV21-order chroma are NOT written, see
 * above.
 *
 * Choice: a frame with a height or width below 1 has no samples: nothing is
 * written, and pDstChroma is set to pDst itself (the chroma area behind no
 * luma), never to a pointer before or beyond the buffer. */
ZV_API void RotateYUVPlanesByMountAngle(uint8_t *pDst, RotateFrameDesc *pDesc, int32_t mountAngle);

/* ==== 8. Pacing and synchronisation =======================================
 * Thin wrappers return the platform's result unchanged and work without
 * zvLogInit. Timeouts are milliseconds; the deadlines of the timed operations
 * are absolute CLOCK_REALTIME times (as sem_timedwait and
 * pthread_mutex_timedlock require), so a step of the wall clock during a wait
 * moves its end.
 *
 * Choice: a deadline is exact for every timeout. The timeout is split into
 * whole seconds and a millisecond remainder before it is added to the clock
 * reading, so timeouts above about 9.2e12 ms (whose nanosecond count would not
 * fit a signed 64-bit field) still give the right deadline; callers may pass up
 * to 18,446,744,073,709 ms. A deadline past the largest time_t saturates there
 * (tv_nsec 999,999,999) instead of wrapping into the past.
 *
 * Frame semaphore: process-private, count 0 after sem_init_videoplay. Call
 * sem_init_videoplay once before the first post or wait and
 * sem_destroy_videoplay once after the last; each post releases one wait. */
ZV_API int sem_init_videoplay(void);
ZV_API int sem_post_videoplay(void);
/* Waits at most 300 ms: 0 when a count was taken, -1 otherwise (timeout,
 * signal or refused wait; never retried). A failure is traced under priority
 * bit 16 as "[RIVUDORazo]sem_timedwait_videoplay %d" with the wait's result.
 * Choice: errno is the wait's own after the trace. */
ZV_API int sem_timedwait_videoplay(void);
ZV_API int sem_destroy_videoplay(void);
/* Timed lock of a caller's initialised mutex: 0, or an error number
 * (ETIMEDOUT when the deadline passed). A timeout of 0 answers at once.
 * Nothing is traced. */
ZV_API int mutex_timedlock(pthread_mutex_t *mutex, uint64_t timeoutMs);
/* The library's recorder mutex: default attributes, not recursive; the thread
 * that locked it unlocks it. Usable from load until zvLogDeInit and again
 * after the next zvLogInit.
 * recorder_mutex_timedlock first traces "waiting for timedlock %lu ms" under
 * priority bit 2 (the diagnostic message carries the low 32 bits of the
 * timeout), then reads the clock, so time spent in the trace does not shorten
 * the wait. It releases log_write_mutex before it tries the recorder mutex;
 * a caller holding the recorder mutex may trace (order: recorder mutex, then
 * log_write_mutex), never the reverse. */
ZV_API int recorder_mutex_lock(void);
ZV_API int recorder_mutex_unlock(void);
ZV_API int recorder_mutex_timedlock(uint64_t timeoutMs);
/* CLOCK_MONOTONIC in milliseconds (seconds * 1000 + nanoseconds / 1e6,
 * truncated), whatever the name says: it counts from an arbitrary start and
 * ignores wall-clock steps. The reading is copied to `out` unless NULL. */
ZV_API int64_t getCurrentSystemTime(struct timespec *out);
/* `now` and `reference` in nanoseconds; the test works in whole microseconds.
 * With period = 1,000,000 / fps (truncated; 0 for fps 0 or above 1,000,000)
 * and X = now / 1000 + 10,000 - (reference / 1000 + period) in exact
 * arithmetic, the result is 1 exactly when 0 <= X < 9,223,372,036,854,775,
 * i.e. `now` has reached one frame period less 10 ms after `reference`. This
 * holds also when that due time lies before time zero (the computation is
 * unsigned 64-bit, modulo 2^64). */
ZV_API int skipFrame(uint64_t now, uint64_t reference, uint32_t fps);
/* imagesSendState, read or written as one aligned 32-bit value, no lock. */
ZV_API int32_t getImageSendStatus(void);
ZV_API void setImageSendStatus(int32_t status);

/* ==== 9. Quality decision =================================================
 * Per received frame; returns 0 or 1. Bits of `flags` above bit 1 are ignored.
 *   bit 1 clear            the answer is bit 0; nothing else happens
 *   bit 1 set, bit 0 clear m_Qdn = 0, answer 0
 *   both set, a size 0     answer 1, m_Qdn kept (the frame cannot be judged)
 *   both set               term = blockCount * 25,600 / (width * height),
 *                          64-bit, truncated toward zero (per cent of the
 *                          picture the 16 x 16 blocks cover, not capped);
 *                          m_Qdn = (m_Alpha + 1) * m_Qdn + term in single
 *                          precision, each operation rounded on its own (no
 *                          fused multiply-add), then truncated and saturated
 *                          to 0 .. 4,294,967,295 (negative or NaN give 0);
 *                          traced under priority bit 16 as
 *                          "[RIVUDORazo]Qdn %d Tqd %d"; the answer is
 *                          m_Qdn > m_Tqd, compared unsigned
 * m_Tqd and m_Alpha are read afresh at each call. m_Qdn is updated without a
 * lock: callers make one call at a time.
 *
 * Choice: callers keep width * height within the signed 32-bit range; the
 * library forms the product in 64 bits, which is the same there and keeps a
 * size pair beyond it defined (no overflow, and never a zero divisor such as
 * 65536 * 65536 would give in 32 bits). */
ZV_API int videoPlaybackDecider(uint32_t flags, int32_t blockCount, int32_t width, int32_t height);

#ifdef __cplusplus
}
#endif

#endif /* ZVUTILS_H */
