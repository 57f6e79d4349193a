#!/usr/bin/env bash
# Builds the library and its tests with warnings as errors (ZV_WERROR, on in
# every preset) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
# The build presets leave the parallelism to this variable.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
ctest --preset default
