#!/usr/bin/env bash
# Builds the library and its tests with warnings as errors (ZV_WERROR, on in
# every preset) and runs them; then names each skipped test with its reason
# (the tests that need root, ffmpeg or a free low page say so themselves).
set -euo pipefail
if [ $# -gt 0 ]; then
  case $1 in
    -h | --help) echo "usage: scripts/test.sh (no arguments)"; exit 0 ;;
    *) echo "usage: scripts/test.sh (no arguments; got '$1')" >&2; exit 2 ;;
  esac
fi
cd "$(dirname "$0")/.."
# The build presets leave the parallelism to this variable.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
summary=$(mktemp /tmp/zvutils-ctest.XXXXXX)
trap 'rm -f "$summary"' EXIT
status=0
ctest --preset default | tee "$summary" || status=$?

# A skipped test's reason, from its output in ctest's log: the message after
# GoogleTest's "file:line: Skipped" line, or else the whole output.
skip_reason() {
  awk -v test="Test: $1" '
    !found { if (substr($0, length($0) - length(test) + 1) == test) found = 1; next }
    !out { if ($0 == "Output:") { out = 1; getline }; next }
    $0 == "<end of output>" { exit }
    / Skipped$/ { gtest = 1; msg = ""; take = 1; next }
    take && ($0 == "" || /^\[/) { take = 0 }
    take || (!gtest && $0 != "") { msg = msg (msg == "" ? "" : "; ") $0 }
    END { print msg }' build/default/Testing/Temporary/LastTest.log
}
skipped=$(sed -n 's/^\t*[0-9]* - \(.*\) (Skipped)$/\1/p' "$summary")
if [ -n "$skipped" ]; then
  echo "Skipped, and why:"
  while read -r name; do
    echo "  $name: $(skip_reason "$name")"
  done <<<"$skipped"
fi
exit "$status"
