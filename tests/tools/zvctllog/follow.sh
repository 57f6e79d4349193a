#!/usr/bin/env bash
# zvctllog --follow as a person uses it: records appended to a file while it
# runs, a record arriving in two pieces, a --pid filter, SIGINT to end it;
# then a piped input that closes.
#
# Usage: follow.sh ZVCTLLOG RECORDS.BIN WORKDIR [EMULATOR...]
set -euo pipefail
tool=$1 records=$2 work=$3
shift 3
launch=("$@" "$tool")
mkdir -p "$work"
cd "$work"
rm -f log.bin out.csv err.txt

record() { dd if="$records" bs=32 skip="$1" count=1 status=none; }
fail() {
  echo "FAILED: $*"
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

# records.bin: pid 100, pid 2147483647, pid 1234.
want_line='0,1234,1240,7,-7,100000,-100000,2147483647'
{ record 0; record 2; } > log.bin
"${launch[@]}" --follow --csv --pid 1234 log.bin > out.csv 2> err.txt &
pid=$!
wait_lines 2
# A record's first 7 bytes: nothing is printed or reported while it waits.
record 2 | head -c 7 >> log.bin
sleep 0.5
[ "$(wc -l < out.csv)" -eq 2 ] || fail "a partial record was printed"
[ ! -s err.txt ] || fail "a partial record was reported"
record 2 | tail -c +8 >> log.bin
wait_lines 3
{ record 1; record 2; } >> log.bin
wait_lines 4
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGINT"
printf 'time_ms,pid,tid,value1,value2,value3,value4,value5\n%s\n%s\n%s\n' \
  "$want_line" "$want_line" "$want_line" > want.csv
cmp -s want.csv out.csv || fail "output differs from want.csv"
[ ! -s err.txt ] || fail "stderr not empty"

# A pipe: follow ends when the writer closes it, printing every record, and
# a record cut short at the close is reported as without --follow.
{ record 0; sleep 0.3; record 1; record 2 | head -c 5; } |
  "${launch[@]}" -f --no-header --csv > out.csv 2> err.txt && status=0 || status=$?
[ "$status" -eq 1 ] || fail "exit status $status for a pipe ending in a partial record"
[ "$(wc -l < out.csv)" -eq 2 ] || fail "pipe: expected 2 records"
grep -q 'trailing partial record of 5 bytes at offset 64' err.txt || fail "pipe: partial not reported"
echo "zvctllog --follow: passed"
