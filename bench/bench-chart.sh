#!/usr/bin/env bash
# Draws the chart in docs/rotation-results.md of ours / peer ratios (x86 warm, x86 cold, NEON
# instructions) from the TSV files of bench/bench-x86.sh and
# bench/bench-count.sh, and prints the worst cases as a markdown table.
#   bench/bench-chart.sh [OUT.png] [TSV...]
# Defaults: docs/rotation-ratios.png from build/results/{x86,neon}.tsv. A
# PNG needs matplotlib (Debian: python3-matplotlib); without it the chart is
# an SVG of the same name.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/rotation-ratios.png}
[ $# -gt 0 ] && shift
tsvs=("$@")
[ ${#tsvs[@]} -eq 0 ] && tsvs=("$root/build/results/x86.tsv" "$root/build/results/neon.tsv")
title=${ZV_BENCH_TITLE:-"zvutils rotation: ours / fastest libyuv route"}
py=python3
# Debian's matplotlib is for its own interpreter; a python3 earlier on PATH may lack it.
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import matplotlib' 2>/dev/null; then py=$p && break; fi
done
"$py" "$root/bench/bench-report.py" chart "${tsvs[@]}" --out "$out" \
  --title "$title"
