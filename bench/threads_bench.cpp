// One 3840x2160 NV12 frame turned by 90 degrees by N threads, each taking
// column bands of the source through the per-angle functions (the split
// docs/rotation.md shows), against one thread on the whole frame: the time
// of a frame for each thread count and band width, so that the page can
// say how wide a band should be and how many threads the memory feeds.
//   threads_bench [CORES]   CORES: a cpu list for the threads, e.g. 10-14
//                           (default: the cores this process may run on)
// Each figure is the median of 15 frames after 3 unmeasured ones.
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "machine.h"
#include "zvutils.h"

namespace {

constexpr int32_t kW = 3840, kH = 2160;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Source columns [x0, x0 + bw) into output rows x0 to x0 + bw - 1.
void RotateBand90(uint8_t *nv21, const RotateFrameDesc *f, int32_t x0, int32_t bw) {
  const int32_t h = f->height, chromaStride = 2 * ((h + 1) / 2);
  RotateYPlaneBy90Degrees(nv21 + static_cast<size_t>(x0) * h, f->pSrcY + x0, h, bw, f->yRowStride,
                          1);
  RotateFrameDesc d = *f;
  d.width = bw;
  d.pSrcCr += (x0 / 2) * f->crPixelStride;
  d.pSrcCb += (x0 / 2) * f->cbPixelStride;
  d.pDstChroma =
      nv21 + static_cast<size_t>(f->width) * h + static_cast<size_t>(x0 / 2) * chromaStride;
  d.dstChromaRowStride = chromaStride;
  RotateUVPlaneBy90Degrees(&d);
}

std::vector<int> ParseCores(const char *text) {
  std::vector<int> cores;
  if (text == nullptr) {
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cores.push_back(c);
    return cores;
  }
  while (*text != '\0') {
    char *end;
    const long a = strtol(text, &end, 10);
    long b = a;
    if (*end == '-') b = strtol(end + 1, &end, 10);
    for (long c = a; c <= b; ++c) cores.push_back(static_cast<int>(c));
    text = *end == ',' ? end + 1 : end;
  }
  return cores;
}

// Median seconds a frame with `threads` threads, the bands of `bw` columns
// dealt out in turn.
double Time(const RotateFrameDesc &f, uint8_t *out, const std::vector<int> &cores, int threads,
            int32_t bw) {
  std::vector<double> times;
  for (int frame = 0; frame < 18; ++frame) {
    std::atomic<int> next{0};
    const double t0 = Now();
    std::vector<std::thread> pool;
    auto work = [&] {
      for (int b; (b = next.fetch_add(1)) * bw < kW;) {
        const int32_t x0 = b * bw;
        RotateBand90(out, &f, x0, std::min(bw, kW - x0));
      }
    };
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back(work);
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cores[static_cast<size_t>(t) % cores.size()], &set);
      pthread_setaffinity_np(pool.back().native_handle(), sizeof set, &set);
    }
    for (auto &t : pool) t.join();
    if (frame >= 3) times.push_back(Now() - t0);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  const std::vector<int> cores = ParseCores(argc > 1 ? argv[1] : nullptr);
  if (cores.empty()) return 2;
  std::vector<uint8_t> src(static_cast<size_t>(kW) * kH * 3 / 2), out(src.size());
  for (size_t k = 0; k < src.size(); ++k) src[k] = static_cast<uint8_t>(k * 2654435761u >> 24);
  RotateFrameDesc f{};
  f.height = kH;
  f.width = kW;
  f.pSrcY = src.data();
  f.yRowStride = kW;
  f.yPixelStride = 1;
  f.pSrcCb = src.data() + static_cast<size_t>(kW) * kH;  // NV12: Cb first
  f.pSrcCr = f.pSrcCb + 1;
  f.crRowStride = f.cbRowStride = kW;
  f.crPixelStride = f.cbPixelStride = 2;
  fputs(bench::DescribeMachine().c_str(), stdout);
  RotateFrameDesc whole = f;
  std::vector<double> t;
  for (int k = 0; k < 15; ++k) {
    const double t0 = Now();
    RotateYUVPlanesByMountAngle(out.data(), &whole, 90);
    t.push_back(Now() - t0);
  }
  std::sort(t.begin(), t.end());
  const double one = t[t.size() / 2];
  const double bytes = 2.0 * static_cast<double>(src.size());
  printf("3840x2160 NV12 at 90, one call on one thread: %.0f us (%.1f GB/s in+out)\n", one * 1e6,
         bytes / one * 1e-9);
  printf("threads  band  us/frame  GB/s  speed-up\n");
  for (int32_t bw : {128, 256, 512, 960, 1920}) {
    for (int threads = 1; threads <= static_cast<int>(cores.size()); ++threads) {
      if (bw * threads > kW) continue;
      const double s = Time(f, out.data(), cores, threads, bw);
      printf("%7d %5d %9.0f %5.1f %8.2f\n", threads, bw, s * 1e6, bytes / s * 1e-9, one / s);
    }
  }
  return 0;
}
