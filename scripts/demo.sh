#!/usr/bin/env bash
# Builds the library and runs the logging demo against the host adapters with
# the sample properties, then shows what reached the Android log and the
# diagnostic sink.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target zvlog_demo >/dev/null
out=build/default/demo
mkdir -p "$out"
rm -f "$out/diag.log"
ZV_PROPERTIES_FILE=examples/sample.prop ZV_DIAG_SINK="$out/diag.log" \
  build/default/examples/zvlog_demo "$out/control.log" 2>"$out/android.log"
echo "== Android log ($out/android.log)"
cat "$out/android.log"
echo "== diagnostic sink ($out/diag.log)"
cat "$out/diag.log"
