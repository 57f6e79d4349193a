#!/usr/bin/env bash
# The checks beyond the README's test command:
#   aarch64        the library, host adapters and whole suite cross-built for
#                  the target processor, run under qemu-user (preset); and the
#                  level each emulated Arm core must get, alone and under
#                  ZVUTILS_ISA caps (qemu-aarch64 -cpu cortex-a53, ...)
#   asan           the whole suite under AddressSanitizer + UBSan (preset)
#   tsan           the concurrency tests under ThreadSanitizer (preset)
#   gcc-release, gcc-debug, gcc-minsizerel, clang-release
#                  plain configures of the usual build types, as a user
#                  builds (no preset), with -DZV_WERROR=ON and the benchmark:
#                  everything builds without one warning and the tests pass
#   matrix         the four above
#   clang-ubsan    the rotation tests built by Clang under UBSan (Clang sees
#                  null-pointer arithmetic that GCC's UBSan does not)
#   x86-cpus       the rotation test programs of the default build, with no
#                  kernel level forced, on emulated x86-64 processors without
#                  AVX2, SSE4.1 or SSSE3 (qemu-x86_64 -cpu ...): a kernel
#                  chosen by a wrong CPU test stops on an illegal instruction;
#                  and the level each emulated model must get, alone and
#                  under ZVUTILS_ISA caps (qemu runs AVX2 code on any model,
#                  so only the level shows a wrong CPU test there)
#   generic        the generic family (level c only) configured on this
#                  host (-DZV_ROTATION_ARCH=generic), its rotation programs
#                  built with no warning and run: the unit tests, the libyuv
#                  oracle, the fuzz replay and the level chosen
#   scripts/check.sh [CHECK...]      (default: all of them)
set -euo pipefail
known="aarch64 asan tsan matrix gcc-release gcc-debug gcc-minsizerel clang-release x86-cpus generic clang-ubsan"
usage() {
  echo "usage: scripts/check.sh [CHECK...]   CHECK: ${known// / | }" >&"$1"
  exit $(($1 == 1 ? 0 : 2))
}
for c in "$@"; do
  case " $known " in
    *" $c "*) ;;
    *)
      case $c in
        -h | --help) usage 1 ;;
        *) echo "check.sh: unknown check '$c'" >&2 && usage 2 ;;
      esac
      ;;
  esac
done
cd "$(dirname "$0")/.."
# The build presets leave the parallelism to this variable.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
scripts/install-deps.sh --checks

# A plain configure of one build type with one compiler, built and tested.
# The build log must hold no warning at all, also from code outside
# ZV_WARNINGS. ZV_CHECK_TESTS (a ctest -R pattern) narrows the tests run.
plain_build() {
  local name=$1 type=$2 cc=$3 cxx=$4
  local dir=build/$name log=build/$name/build.log
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DCMAKE_C_COMPILER="$cc" \
    -DCMAKE_CXX_COMPILER="$cxx" -DZV_WERROR=ON -DZV_BUILD_BENCH=ON >"$log" 2>&1 ||
    ! cmake --build "$dir" >>"$log" 2>&1; then
    tail -40 "$log"
    echo "check $name: the build failed (log $log)"
    return 1
  fi
  if grep -Ei "warning:|cmake warning" "$log"; then
    echo "check $name: the build warned (log $log)"
    return 1
  fi
  # The ffmpeg comparison checks the tool's bytes, not the build: the README's
  # test command, the sanitized and the cross build run it already.
  ctest --test-dir "$dir" --output-on-failure -j "$CMAKE_BUILD_PARALLEL_LEVEL" --timeout 300 \
    -E 'matches_ffmpeg' ${ZV_CHECK_TESTS:+-R "$ZV_CHECK_TESTS"}
}

# The rotation programs: the unit tests, the libyuv oracle where libyuv was
# found, and the rotation fuzz target's replay of its saved inputs; then the
# level each model chooses (rotation_level).
x86_cpus() {
  if [ "$(uname -m)" != x86_64 ]; then
    echo "check x86-cpus: not an x86-64 host, skipped"
    return 0
  fi
  cmake --preset default >/dev/null
  cmake --build --preset default >/dev/null
  local programs=() cpu exe
  for exe in build/default/tests/frame_rotation/frame_rotation_tests \
    build/default/tests/frame_rotation/frame_rotation_libyuv_tests; do
    [ -x "$exe" ] && programs+=("$exe")
  done
  for cpu in Nehalem core2duo qemu64; do
    for exe in "${programs[@]}"; do
      echo "-- qemu-x86_64 -cpu $cpu ${exe##*/}"
      env -u ZVUTILS_ISA qemu-x86_64 -cpu "$cpu" "$exe" --gtest_brief=1
    done
    echo "-- qemu-x86_64 -cpu $cpu fuzz_frame_rotation_replay"
    env -u ZVUTILS_ISA qemu-x86_64 -cpu "$cpu" build/default/fuzz/fuzz_frame_rotation_replay \
      fuzz/corpus/frame_rotation fuzz/regressions/frame_rotation
  done
  # model:level, as each model's CPUID reports it (qemu 7.2): qemu64 has SSE3
  # but no SSSE3, Sandy Bridge AVX (saved by the OS) but no AVX2. qemu's
  # translator has no AVX-512 and clears its bits, so Skylake-Server, whose
  # model names them, must get avx2: the level follows the bits, not the name.
  emulated_levels qemu-x86_64 build/default "qemu64:sse2 core2duo:ssse3 Nehalem:ssse3 \
    SandyBridge:ssse3 Haswell:avx2 Skylake-Server:avx2" AVX2 AVX512
}

