#!/usr/bin/env bash
# Times the rotation routes on this x86-64 host: the benchmark built in the
# default preset with ZV_BUILD_BENCH=ON, pinned to one core, warm, cold and
# per level, every route interleaved in random order; prints ours / fastest
# peer per case and writes them as TSV.
#   bench/bench-x86.sh [OUT.tsv] [rotation_bench options]
# Defaults: build/results/x86.tsv, 7 repetitions, core ZV_BENCH_CORE (1, which every machine has).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/results/x86.tsv}
[ $# -gt 0 ] && shift
cd "$root"
cmake --preset default -DZV_BUILD_BENCH=ON >/dev/null
cmake --build --preset default --target rotation_bench >/dev/null
mkdir -p "$(dirname "$out")"
taskset -c "${ZV_BENCH_CORE:-1}" build/default/bench/rotation_bench --benchmark_repetitions=7 --benchmark_color=false \
  --ratios="$out" "$@"
