// The libyuv CPU flags each x86-64 processor feature admits, for the runs
// that hold libyuv to one of our levels: a level admits the flags of every
// feature it needs. A row is X(feature, flags). ERMS (rep movsb) is no
// vector level: glibc's memcpy, which our copies call, uses it at every
// level, so libyuv may too. FMA3 and F16C come with AVX2 on every processor
// that has it. libyuv has no SSE3 flag and no AVX-512 F flag (its AVX-512
// code tests BW, which comes with F).
#ifndef ZV_BENCH_LIBYUV_FLAGS_X86_H
#define ZV_BENCH_LIBYUV_FLAGS_X86_H

// clang-format off
#define ZV_BENCH_LIBYUV_FLAGS(X)                                                        \
  X(x86::kSse2,  libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2 | libyuv::kCpuHasERMS)        \
  X(x86::kSse3,  0)                                                                     \
  X(x86::kSsse3, libyuv::kCpuHasSSSE3)                                                  \
  X(x86::kSse41, libyuv::kCpuHasSSE41)                                                  \
  X(x86::kSse42, libyuv::kCpuHasSSE42)                                                  \
  X(x86::kAvx,   libyuv::kCpuHasAVX)                                                    \
  X(x86::kAvx2,  libyuv::kCpuHasAVX2 | libyuv::kCpuHasFMA3 | libyuv::kCpuHasF16C)       \
  X(x86::kAvx512f, 0)                                                                   \
  X(x86::kAvx512bw, libyuv::kCpuHasAVX512BW)
// clang-format on

#endif  // ZV_BENCH_LIBYUV_FLAGS_X86_H
