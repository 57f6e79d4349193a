// The avx512 byte tile alone, in L1: what one 64 x 16 tile costs with no
// walk, no fetch ahead and no cache miss, beside the parts of its work
// (loads and lane inserts alone, interleaves alone, stores alone) and the
// project's walk over planes that fit L1, in cycles per KiB of source. The
// clock is measured first on a chain of dependent adds (one a cycle), so
// that nanoseconds read as cycles in a guest whose time-stamp counter does
// not count the core's cycles. x86-64 with AVX-512 F and BW only; this file
// is built with those flags, so it runs nothing until it has checked the
// processor.
//
//   tile_bench [--reps=N] [--ms=T]
//
// Each route is repeated over one 4 KiB block (64 rows x 64 bytes, four
// tiles) into a 4 KiB destination, both in L1; the routes are interleaved
// round by round, and each line gives the median [min, max] over the
// repetitions. The tile routes' bytes are checked against the reference.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frame_rotation/dispatch.h"
#include "frame_rotation/rotate_ref.h"
#include "frame_rotation/x86/kernels_512.h"

namespace {

using Z = __m512i;
using Clock = std::chrono::steady_clock;

#define ZV_BENCH_INLINE __attribute__((always_inline)) inline

ZV_BENCH_INLINE __m128i L16(const uint8_t *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// Register k: 16 bytes of rows k, k + 16, k + 32, k + 48 (the project's
// LoadQuarters), by inserts or by broadcasts joined with blends.
template <bool kBroadcast>
ZV_BENCH_INLINE Z Quarters(const uint8_t *p, ptrdiff_t step) {
  if (kBroadcast) {
    const Z lo = _mm512_mask_blend_epi32(0x00F0, _mm512_broadcast_i32x4(L16(p)),
                                         _mm512_broadcast_i32x4(L16(p + step)));
    const Z hi = _mm512_mask_blend_epi32(0xF000, _mm512_broadcast_i32x4(L16(p + 2 * step)),
                                         _mm512_broadcast_i32x4(L16(p + 3 * step)));
    return _mm512_mask_blend_epi64(0xF0, lo, hi);
  }
  Z v = _mm512_castsi128_si512(L16(p));
  v = _mm512_inserti32x4(v, L16(p + step), 1);
  v = _mm512_inserti32x4(v, L16(p + 2 * step), 2);
  return _mm512_inserti32x4(v, L16(p + 3 * step), 3);
}

ZV_BENCH_INLINE void Interleave4(Z r[16]) {
#pragma GCC unroll 4
  for (int stage = 0; stage < 4; ++stage) {
    Z t[16];
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      t[2 * k] = _mm512_unpacklo_epi8(r[k], r[k + 8]);
      t[2 * k + 1] = _mm512_unpackhi_epi8(r[k], r[k + 8]);
    }
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) r[k] = t[k];
  }
}

enum class Part { kWhole, kLoads, kInterleaves, kStores };

// One 64 x 16 tile, or the part of its work named: kLoads the 64 loads
// (48 of them inserts) and the 16 stores; kInterleaves 16 full-line loads,
// the 64 interleaves and the 16 stores; kStores the 16 stores of one
// register loaded once.
template <Part kPart, bool kBroadcast = false>
ZV_BENCH_INLINE void Tile(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss) {
  Z r[16];
  if (kPart == Part::kStores) {
    const Z v = _mm512_loadu_si512(s);
#pragma GCC unroll 16
    for (int m = 0; m < 16; ++m) _mm512_storeu_si512(d + m * ds, v);
    return;
  }
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) {
    r[k] = kPart == Part::kInterleaves ? _mm512_loadu_si512(s + k * ss * 4)
                                       : Quarters<kBroadcast>(s + k * ss, 16 * ss);
  }
  if (kPart != Part::kLoads) Interleave4(r);
#pragma GCC unroll 16
  for (int m = 0; m < 16; ++m) _mm512_storeu_si512(d + m * ds, r[m]);
}