# emulated_levels QEMU BUILD "MODEL:LEVEL..." NAME...: each emulated model
# runs BUILD's rotation_level and must choose its LEVEL, alone and under a
# ZVUTILS_ISA cap at each of the build's levels (`rotation_level --list`),
# which gives the lower of the two, and at each NAME, which is no level and
# is ignored. qemu's notes on CPUID
# bits its translator lacks are left out.
emulated_levels() {
  local qemu=$1 program=$2/tests/frame_rotation/rotation_level models=$3
  shift 3
  local levels model level cap want k
  mapfile -t levels < <("$qemu" "$program" --list)
  for model in $models; do
    level=${model#*:} model=${model%:*}
    for cap in "" "${levels[@]}" "$@"; do
      want=$level
      for k in "${levels[@]}"; do
        [ "$k" = "$level" ] && break
        [ "$k" = "$cap" ] && want=$cap && break
      done
      local envs=(-u ZVUTILS_ISA)
      [ -n "$cap" ] && envs=("ZVUTILS_ISA=$cap")
      echo "-- $qemu -cpu $model rotation_level${cap:+, ZVUTILS_ISA=$cap}: $want"
      env "${envs[@]}" "$qemu" -cpu "$model" "$program" "$want" \
        2> >(grep -v "TCG doesn't support requested feature" >&2) >/dev/null
    done
  done
}

# The generic family on this host: only the programs it checks are built
# (the rest of the suite does not depend on the family), each level but c
# absent, so whatever they run, they run at level c.
generic() {
  local dir=build/generic log=build/generic/build.log programs exe
  programs=(frame_rotation_tests rotation_level fuzz_frame_rotation_replay)
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" -DZV_ROTATION_ARCH=generic -DZV_WERROR=ON >"$log" 2>&1; then
    tail -40 "$log"
    echo "check generic: the configure failed (log $log)"
    return 1
  fi
  # The oracle where libyuv was found.
  cmake --build "$dir" --target help | grep frame_rotation_libyuv_tests >/dev/null &&
    programs+=(frame_rotation_libyuv_tests)
  if ! cmake --build "$dir" --target "${programs[@]}" >>"$log" 2>&1; then
    tail -40 "$log"
    echo "check generic: the build failed (log $log)"
    return 1
  fi
  if grep -Ei "warning:|cmake warning" "$log"; then
    echo "check generic: the build warned (log $log)"
    return 1
  fi
  [ "$("$dir"/tests/frame_rotation/rotation_level --list)" = c ]
  env -u ZVUTILS_ISA "$dir"/tests/frame_rotation/rotation_level c >/dev/null
  for exe in frame_rotation_tests frame_rotation_libyuv_tests; do
    [ -x "$dir/tests/frame_rotation/$exe" ] || continue
    echo "-- $exe"
    env -u ZVUTILS_ISA "$dir/tests/frame_rotation/$exe" --gtest_brief=1
  done
  echo "-- fuzz_frame_rotation_replay"
  "$dir"/fuzz/fuzz_frame_rotation_replay fuzz/corpus/frame_rotation fuzz/regressions/frame_rotation
}

# Only the rotation test program: the library's other code has no pointer
# arithmetic on caller-provided sizes.
clang_ubsan() {
  local dir=build/clang-ubsan
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14 -DZV_WERROR=ON -DZV_SANITIZE=undefined >/dev/null
  cmake --build "$dir" --target frame_rotation_tests >/dev/null
  "$dir"/tests/frame_rotation/frame_rotation_tests --gtest_brief=1
}

checks=("$@")
[ ${#checks[@]} -eq 0 ] && checks=(aarch64 asan tsan matrix x86-cpus generic clang-ubsan)
expanded=()
for c in "${checks[@]}"; do
  case "$c" in
    matrix) expanded+=(gcc-release gcc-debug gcc-minsizerel clang-release) ;;
    *) expanded+=("$c") ;;
  esac
done
for c in "${expanded[@]}"; do
  echo "== check $c"
  start=$(date +%s)
  case "$c" in
    aarch64 | asan | tsan)
      cmake --preset "$c" >/dev/null
      cmake --build --preset "$c" >/dev/null
      ctest --preset "$c"
      # Every core has NEON; qemu's default one (max) also has SVE2.
      if [ "$c" = aarch64 ]; then
        emulated_levels qemu-aarch64 build/aarch64 \
          "cortex-a53:neon cortex-a76:neon neoverse-n1:neon max:neon" NEON
      fi
      ;;
    gcc-release) plain_build "$c" Release gcc g++ ;;
    gcc-debug) plain_build "$c" Debug gcc g++ ;;
    gcc-minsizerel) plain_build "$c" MinSizeRel gcc g++ ;;
    clang-release) plain_build "$c" Release clang-14 clang++-14 ;;
    x86-cpus) x86_cpus ;;
    generic) generic ;;
    clang-ubsan) clang_ubsan ;;
    *)
      echo "check.sh: unknown check '$c'" >&2
      exit 2
      ;;
  esac
  echo "== check $c passed in $(($(date +%s) - start)) s"
done
