#!/usr/bin/env bash
# A write error that passes: the output file reaches the file-size limit
# (ulimit -f, SIGXFSZ ignored) in the middle of the run, then is emptied (as
# a disk is freed) before the last write, which succeeds. The records lost
# at the limit must still make zvctllog fail with the error's message.
#
# Usage: write_error.sh ZVCTLLOG RECORDS.BIN WORKDIR [EMULATOR...]
set -euo pipefail
tool=$1 records=$2 work=$3
shift 3
launch=("$@" "$tool")
mkdir -p "$work"
cd "$work"
rm -f input out.csv err.txt
mkfifo input

fail() {
  echo "FAILED: $*"
  echo "--- stderr:"; cat err.txt
  exit 1
}

# The output is buffered in blocks of the file's preferred I/O size; the
# limit is one such block (in KiB, at least 1), with 100 bytes already
# there, so the first write of a full buffer crosses it.
head -c 100 /dev/zero > out.csv
block=$(stat -c %o out.csv)
limit=$(((block + 1023) / 1024 * 1024))
(
  trap '' XFSZ
  ulimit -f $((limit / 1024))
  exec "${launch[@]}" --csv < input >> out.csv 2> err.txt
) &
pid=$!
exec 3> input
# Half as much again as a buffer (the CSV lines of the three records are
# 126 bytes), so one write of a full buffer happens before the input ends.
for ((i = 0; i < block * 3 / 2 / 126 + 1; i++)); do cat "$records" >&3; done
# That write has met the limit once the file is at the limit.
for ((i = 0; i < 400; i++)); do
  [ "$(stat -c %s out.csv)" -ge "$limit" ] && break
  sleep 0.05
done
[ "$(stat -c %s out.csv)" -eq "$limit" ] || fail "the output never reached the limit"
: > out.csv
exec 3>&-
status=0
wait "$pid" || status=$?
[ "$status" -eq 2 ] || fail "exit status $status, expected 2"
grep -qx 'zvctllog: cannot write output: File too large' err.txt || fail "no write error reported"
echo "zvctllog: earlier write error: passed"