// Two tiles side by side (64 rows x 32 columns) from 32-byte loads: for
// each k, rows k and k + 16 in one register (a load and an insert from
// memory), rows k + 32 and k + 48 in another, and two lane permutes give
// both tiles' register k. Half the loads of two 64 x 16 tiles, 32 lane
// operations a KiB against 48 inserts; the second tile's registers wait
// (in registers or spilled) while the first is transposed.
ZV_BENCH_INLINE Z Load32x2(const uint8_t *a, const uint8_t *b) {
  return _mm512_inserti64x4(
      _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a))),
      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(b)), 1);
}
ZV_BENCH_INLINE void Tile64x32(uint8_t *d, ptrdiff_t ds, const uint8_t *s, ptrdiff_t ss) {
  Z r[16], q[16];
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) {
    const Z a = Load32x2(s + k * ss, s + (k + 16) * ss);
    const Z b = Load32x2(s + (k + 32) * ss, s + (k + 48) * ss);
    r[k] = _mm512_shuffle_i64x2(a, b, 0x88);  // lanes a0 a2 b0 b2: columns 0-15
    q[k] = _mm512_shuffle_i64x2(a, b, 0xDD);  // lanes a1 a3 b1 b3: columns 16-31
  }
  Interleave4(r);
#pragma GCC unroll 16
  for (int m = 0; m < 16; ++m) _mm512_storeu_si512(d + m * ds, r[m]);
  Interleave4(q);
#pragma GCC unroll 16
  for (int m = 0; m < 16; ++m) _mm512_storeu_si512(d + (m + 16) * ds, q[m]);
}
__attribute__((noinline)) void Block2(uint8_t *d, const uint8_t *s, long times) {
  for (long t = 0; t < times; ++t) {
    for (ptrdiff_t j = 0; j < 64; j += 32) Tile64x32(d + j * 64, 64, s + j, 64);
    asm volatile("" ::: "memory");
  }
}

// The four tiles of a 64 x 64 block, `times` times over.
template <Part kPart, bool kBroadcast = false>
__attribute__((noinline)) void Block(uint8_t *d, const uint8_t *s, long times) {
  for (long t = 0; t < times; ++t) {
    for (ptrdiff_t j = 0; j < 64; j += 16) Tile<kPart, kBroadcast>(d + j * 64, 64, s + j, 64);
    asm volatile("" ::: "memory");
  }
}

// The project's avx512 tile (kernels_512.h), four to the block.
__attribute__((noinline)) void ProjectBlock(uint8_t *d, const uint8_t *s, long times) {
  for (long t = 0; t < times; ++t) {
    for (ptrdiff_t j = 0; j < 64; j += 16) zv::rot::Tile64x16(d + j * 64, 64, s + j, 64);
    asm volatile("" ::: "memory");
  }
}

// The project's walk and tile over a rows x cols plane, with its fetch
// ahead (kFetch) or without: what the fetches cost where all is in L1.
template <bool kFetch>
__attribute__((noinline)) void Walk(uint8_t *dst, ptrdiff_t ds, const uint8_t *src, ptrdiff_t ss,
                                    ptrdiff_t rows, ptrdiff_t cols) {
  using namespace zv::rot;
  WalkTiles<64, 16>(rows, cols, kBlockBytes, [=](ptrdiff_t i, ptrdiff_t j) ZV_INLINE_LAMBDA {
    if (kFetch) FetchAhead<64, 16>(src + i * ss + j, ss, i, j, rows, cols, kBlockBytes, 1);
    Tile64x16(dst + j * ds + i, ds, src + i * ss + j, ss);
  });
}

// The avx512 row kernels on a 176x144 frame's chroma plane, in L1: 12672
// bytes of pairs (or two planes of 6336), one row; beside a plain 64-byte
// loop forwards and with its loads walking backwards, and memcpy.
alignas(64) uint8_t g_rowSrc[2][12672], g_rowDst[12672 + 64];
__attribute__((noinline)) void RowRoute(int which, long times) {
  using zv::rot::Avx512;
  constexpr ptrdiff_t n = 12672, h = n / 2;
  uint8_t *d = g_rowDst;
  const uint8_t *s = g_rowSrc[0], *u = g_rowSrc[1];
  for (long t = 0; t < times; ++t) {
    switch (which) {
      case 0:
        Avx512::CopyRows(d, n, s, n, 1, n);
        break;
      case 1:
        Avx512::SwapPairs(d, n, s, n, 1, h);
        break;
      case 2:
        Avx512::MirrorPairs(d, n, s, n, 1, h);
        break;
      case 3:
        Avx512::MirrorBytes(d, n, s, n, 1, n);
        break;
      case 4:
        Avx512::Interleave(d, n, s, h, u, h, 1, h);
        break;
      case 5:
        Avx512::MirrorInterleave(d, n, s, h, u, h, 1, h);
        break;
      case 6:
        for (ptrdiff_t k = 0; k < n; k += 64) {
          _mm512_store_si512(d + k, _mm512_load_si512(s + k));
        }
        break;
      case 7:
        for (ptrdiff_t k = 0; k < n; k += 64) {
          _mm512_store_si512(d + k, _mm512_load_si512(s + n - 64 - k));
        }
        break;
      default:
        memcpy(d, s, n);
        break;
    }
    asm volatile("" ::: "memory");
  }
}

