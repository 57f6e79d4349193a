#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as someone outside
# the project would: runs the installed tools, and builds and runs the C
# consumer (pkg-config) and the C++ consumer (CMake package) against it.
# It installs from a build folder of its own for each user (no tests): the
# README's `sudo cmake --install build/default` leaves build/default's
# install manifest to root, which another user's install must rewrite.
set -euo pipefail
if [ $# -gt 0 ]; then
  case $1 in
    -h | --help) echo "usage: scripts/check-package.sh (no arguments)"; exit 0 ;;
    *) echo "usage: scripts/check-package.sh (no arguments; got '$1')" >&2; exit 2 ;;
  esac
fi
cd "$(dirname "$0")/.."
# The build presets leave the parallelism to this variable.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
scripts/install-deps.sh
build=build/package-$(id -un)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_WERROR=ON -DZV_BUILD_TESTS=OFF \
  -DZV_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" >/dev/null

prefix=$(mktemp -d /tmp/zvutils-prefix.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "check-package: installed into $prefix"

# No loader path set: the installed files find each other and liblog through
# their RUNPATHs alone.
unset LD_LIBRARY_PATH
runpath=$(readelf -d "$prefix"/lib*/libzvutils.so | sed -n 's/.*RUNPATH.*\[\(.*\)\]/\1/p')
echo "check-package: libzvutils.so RUNPATH $runpath"
"$prefix/bin/zvctllog" --help >/dev/null
"$prefix/bin/zvrotate" -s 16x8 --generate-sample "$prefix/sample.yuv"
"$prefix/bin/zvrotate" -s 16x8 -l i420 -a 90 --preview "$prefix/sample.png" \
  "$prefix/sample.yuv" "$prefix/sample.nv21"
[ "$(stat -c %s "$prefix/sample.nv21")" -eq 192 ]
echo "check-package: installed zvrotate and zvctllog run"

PKG_CONFIG_PATH=$(echo "$prefix"/lib*/pkgconfig) \
  cmake -S examples/c_consumer -B "$prefix/build-c" >/dev/null
cmake --build "$prefix/build-c" >/dev/null
"$prefix/build-c/c_consumer"

cmake -S examples/cxx_consumer -B "$prefix/build-cxx" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/build-cxx" >/dev/null
"$prefix/build-cxx/cxx_consumer"
echo "check-package: both consumers built and ran against the installed package"
