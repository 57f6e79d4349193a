// What a loop of plain vector stores can reach, beside the copies the
// rotation benchmark takes as the limit. On processors with fast string
// moves `rep movsb` (and glibc's memcpy, which uses it from a few KiB up to
// a threshold glibc sets per processor: 1 MiB, the L2, on the AMD measured)
// writes cache-sized buffers faster than a loop of loads and stores did
// there, whatever the vector width; the 0 and 180 degree pair kernels are
// such loops. Each run times, in turn within every
// iteration, on the chroma plane of one frame size, warm:
//   memcpy, rep_movsb       the rotation benchmark's limits
//   loop32, loop64          a plain copy of 32- and 64-byte loads and aligned
//                           stores (loop64 only where AVX-512 runs)
//   swap, interleave        ours at 0 degrees: NV12 pairs and I420 planes
//                           into NV21, through the exported functions
// and prints each as ns and as a ratio to memcpy (counters "/memcpy"), and
// ours against loop32 (counters "/loop32"). x86-64 with AVX2 only; each
// timed call of the smallest plane is 100 to 200 ns, so read its ratios as
// a few hundredths wider than the others.
#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <string.h>
#include <zvutils.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Memcpy(uint8_t *d, const uint8_t *s, size_t n) { memcpy(d, s, n); }

void RepMovsb(uint8_t *d, const uint8_t *s, size_t n) {
  __asm__ volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
}

// n a multiple of 128 and d 64-byte aligned, as the buffers below are.
__attribute__((target("avx2"))) void Loop32(uint8_t *d, const uint8_t *s, size_t n) {
  for (size_t i = 0; i < n; i += 128) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i + 32));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i + 64));
    const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i + 96));
    _mm256_store_si256(reinterpret_cast<__m256i *>(d + i), a);
    _mm256_store_si256(reinterpret_cast<__m256i *>(d + i + 32), b);
    _mm256_store_si256(reinterpret_cast<__m256i *>(d + i + 64), c);
    _mm256_store_si256(reinterpret_cast<__m256i *>(d + i + 96), e);
  }
}

__attribute__((target("avx512f"))) void Loop64(uint8_t *d, const uint8_t *s, size_t n) {
  for (size_t i = 0; i < n; i += 128) {
    const __m512i a = _mm512_loadu_si512(s + i);
    const __m512i b = _mm512_loadu_si512(s + i + 64);
    _mm512_store_si512(d + i, a);
    _mm512_store_si512(d + i + 64, b);
  }
}

struct Plane {
  int w, h;  // the frame's luma size
  size_t bytes() const { return static_cast<size_t>(w) * static_cast<size_t>(h) / 2; }
};

void Run(benchmark::State &state, Plane p) {
  if (!__builtin_cpu_supports("avx2")) {
    state.SkipWithError("the copy loops need AVX2");
    return;
  }
  const size_t n = p.bytes();
  // 64-byte aligned, a whole number of 128-byte steps.
  const size_t size = (n + 127) / 128 * 128;
  auto aligned = [](std::vector<uint8_t> &v) {
    return v.data() + (64 - reinterpret_cast<uintptr_t>(v.data()) % 64) % 64;
  };
  std::vector<uint8_t> srcBuf(size + 64), dstBuf(size + 64);
  uint8_t *src = aligned(srcBuf), *dst = aligned(dstBuf);
  for (size_t i = 0; i < size; ++i) src[i] = static_cast<uint8_t>(i * 131 + i / 4096);

  RotateFrameDesc pairs{};
  pairs.height = p.h;
  pairs.width = p.w;
  pairs.pDstChroma = dst;
  pairs.dstChromaRowStride = p.w;
  pairs.pSrcCb = src;
  pairs.pSrcCr = src + 1;
  pairs.cbPixelStride = pairs.crPixelStride = 2;
  pairs.cbRowStride = pairs.crRowStride = p.w;
  RotateFrameDesc planes = pairs;
  planes.pSrcCb = src;
  planes.pSrcCr = src + n / 2;
  planes.cbPixelStride = planes.crPixelStride = 1;
  planes.cbRowStride = planes.crRowStride = p.w / 2;

  struct Route {
    const char *name;
    void (*copy)(uint8_t *, const uint8_t *, size_t);
    const RotateFrameDesc *desc;
    double ns;
  };
  std::vector<Route> routes = {{"memcpy", Memcpy, nullptr, 0},
                               {"rep_movsb", RepMovsb, nullptr, 0},
                               {"loop32", Loop32, nullptr, 0},
                               {"swap", nullptr, &pairs, 0},
                               {"interleave", nullptr, &planes, 0}};
  if (__builtin_cpu_supports("avx512f")) {
    routes.insert(routes.begin() + 3, {"loop64", Loop64, nullptr, 0});
  }
  for (auto _ : state) {
    double total = 0;
    for (Route &r : routes) {
      const auto t0 = Clock::now();
      if (r.copy != nullptr) {
        r.copy(dst, src, size);
      } else {
        RotateUVPlaneBy0Degrees(r.desc);
      }
      benchmark::ClobberMemory();
      const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      r.ns += ns;
      total += ns;
    }
    state.SetIterationTime(total * 1e-9);
  }
  const double iterations = static_cast<double>(state.iterations());
  const double memcpyNs = routes[0].ns / iterations;
  const double loop32Ns = routes[2].ns / iterations;
  for (size_t i = 0; i < routes.size(); ++i) {
    const double ns = routes[i].ns / iterations;
    state.counters[std::string("ns:") + routes[i].name] = ns;
    if (i > 0) state.counters[std::string(routes[i].name) + "/memcpy"] = ns / memcpyNs;
  }
  for (const Route &r : routes) {
    if (r.desc != nullptr) {
      state.counters[std::string(r.name) + "/loop32"] = r.ns / iterations / loop32Ns;
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  const Plane planes[] = {{176, 144}, {640, 360}, {1280, 720}, {1920, 1080}, {3840, 2160}};
  for (const Plane &p : planes) {
    const std::string name = "chroma/" + std::to_string(p.w) + "x" + std::to_string(p.h) + "/" +
                             std::to_string(p.bytes() >> 10) + "KiB";
    benchmark::RegisterBenchmark(name.c_str(), Run, p)->UseManualTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
