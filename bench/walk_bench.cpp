// The luma quarter turn's walk beside a minimal rebuild of the same avx512
// tile and walk (64x64 blocks, 64 x 16 tiles, the source two blocks ahead
// fetched at each block's first tile), and beside memcpy and a plain 64-byte
// load-store loop of the same bytes: what the project's walk costs over the
// tile alone. x86-64 with AVX-512 F and BW only; this file is built with
// those flags, so it runs nothing until it has checked the processor.
//
//   walk_bench [--sizes=640x480,...] [--reps=N] [--ms=T] [--cold]
//
// Every route is called in turn within each round, in an order that rotates
// from round to round; each repetition prints every route's mean time and
// its ratio to memcpy, and the summary the median, min and max of each
// ratio over the repetitions. Every route's bytes are checked against the
// reference first.
// GCC 12 reports its own 512-bit intrinsics (see kernels_512.h).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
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

namespace {

using Z = __m512i;

// The minimal rebuild: 16 registers of four 16-byte quarters (rows k, k +
// 16, k + 32, k + 48), four in-lane byte interleave stages, 16 stores.
// kBroadcast: the four quarters loaded by broadcasts (a load each) and
// joined by blends, which run on any vector pipe, not by lane inserts (a
// load and a shuffle each). Merging three of them under a mask, in a chain,
// measured 7-12% slower cold than the inserts.
template <bool kBroadcast>
__attribute__((always_inline)) inline void MiniTile(uint8_t *d, ptrdiff_t ds, const uint8_t *s,
                                                    ptrdiff_t ss) {
  Z r[16];
#pragma GCC unroll 16
  for (int k = 0; k < 16; ++k) {
    const uint8_t *p = s + k * ss;
    auto q = [&](int l) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + l * ss)); };
    if (kBroadcast) {
      // Four independent broadcasts, joined by a tree of two blends.
      const Z lo = _mm512_mask_blend_epi32(0x00F0, _mm512_broadcast_i32x4(q(0)),
                                           _mm512_broadcast_i32x4(q(16)));
      const Z hi = _mm512_mask_blend_epi32(0xF000, _mm512_broadcast_i32x4(q(32)),
                                           _mm512_broadcast_i32x4(q(48)));
      r[k] = _mm512_mask_blend_epi64(0xF0, lo, hi);
    } else {
      Z v = _mm512_castsi128_si512(q(0));
      v = _mm512_inserti32x4(v, q(16), 1);
      v = _mm512_inserti32x4(v, q(32), 2);
      r[k] = _mm512_inserti32x4(v, q(48), 3);
    }
  }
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
#pragma GCC unroll 16
  for (int m = 0; m < 16; ++m) _mm512_storeu_si512(d + m * ds, r[m]);
}

// dst[j * ds + i] = src[i * ss + j], rows and cols at least 64; the last
// tiles of each direction pulled back to end at the edge.
// kSpread: each of a block's four tiles fetches 16 of the 64 rows ahead;
// otherwise the first tile fetches all 64. kBroadcast: MiniTile's.
// kFetch: 0 none, 1 before the tile (prefetcht0), 2 after the tile's
// stores (prefetcht0), 3 before the tile into L2 (prefetcht1).
template <bool kSpread, bool kBroadcast = false, int kFetch = 1>
__attribute__((noinline)) void MiniTranspose(uint8_t *dst, ptrdiff_t ds, const uint8_t *src,
                                             ptrdiff_t ss, ptrdiff_t rows, ptrdiff_t cols) {
  for (ptrdiff_t i0 = 0; i0 < rows; i0 += 64) {
    const ptrdiff_t i = i0 < rows - 64 ? i0 : rows - 64;
    for (ptrdiff_t j = 0; j < cols; j += 64) {
      const uint8_t *s = src + i * ss + j;
      const uint8_t *next = nullptr;
      if (kFetch == 0) {
      } else if (j + 128 < cols) {
        next = s + 128;
      } else if (i0 + 128 <= rows) {
        next = s + 64 * ss + 128 - cols;
      }
      for (ptrdiff_t t = j, q = 0; t < j + 64 && t < cols; t += 16, ++q) {
        const int k0 = kSpread ? 16 * static_cast<int>(q) : 0, k1 = kSpread ? k0 + 16 : 64;
        const bool fetch = next != nullptr && (kSpread || q == 0);
        if (fetch && (kFetch == 1 || kFetch == 3)) {
#pragma GCC unroll 64
          for (int k = k0; k < k1; ++k) __builtin_prefetch(next + k * ss, 0, kFetch == 3 ? 2 : 3);
        }
        const ptrdiff_t tj = t < cols - 16 ? t : cols - 16;
        MiniTile<kBroadcast>(dst + tj * ds + i, ds, src + i * ss + tj, ss);
        if (fetch && kFetch == 2) {
#pragma GCC unroll 64
          for (int k = k0; k < k1; ++k) __builtin_prefetch(next + k * ss);
        }
      }
    }
  }
}

