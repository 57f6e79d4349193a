#!/usr/bin/env bash
# zvctllog --follow as a person uses it, in tables of cases: records appended
# to a file while it runs, a record arriving in two pieces, a --pid filter,
# SIGINT or SIGTERM to end it; the file truncated under it; the output's
# reader going away, also from a piped or terminal input held open; then a
# piped input that closes. Every wait is for an
# observable event, with a deadline of 20 s.
#
# Usage: follow.sh ZVCTLLOG RECORDS.BIN WORKDIR [EMULATOR...]
# RECORDS.CSV beside RECORDS.BIN holds the records' CSV lines.
set -euo pipefail
tool=$1 records=$2 work=$3
shift 3
launch=("$@" "$tool")
# shellcheck source-path=SCRIPTDIR
source "${BASH_SOURCE[0]%/*}/records.sh"
mkdir -p "$work"
cd "$work"

fail() {
  echo "FAILED ($case): $*"
  echo "--- stdout:"; cat out.csv
  echo "--- stderr:"; cat err.txt
  kill "$pid" 2>/dev/null || true
  exit 1
}
# Waits up to 20 s for out.csv to hold $1 lines.
wait_lines() {
  local i
  for ((i = 0; i < 400; i++)); do
    [ "$(wc -l < out.csv)" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "waited for $1 lines"
}
start() {
  rm -f out.csv err.txt
  "${launch[@]}" --follow --csv "$@" log.bin > out.csv 2> err.txt &
  pid=$!
}
# Ends the run with signal $1: status 0, stdout as want.csv.
stop() {
  kill -"$1" "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after SIG$1"
  cmp -s want.csv out.csv || fail "output differs from: $(cat want.csv)"
}
# A partial record is neither printed nor reported while it waits.
check_waiting() {
  sleep 0.3
  [ "$(wc -l < out.csv)" -eq "$1" ] || fail "a partial record was printed"
  [ ! -s err.txt ] || fail "a partial record was reported"
}

# Growing file: two whole records and 7 bytes of a third, all there at the
# start so that one read takes them together; then the rest of the third
# arrives (idle) or not (partial: the signal comes while it waits, which
# ends the run with status 0 and no report). PID: '-' for none.
expect() {
  { header; for r; do line "$r"; done; } |
    awk -F, -v pid="$filter" 'NR == 1 || pid == "-" || $2 == pid'
}
#   signal moment  pid
cases=(
  "INT     idle    -"
  "TERM    idle    -"
  "INT     partial -"
  "TERM    partial -"
  "INT     idle    2147483647"
)
for case in "${cases[@]}"; do
  read -r signal moment filter <<<"$case"
  filter_args=()
  [ "$filter" = - ] || filter_args=(--pid "$filter")
  { record 0; record 2; record_head 1; } > log.bin
  start ${filter_args[@]+"${filter_args[@]}"}
  expect 0 2 > want.csv
  wait_lines "$(wc -l < want.csv)"
  check_waiting "$(wc -l < want.csv)"
  if [ "$moment" = idle ]; then
    record_rest 1 >> log.bin
    expect 0 2 1 > want.csv
    wait_lines "$(wc -l < want.csv)"
  fi
  stop "$signal"
  [ ! -s err.txt ] || fail "stderr not empty"
done

# Truncated under the reader (a rotation that copies and truncates): cut to
# one record, shorter than what was read, while every record read was whole
# or while 7 bytes of one wait. Reported once, the partial record dropped,
# and the file read again from its start, and on as it grows.
#   held     message
cases=(
  "whole   zvctllog: log.bin: file truncated"
  "partial zvctllog: log.bin: file truncated; partial record of 7 bytes at offset 64 dropped"
)
for case in "${cases[@]}"; do
  read -r held message <<<"$case"
  { record 0; record 1; } > log.bin
  [ "$held" = partial ] && record_head 2 >> log.bin
  start
  wait_lines 3
  [ "$held" = partial ] && check_waiting 3
  record 2 > log.bin
  wait_lines 4
  record 0 >> log.bin
  wait_lines 5
  { header; line 0; line 1; line 2; line 0; } > want.csv
  stop TERM
  printf '%s\n' "$message" | cmp -s - err.txt || fail "stderr is not: $message"
done

# The output's reader goes (head takes the header line) while the program is
# idle or a partial record waits: it ends as a write there would end it, by
# SIGPIPE (status 141 from the shell), or, with SIGPIPE ignored, with the
# write's error and status 2.
#   moment  sigpipe status stderr
cases=(
  "idle    default 141"
  "partial default 141"
  "idle    ignored 2   zvctllog: cannot write output: Broken pipe"
)
for case in "${cases[@]}"; do
  read -r moment sigpipe want_status message <<<"$case"
  record 0 > log.bin
  [ "$moment" = partial ] && record_head 1 >> log.bin
  pid=
  set +e
  (
    [ "$sigpipe" = ignored ] && trap '' PIPE
    exec timeout 20 "${launch[@]}" -f --csv log.bin 2> err.txt
  ) | head -n 1 > out.csv
  status=${PIPESTATUS[0]}
  set -e
  [ "$status" -ne 124 ] || fail "still running 20 s after its reader had gone"
  [ "$status" -eq "$want_status" ] || fail "exit status $status, expected $want_status"
  header | cmp -s - out.csv || fail "the reader did not get the header line"
  if [ -n "$message" ]; then
    printf '%s\n' "$message" | cmp -s - err.txt || fail "stderr is not: $message"
  else
    [ ! -s err.txt ] || fail "stderr not empty"
  fi
done

# A piped or terminal input that stays open and silent (a FIFO held open
# here, read directly or through a terminal that script(1) makes), or a
# FIFO named as FILE that no writer ever opens: the run still ends when the
# output's reader goes, by SIGPIPE.
cat > held.sh <<'EOS'
timeout 20 "$@" -f --csv 2> err.txt | head -n 1 > out.csv
echo "${PIPESTATUS[0]}" > status.txt
EOS
rm -f hold unopened
mkfifo hold unopened
exec 3<> hold
for input in pipe terminal unopened; do
  case=held_$input pid=
  rm -f out.csv err.txt status.txt
  if [ "$input" = pipe ]; then
    bash held.sh "${launch[@]}" < hold
  elif [ "$input" = unopened ]; then
    bash held.sh "${launch[@]}" unopened < /dev/null
  elif command -v script > /dev/null; then
    script -qec "bash held.sh $(printf '%q ' "${launch[@]}")" /dev/null < hold > /dev/null
  else
    echo "skipped ($case): script(1) is not installed"
    continue
  fi
  status=$(cat status.txt)
  [ "$status" -ne 124 ] || fail "still running 20 s after its reader had gone"
  [ "$status" -eq 141 ] || fail "exit status $status, expected 141"
  header | cmp -s - out.csv || fail "the reader did not get the header line"
  [ ! -s err.txt ] || fail "stderr not empty"
done
exec 3>&-

# A pipe: follow ends when the writer closes it, printing every record, and
# a record cut short at the close is reported as without --follow.
case=pipe pid=
{ record 0; sleep 0.3; record 1; record 2 | head -c 5; } |
  "${launch[@]}" -f --no-header --csv > out.csv 2> err.txt && status=0 || status=$?
[ "$status" -eq 1 ] || fail "exit status $status for a pipe ending in a partial record"
[ "$(wc -l < out.csv)" -eq 2 ] || fail "pipe: expected 2 records"
grep -q 'trailing partial record of 5 bytes at offset 64' err.txt || fail "pipe: partial not reported"
echo "zvctllog --follow: passed"
