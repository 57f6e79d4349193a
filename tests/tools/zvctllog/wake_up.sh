#!/usr/bin/env bash
# zvctllog --follow at its wake-ups, each event placed between two of them by
# a preloaded module (follow_hooks.cpp), not raced against the poll
# interval: a file cut and written again within one interval or between two
# reads, cut inside the partial record held, a file that can no longer be
# looked at, a socket output whose peer goes while nothing is written.
#
# Usage: wake_up.sh ZVCTLLOG RECORDS.BIN HOOKS.SO WORKDIR [EMULATOR...]
# RECORDS.CSV beside RECORDS.BIN holds the records' CSV lines.
set -euo pipefail
tool=$1 records=$2 hooks=$3 work=$4
shift 4
launch=("$@" "$tool")
# shellcheck source-path=SCRIPTDIR
source "${BASH_SOURCE[0]%/*}/records.sh"
mkdir -p "$work"
cd "$work"
# shellcheck source-path=SCRIPTDIR
source "${BASH_SOURCE[0]%/*}/hooks.sh"
hook_preload "$hooks" "$@"
# Expanded by the shell that system() starts in the tool, not here.
# shellcheck disable=SC2016
stop='kill -TERM $PPID'

fail() {
  echo "FAILED ($name): $*"
  echo "--- stdout:"; cat out.csv
  echo "--- stderr:"; cat err.txt
  exit 1
}
# Runs the tool on log.bin with the wake-up actions given, then checks its
# status, its stderr (one line, or none for '-') and its CSV lines after the
# header (record numbers, '-' for none; '?' for an output not a file).
run() {
  local want_status=$1 want_err=$2 want_lines=$3 status=0 r
  shift 3
  timeout -k 5 20 env "${preload[@]}" "$@" "${launch[@]}" -f --csv --no-header log.bin \
    > out.csv 2> err.txt || status=$?
  expect_end "$status" "$want_status" "$want_err"
  [ "$want_lines" = '?' ] && return
  : > want.csv
  for r in ${want_lines//,/ }; do [ "$r" = - ] || line "$r" >> want.csv; done
  cmp -s want.csv out.csv || fail "stdout is not the CSV lines of records $want_lines"
}
cut="zvctllog: log.bin: file truncated"
dropped="$cut; partial record of 7 bytes at offset 64 dropped"

# Written again, to at least the size read: within one interval (WAKE_1,
# the look after the wait sees it), between two reads with no wait between
# them (READ_2: the tool stalled by its output, say), or between the look
# after a wake-up and the read after it (READ_3). The bytes read no longer
# match, so the file is read again from its start; 7 bytes of a record held
# (h2) are dropped, never joined to the new bytes at their offset, and no
# read goes on into the new file unsaid.
#   name                           old     new      when    end     stderr  lines
refills=(
  "refilled                        0,1     2,2,0    WAKE_1  WAKE_2  cut     0,1,2,2,0"
  "refilled_partial                0,1,h2  2,2,1    WAKE_1  WAKE_2  dropped 0,1,2,2,1"
  "refilled_between_reads          0,1     0,2,1    READ_2  WAKE_1  cut     0,1,0,2,1"
  "refilled_between_reads_partial  0,1,h2  2,2,1,0  READ_2  WAKE_1  dropped 0,1,2,2,1,0"
  "refilled_after_wake_up          0,1,h2  2,2,1,0  READ_3  WAKE_2  dropped 0,1,2,2,1,0"
)
records_of() {
  local r
  for r in ${1//,/ }; do
    if [ "${r#h}" != "$r" ]; then record_head "${r#h}"; else record "$r"; fi
  done
}
for refill in "${refills[@]}"; do
  read -r name old new when end message lines <<<"$refill"
  records_of "$old" > log.bin
  records_of "$new" > new.bin
  run 0 "${!message}" "$lines" "ZVCTLLOG_$when=cat new.bin > log.bin" "ZVCTLLOG_$end=$stop"
done
# Cut to 66 bytes, inside the 7 bytes held but past the last whole record.
name=cut_inside_partial
{ record 0; record 1; record_head 2; } > log.bin
run 0 "$dropped" 0,1,0,1 ZVCTLLOG_WAKE_1='truncate -s 66 log.bin' ZVCTLLOG_WAKE_2="$stop"
# Grown by the rest of the record held: nothing to report.
name=grown
{ record 0; record_head 1; } > log.bin
record_rest 1 > rest.bin
run 0 - 0,1 ZVCTLLOG_WAKE_1='cat rest.bin >> log.bin' ZVCTLLOG_WAKE_2="$stop"
# The file can no longer be looked at: the error, status 2.
name=fstat_fails
record 0 > log.bin
run 2 "zvctllog: cannot read log.bin: Input/output error" 0 ZVCTLLOG_WAKE_1=@fstat=EIO

# The output a socket whose peer goes while nothing is written: the end a
# write would have, by SIGPIPE or, with SIGPIPE ignored, its error.
record 0 > log.bin
name=socket_peer_gone
run 141 - '?' ZVCTLLOG_STDOUT=socket ZVCTLLOG_WAKE_1=@close-peer ZVCTLLOG_WAKE_2="$stop"
name=socket_peer_gone_sigpipe_ignored
(
  trap '' PIPE
  run 2 "zvctllog: cannot write output: Broken pipe" '?' ZVCTLLOG_STDOUT=socket \
    ZVCTLLOG_WAKE_1=@close-peer ZVCTLLOG_WAKE_2="$stop"
) || exit 1
echo "zvctllog --follow at its wake-ups: passed"
