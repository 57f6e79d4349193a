#!/usr/bin/env bash
# Quick check of the rotation benchmark's routes, no timing: its count mode
# at small and odd sizes compares every libyuv route with ours byte for
# byte at every kernel level, on this host and (with --aarch64) cross-built
# under qemu-aarch64. Fails on any difference.
#   bench/bench-check.sh [--aarch64]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=--sizes=1x1,2x2,3x5,17x9,33x65,65x33,127x129,641x479,1281x721
cd "$root"
cmake --preset default -DZV_BUILD_BENCH=ON >/dev/null
cmake --build --preset default --target rotation_bench >/dev/null
build/default/bench/rotation_bench --count "$sizes" >/dev/null
if [ "${1:-}" = --aarch64 ]; then
  build=${ZV_BENCH_AARCH64_BUILD:-$root/build/aarch64-bench}
  cmake --preset aarch64 -B "$build" -DZV_BUILD_BENCH=ON -DZV_BUILD_TESTS=OFF \
    -DZV_BUILD_TOOLS=OFF -DZV_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$build" --target rotation_bench >/dev/null
  qemu-aarch64 "$build/bench/rotation_bench" --count "$sizes" >/dev/null
fi
