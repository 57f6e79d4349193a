#!/usr/bin/env bash
# Builds the library and its tools, has zvrotate draw its own test frame and
# turn it by 90 degrees into NV21 with a PNG preview, then runs the logging
# demo against the host adapters with the sample properties and shows what
# reached the Android log, the diagnostic sink and the control log.
set -euo pipefail
if [ $# -gt 0 ]; then
  case $1 in
    -h | --help) echo "usage: scripts/demo.sh (no arguments)"; exit 0 ;;
    *) echo "usage: scripts/demo.sh (no arguments; got '$1')" >&2; exit 2 ;;
  esac
fi
cd "$(dirname "$0")/.."
# Absolute paths, so that what it prints works from wherever it was run.
root=$(pwd -P)
# The build presets leave the parallelism to this variable.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target zvrotate zvctllog zvlog_demo >/dev/null
out=$root/build/default/demo
tools=$root/build/default/tools
mkdir -p "$out"

echo "== frame rotation (zvrotate)"
"$tools/zvrotate/zvrotate" --size 320x240 --layout i420 --generate-sample "$out/sample_320x240.i420"
"$tools/zvrotate/zvrotate" --size 320x240 --layout i420 --angle 90 \
  --preview "$out/sample_rot90.png" "$out/sample_320x240.i420" "$out/sample_rot90.nv21"
echo "sample frame, 320x240 I420:          $out/sample_320x240.i420"
echo "turned 90 degrees clockwise, NV21:   $out/sample_rot90.nv21 (240x320)"
echo "preview of the turned frame:         $out/sample_rot90.png"

rm -f "$out/diag.log"
echo "== logging demo (examples/zvlog_demo)"
ZV_PROPERTIES_FILE="$root/examples/sample.prop" ZV_DIAG_SINK="$out/diag.log" \
  "$root/build/default/examples/zvlog_demo" "$out/control.log" 2>"$out/android.log"
echo "== Android log ($out/android.log)"
cat "$out/android.log"
echo "== diagnostic sink ($out/diag.log)"
cat "$out/diag.log"
echo "== control log ($out/control.log, through zvctllog)"
"$tools/zvctllog/zvctllog" "$out/control.log"