template <bool kSpread, bool kBroadcast = false, int kFetch = 1>
void Mini90(uint8_t *d, const uint8_t *s, int h, int w) {
  MiniTranspose<kSpread, kBroadcast, kFetch>(d, h, s + ptrdiff_t{h - 1} * w, -ptrdiff_t{w}, h, w);
}
template <bool kSpread, bool kBroadcast = false, int kFetch = 1>
void Mini270(uint8_t *d, const uint8_t *s, int h, int w) {
  MiniTranspose<kSpread, kBroadcast, kFetch>(d + ptrdiff_t{w - 1} * h, -ptrdiff_t{h}, s, w, h, w);
}

__attribute__((noinline)) void Copy64(uint8_t *d, const uint8_t *s, size_t n) {
  for (size_t k = 0; k + 64 <= n; k += 64) {
    _mm512_storeu_si512(d + k, _mm512_loadu_si512(s + k));
  }
}

struct Route {
  std::string name;
  std::function<void(uint8_t *, const uint8_t *, int, int)> fn;
  bool copy;
};

bool HasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::pair<int, int>> sizes = {{640, 480}, {1920, 1088}, {3840, 2176}};
  int reps = 5;
  double ms = 200;
  bool cold = false;
  for (int k = 1; k < argc; ++k) {
    if (strncmp(argv[k], "--sizes=", 8) == 0) {
      sizes.clear();
      for (const char *p = argv[k] + 8; *p != '\0';) {
        char *end;
        const int w = static_cast<int>(strtol(p, &end, 10));
        const int h = static_cast<int>(strtol(end + 1, &end, 10));
        sizes.push_back({w, h});
        p = *end == ',' ? end + 1 : end;
      }
    } else if (strncmp(argv[k], "--reps=", 7) == 0) {
      reps = atoi(argv[k] + 7);
    } else if (strncmp(argv[k], "--ms=", 5) == 0) {
      ms = atof(argv[k] + 5);
    } else if (strcmp(argv[k], "--cold") == 0) {
      cold = true;
    } else {
      fprintf(stderr, "walk_bench: unknown option %s\n", argv[k]);
      return 2;
    }
  }
  if (!HasAvx512()) {
    fprintf(stderr, "walk_bench: this processor has no AVX-512 F and BW\n");
    return 0;
  }
  const zv::rot::Table &t = zv::rot::kTableAvx512;
  std::vector<Route> routes = {
      {"ours90", [&](uint8_t *d, const uint8_t *s, int h, int w) { t.luma[1](d, s, h, w, w, 1); },
       false},
      {"ours270", [&](uint8_t *d, const uint8_t *s, int h, int w) { t.luma[3](d, s, h, w, w, 1); },
       false},
      {"mini90", Mini90<false>, false},
      {"mini270", Mini270<false>, false},
      {"spread90", Mini90<true>, false},
      {"spread270", Mini270<true>, false},
      {"nofetch90", Mini90<true, false, 0>, false},
      {"nofetch270", Mini270<true, false, 0>, false},
      {"after90", Mini90<true, false, 2>, false},
      {"after270", Mini270<true, false, 2>, false},
      {"l2fetch90", Mini90<true, false, 3>, false},
      {"l2fetch270", Mini270<true, false, 3>, false},
      {"bcast90", Mini90<true, true>, false},
      {"bcast270", Mini270<true, true>, false},
      {"memcpy",
       [](uint8_t *d, const uint8_t *s, int h, int w) { memcpy(d, s, size_t(h) * size_t(w)); },
       true},
      {"copy64", [](uint8_t *d, const uint8_t *s, int h, int w) { Copy64(d, s, size_t(h) * w); },
       true},
  };
  printf("# walk_bench: %s, %d reps of %.0f ms, routes interleaved\n", cold ? "cold" : "warm", reps,
         ms);
  for (const auto &sz : sizes) {
    const int w = sz.first, h = sz.second;
    const size_t n = size_t(w) * h;
    const size_t sets = cold ? std::max<size_t>(2, (size_t(96) << 20) / (2 * n) + 1) : 1;
    std::vector<std::vector<uint8_t>> src(sets, std::vector<uint8_t>(n)),
        dst(sets, std::vector<uint8_t>(n));
    uint32_t seed = 1;
    for (auto &b : src) {
      for (auto &x : b) x = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    }
    std::vector<uint8_t> want(n);
    for (const Route &r : routes) {
      if (r.copy) continue;
      const int angle = r.name.find("270") != std::string::npos ? 270 : 90;
      if (angle == 90) zv::ref::RotateY90(want.data(), src[0].data(), h, w, w, 1);
      if (angle == 270) zv::ref::RotateY270(want.data(), src[0].data(), h, w, w, 1);
      memset(dst[0].data(), 0x5a, n);
      r.fn(dst[0].data(), src[0].data(), h, w);
      if (memcmp(dst[0].data(), want.data(), n) != 0) {
        fprintf(stderr, "walk_bench: %s differs from the reference at %dx%d\n", r.name.c_str(), w,
                h);
        return 1;
      }
    }
    const size_t nr = routes.size();
    std::vector<std::vector<double>> ratio(nr);
    for (int rep = 0; rep < reps; ++rep) {
      std::vector<double> total(nr, 0);
      size_t rounds = 0, set = 0;
      const auto start = std::chrono::steady_clock::now();
      while (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count() < ms) {
        for (size_t j = 0; j < nr; ++j) {
          const size_t i = (rounds + j) % nr;
          const auto t0 = std::chrono::steady_clock::now();
          routes[i].fn(dst[set].data(), src[set].data(), h, w);
          asm volatile("" ::: "memory");
          const auto t1 = std::chrono::steady_clock::now();
          total[i] += std::chrono::duration<double, std::nano>(t1 - t0).count();
          if (++set == sets) set = 0;
        }
        ++rounds;
      }
      const double base = total[nr - 2];
      printf("%dx%d rep %d:", w, h, rep);
      for (size_t i = 0; i < nr; ++i) {
        ratio[i].push_back(total[i] / base);
        printf(" %s %.0f ns (%.3f)", routes[i].name.c_str(), total[i] / rounds, total[i] / base);
      }
      printf("\n");
    }
    printf("%dx%d %s / memcpy, median [min, max]:", w, h, cold ? "cold" : "warm");
    for (size_t i = 0; i < nr; ++i) {
      auto v = ratio[i];
      std::sort(v.begin(), v.end());
      printf(" %s %.3f [%.3f, %.3f]", routes[i].name.c_str(), v[v.size() / 2], v.front(), v.back());
    }
    printf("\n");
  }
  return 0;
}
