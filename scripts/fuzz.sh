#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset: clang-14, ASan + UBSan) and runs
# each for a bounded time, starting from its seed corpus in fuzz/corpus.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]    (default 20 s, all)
# New inputs go to build/fuzz/work, never into the repository. A crash
# leaves its input in build/fuzz/artifacts and fails the run: copy it to
# fuzz/regressions/<target>/ so every build replays it from then on.
set -euo pipefail
usage() {
  echo "usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   TARGET: a folder of fuzz/corpus" >&"$1"
  exit $(($1 == 1 ? 0 : 2))
}
case ${1:-} in
  -h | --help) usage 1 ;;
esac
cd "$(dirname "$0")/.."
# The build presets leave the parallelism to this variable.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
seconds="${1:-20}"
shift || true
case $seconds in
  '' | *[!0-9]* | 0) echo "fuzz.sh: SECONDS_PER_TARGET is a whole number of seconds, not '$seconds'" >&2 && usage 2 ;;
esac
for t in "$@"; do
  [ -d "fuzz/corpus/$t" ] || { echo "fuzz.sh: no fuzz target '$t'" >&2 && usage 2; }
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in build/fuzz/fuzz/fuzz_*; do
    [ -x "$exe" ] && [ -f "$exe" ] && targets+=("${exe##*/fuzz_}")
  done
fi

work=build/fuzz/work
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
failed=()
for t in "${targets[@]}"; do
  rm -rf "${work:?}/$t"
  mkdir -p "$work/$t"
  cp fuzz/corpus/"$t"/* "$work/$t"/
  [ -d fuzz/regressions/"$t" ] && cp fuzz/regressions/"$t"/* "$work/$t"/
  # fuzz/<target>.options: further libFuzzer flags of one target.
  read -r -a extra <<<"$(cat fuzz/"$t".options 2>/dev/null || true)"
  echo "== fuzz $t for ${seconds}s ${extra[*]:-}"
  if build/fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$t-" ${extra[@]+"${extra[@]}"} "$work/$t" \
      >"$work/$t.log" 2>&1; then
    grep -E "^stat::number_of_executed_units|^Done" "$work/$t.log" || true
  else
    echo "fuzz $t FAILED (input in $artifacts, log $work/$t.log):"
    grep -E "ERROR|check failed|SUMMARY" "$work/$t.log" | head -5 || true
    failed+=("$t")
  fi
done
echo "fuzz: ${#targets[@]} targets, ${#failed[@]} failed ${failed[*]:-}"
[ ${#failed[@]} -eq 0 ]