// A chain of dependent adds, one a cycle: the core's clock.
__attribute__((noinline)) long AddChain(long n) {
  long x = 0;
  for (long k = 0; k < n; ++k)
    asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0" : "+r"(x));
  return x;
}

double MeasureGHz() {
  const long n = 50000000;
  double best = 1e30;
  for (int k = 0; k < 5; ++k) {
    const auto t0 = Clock::now();
    AddChain(n);
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    best = std::min(best, ns);
  }
  return 4.0 * n / best;
}

struct Route {
  std::string name;
  std::function<void(long)> fn;  // runs `times` repetitions
  double kib;                    // source KiB a repetition
};

bool HasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

}  // namespace

int main(int argc, char **argv) {
  int reps = 5;
  double ms = 100;
  for (int k = 1; k < argc; ++k) {
    if (strncmp(argv[k], "--reps=", 7) == 0) {
      reps = atoi(argv[k] + 7);
    } else if (strncmp(argv[k], "--ms=", 5) == 0) {
      ms = atof(argv[k] + 5);
    } else {
      fprintf(stderr, "tile_bench: unknown option %s\n", argv[k]);
      return 2;
    }
  }
  if (!HasAvx512()) {
    fprintf(stderr, "tile_bench: this processor has no AVX-512 F and BW\n");
    return 0;
  }
  alignas(64) static uint8_t src[4096], dst[4096 + 64], want[4096];
  for (int k = 0; k < 4096; ++k) src[k] = static_cast<uint8_t>(k * 37 + (k >> 6));
  zv::ref::RotateY270(want, src, 64, 64, 64, 1);  // dst[j * 64 + i] = src[i * 64 + j]
  struct Check {
    const char *name;
    void (*fn)(uint8_t *, const uint8_t *, long);
  };
  const Check checks[] = {{"project tile", ProjectBlock},
                          {"two-tile 64x32", Block2},
                          {"insert tile", Block<Part::kWhole>},
                          {"broadcast tile", Block<Part::kWhole, true>}};
  for (const Check &c : checks) {
    memset(dst, 0, sizeof dst);
    c.fn(dst, src, 1);
    // The 270-degree reference writes the transpose from its last row.
    for (int j = 0; j < 64; ++j) {
      if (memcmp(dst + j * 64, want + (63 - j) * 64, 64) != 0) {
        fprintf(stderr, "tile_bench: %s differs from the transpose\n", c.name);
        return 1;
      }
    }
  }
  // The project's walk over planes in L1 (source and destination).
  static std::vector<uint8_t> plane(176 * 160), out(176 * 160 + 64);
  for (size_t k = 0; k < plane.size(); ++k) plane[k] = static_cast<uint8_t>(k * 13);
  auto walk = [&](int w, int h, int angle) {
    return [w, h, angle](long times) {
      for (long k = 0; k < times; ++k) {
        zv::rot::kTableAvx512.luma[angle / 90](out.data(), plane.data(), h, w, w, 1);
        asm volatile("" ::: "memory");
      }
    };
  };
  std::vector<Route> routes = {
      {"project tile", [](long n) { ProjectBlock(dst, src, n); }, 4},
      {"insert tile", [](long n) { Block<Part::kWhole>(dst, src, n); }, 4},
      {"two-tile 64x32 (32-byte loads)", [](long n) { Block2(dst, src, n); }, 4},
      {"broadcast tile", [](long n) { Block<Part::kWhole, true>(dst, src, n); }, 4},
      {"loads+inserts+stores", [](long n) { Block<Part::kLoads>(dst, src, n); }, 4},
      {"full loads+interleaves+stores", [](long n) { Block<Part::kInterleaves>(dst, src, n); }, 4},
      {"stores", [](long n) { Block<Part::kStores>(dst, src, n); }, 4},
      {"walk 128x128 90", walk(128, 128, 90), 16},
      {"walk 128x128 270", walk(128, 128, 270), 16},
      {"walk 176x128 90", walk(176, 128, 90), 22},
      {"walk 176x144 90", walk(176, 144, 90), 24.75},
      {"walk 176x144 270", walk(176, 144, 270), 24.75},
      {"walk 176x152 90", walk(176, 152, 90), 26.125},
      {"walk 176x160 90", walk(176, 160, 90), 27.5},
      {"walk 144x176 90", walk(144, 176, 90), 24.75},
      {"rebuilt walk 128x128, fetch",
       [](long n) {
         for (long k = 0; k < n; ++k) Walk<true>(out.data(), 128, plane.data(), 128, 128, 128);
       },
       16},
      {"rebuilt walk 128x128, no fetch",
       [](long n) {
         for (long k = 0; k < n; ++k) Walk<false>(out.data(), 128, plane.data(), 128, 128, 128);
       },
       16},
      {"rebuilt walk 128x128 90 (source upwards)",
       [](long n) {
         for (long k = 0; k < n; ++k)
           Walk<true>(out.data(), 128, plane.data() + 127 * 128, -128, 128, 128);
       },
       16},
      {"rebuilt walk 128x128 270 (destination upwards)",
       [](long n) {
         for (long k = 0; k < n; ++k)
           Walk<true>(out.data() + 127 * 128, -128, plane.data(), 128, 128, 128);
       },
       16},
      {"rebuilt walk 128x176, no fetch",
       [](long n) {
         for (long k = 0; k < n; ++k) Walk<false>(out.data(), 128, plane.data(), 176, 128, 176);
       },
       22},
      // 176x144 chroma: 88 x 72 pairs, 12672 bytes, one row (no gaps).
      {"row copy (CopyRows)", [](long n) { RowRoute(0, n); }, 12.375},
      {"row swap (SwapPairs)", [](long n) { RowRoute(1, n); }, 12.375},
      {"row pair mirror (MirrorPairs)", [](long n) { RowRoute(2, n); }, 12.375},
      {"row byte mirror (MirrorBytes)", [](long n) { RowRoute(3, n); }, 12.375},
      {"row interleave (Interleave)", [](long n) { RowRoute(4, n); }, 12.375},
      {"row mirror interleave", [](long n) { RowRoute(5, n); }, 12.375},
      {"row 64-byte load-store loop", [](long n) { RowRoute(6, n); }, 12.375},
      {"row 64-byte loop, loads backwards", [](long n) { RowRoute(7, n); }, 12.375},
      {"row memcpy", [](long n) { RowRoute(8, n); }, 12.375},
      {"memcpy 4 KiB",
       [](long n) {
         for (long k = 0; k < n; ++k) {
           memcpy(dst, src, 4096);
           asm volatile("" ::: "memory");
         }
       },
       4},
  };
  const double ghz = MeasureGHz();
  printf("# tile_bench: clock %.2f GHz (dependent adds), %d reps of %.0f ms, cycles per KiB\n", ghz,
         reps, ms);
  const size_t nr = routes.size();
  std::vector<std::vector<double>> cyc(nr);
  for (int rep = 0; rep < reps; ++rep) {
    for (size_t j = 0; j < nr; ++j) {
      const size_t i = (rep + j) % nr;
      const long batch = static_cast<long>(256 / routes[i].kib) + 1;
      long done = 0;
      const auto t0 = Clock::now();
      double ns = 0;
      do {
        routes[i].fn(batch);
        done += batch;
        ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
      } while (ns < ms * 1e6 / static_cast<double>(nr));
      cyc[i].push_back(ns * ghz / (static_cast<double>(done) * routes[i].kib));
    }
  }
  for (size_t i = 0; i < nr; ++i) {
    auto v = cyc[i];
    std::sort(v.begin(), v.end());
    printf("%-32s %7.1f [%.1f, %.1f]\n", routes[i].name.c_str(), v[v.size() / 2], v.front(),
           v.back());
  }
  return 0;
}
