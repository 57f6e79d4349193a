#!/usr/bin/env bash
# The checks beyond the unit tests, each one configure, build and test
# preset of the same name:
#   aarch64  the library, host adapters and whole suite cross-built for the
#            target processor, run under qemu-user
#   asan     the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan     the concurrency tests under ThreadSanitizer
#   scripts/check.sh [aarch64] [asan] [tsan]       (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --checks
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(aarch64 asan tsan)
for p in "${presets[@]}"; do
  echo "== check $p"
  start=$(date +%s)
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" >/dev/null
  ctest --preset "$p"
  echo "== check $p passed in $(($(date +%s) - start)) s"
done
