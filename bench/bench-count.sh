#!/usr/bin/env bash
# Executed-instruction counts of the rotation routes on AArch64: the
# benchmark cross-built (aarch64 preset, ZV_BUILD_BENCH=ON), its count mode
# run under qemu-aarch64 with the qemu-insn-count plugin (one warm call of
# ours and of each libyuv route per case, at every level), and ours / fastest
# peer printed per case.
#   bench/bench-count.sh [OUT.tsv] [rotation_bench options, e.g. --sizes=1920x1080]
# Defaults: build/results/neon.tsv, sizes 1920x1080 and 1281x721. Needs
# libbenchmark-dev:arm64 and libyuv-dev:arm64 beside the cross toolchain,
# and llvm-mca (Debian: llvm) for the cycles of the worst cases.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BENCH_AARCH64_BUILD:-$root/build/aarch64-bench}
out=${1:-$root/build/results/neon.tsv}
[ $# -gt 0 ] && shift
tool=${ZV_INSN_COUNT_DIR:-}
if [ -z "$tool" ]; then
  for d in "$root/../shared/tools/qemu-insn-count" /work/shared/tools/qemu-insn-count; do
    [ -x "$d/build.sh" ] && tool=$d && break
  done
fi
[ -n "$tool" ] || { echo "bench-count: qemu-insn-count not found (set ZV_INSN_COUNT_DIR)" >&2; exit 2; }

cmake --preset aarch64 -B "$build" -DZV_BUILD_BENCH=ON -DZV_BUILD_TESTS=OFF \
  -DZV_BUILD_TOOLS=OFF -DZV_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target rotation_bench >/dev/null
plug=$("$tool/build.sh" "$build/qemu-insn-count")
mkdir -p "$(dirname "$out")"
base=${out%.tsv}
# No -L: with the arm64 C library installed, a prefix hangs the program at
# its first thread.
qemu-aarch64 -plugin "$plug" -d plugin -D "$base.insns.log" \
  "$build/bench/rotation_bench" --count "$@" >"$base.cases"
python3 "$root/bench/bench-report.py" counts "$base.cases" "$base.insns.log" --tsv "$out"
# Cortex-A55 cycles (llvm-mca) of the hot blocks of the worst cases.
echo
echo "Worst cases at 1920x1080: llvm-mca -mcpu=cortex-a55 cycles of the hot blocks of one call"
python3 "$root/bench/bench-report.py" mca "$out" --bench "$build/bench/rotation_bench" \
  --plugin "$plug" --worst "${ZV_BENCH_MCA_WORST:-6}" --size 1920x1080
