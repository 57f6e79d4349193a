#!/usr/bin/env bash
# How zvctllog runs end, one table: SIGINT or SIGTERM whatever it is doing
# (waiting on an idle pipe, printing a backlog, following a /proc file), an
# input that is its own output, a file that cannot be looked at or read,
# before or while it is followed, and a file whose size says 0 while it
# holds bytes. What happens at a wait or a read is placed there by the
# preloaded module (follow_hooks.cpp); a signal from outside is sent once
# the run has printed its first line. Each run has 20 s before it counts as
# hung.
#
# Usage: ends.sh ZVCTLLOG RECORDS.BIN HOOKS.SO WORKDIR [EMULATOR...]
# RECORDS.CSV beside RECORDS.BIN holds the records' CSV lines.
set -euo pipefail
tool=$1 records=$2 hooks=$3 work=$4
shift 4
# shellcheck source-path=SCRIPTDIR
source "${BASH_SOURCE[0]%/*}/records.sh"
mkdir -p "$work"
cd "$work"
# shellcheck source-path=SCRIPTDIR
source "${BASH_SOURCE[0]%/*}/hooks.sh"
hook_preload "$hooks" "$@"
launch=("$@" "$tool")
pid=

fail() {
  echo "FAILED ($name): $*"
  echo "--- stdout (first lines):"; head -n 5 out.csv 2>/dev/null || true
  echo "--- stderr:"; cat err.txt
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  exit 1
}
# Waits up to 20 s for out.csv to hold a line.
wait_first_line() {
  local i
  for ((i = 0; i < 400; i++)); do
    [ -s out.csv ] && return 0
    sleep 0.05
  done
  fail "no line printed in 20 s"
}

# The inputs, by name: log.bin holding records 0 and 1; the same as stdin;
# stdin a FIFO held open here that never gets a byte; log.bin a sparse file
# of 64 MiB (2 Mi records of zeros, a backlog: a stop in its middle leaves
# far fewer printed); a /proc file, which says its size is 0.
rm -f held
mkfifo held
exec 3<> held
record 0 > record0.bin
input() {
  case $1 in
    file | stdin) { record 0; record 1; } > log.bin ;;
    sparse) rm -f log.bin && truncate -s 64M log.bin ;;
  esac
  case $1 in
    file | sparse) words=(log.bin) stdin=/dev/null ;;
    stdin) words=(-) stdin=log.bin ;;
    held) words=(-) stdin=held ;;
    proc) words=(/proc/version) stdin=/dev/null ;;
  esac
}

# What stdout must hold: record numbers ('-' for none), or
#   prefix    the CSV lines of the all-zero records, at least one, fewer
#             than the file holds: a stop that came in the middle
#   proc      what a run without --follow prints of the /proc file
#   unchanged the output is the input: it holds what it held
#   ?         not looked at
check_stdout() {
  local r
  case $1 in
    '?') ;;
    prefix)
      local n
      n=$(wc -l < out.csv)
      if [ "$n" -lt 1 ] || [ "$n" -ge $((64 * 1024 * 1024 / 32)) ]; then
        fail "$n records printed, not a stop in the middle of the backlog"
      fi
      head -c "$(stat -c %s out.csv)" zeros.csv | cmp -s - out.csv || fail "stdout is not a prefix"
      ;;
    proc)
      "${launch[@]}" --csv --no-header /proc/version > want.csv 2>/dev/null || true
      cmp -s want.csv out.csv || fail "stdout is not the records of /proc/version, once"
      ;;
    unchanged)
      { record 0; record 1; } | cmp -s - log.bin || fail "the input was written"
      ;;
    *)
      : > want.csv
      for r in ${1//,/ }; do [ "$r" = - ] || line "$r" >> want.csv; done
      cmp -s want.csv out.csv || fail "stdout is not the CSV lines of records $1"
      ;;
  esac
}
# The CSV line of an all-zero record, many times, for `prefix`.
awk 'BEGIN { for (i = 0; i < 100000; i++) print "0,0,0,0,0,0,0,0" }' > zeros.csv

# name | input | options | output: a new file, the input itself by '>>'
# or '1<>', or a pipe held here, filled before the run and never read
# ('stalled') | actions: the module's (VAR=ACTION, ',' between) or a signal
# sent once the first line is out (INT, TERM) | status | stderr ('-' for
# none) | stdout
ends=(
  # Stopped while waiting on an idle pipe, and while printing a backlog:
  # the records before the stop are printed, status 0, nothing on stderr.
  "idle_pipe_sigint|held|-f --csv|new|INT|0|-|h"
  "idle_pipe_sigterm|held|-f --csv|new|TERM|0|-|h"
  "idle_pipe_sigint_at_wait|held|-f --csv --no-header|new|WAKE_1=@signal=INT|0|-|-"
  "backlog_sigint|sparse|-f --csv --no-header|new|READ_2=@signal=INT|0|-|prefix"
  "backlog_sigterm|sparse|-f --csv --no-header|new|READ_3=@signal=TERM|0|-|prefix"
  # Stopped while the output takes nothing: stdout a full pipe whose reader
  # never reads; what is left unwritten is dropped.
  "stalled_output_sigint|sparse|-f --csv --no-header|stalled|READ_1=@signal=INT|0|-|?"
  # A /proc file: its records once, then waits; never reported as cut.
  "proc_followed|proc|-f --csv --no-header|new|WAKE_1=true,WAKE_2=true,WAKE_3=@signal=TERM|0|-|proc"
  # A file whose size says 0 while it holds bytes, grown: only the new
  # record is printed, and nothing is reported.
  "sizeless_grown|file|-f --csv --no-header|new|LOAD=@size=0,WAKE_1=cat record0.bin >> log.bin,WAKE_2=true,WAKE_3=@signal=TERM|0|-|0,1,0"
  # The input is the output, named or as stdin, with --follow or not, by
  # another name: refused before a byte is written, status 2.
  "own_output|file|--csv|>>|-|2|zvctllog: log.bin: input file is output file|unchanged"
  "own_output_followed|file|-f --csv|>>|-|2|zvctllog: log.bin: input file is output file|unchanged"
  "own_output_stdin|stdin|-f|>>|-|2|zvctllog: stdin: input file is output file|unchanged"
  "own_output_read_write|file|--json|1<>|-|2|zvctllog: log.bin: input file is output file|unchanged"
  # The file cannot be looked at or read, at the start or while followed:
  # the error, never taken for a cut, status 2.
  "fstat_fails_at_open|file|--csv --no-header|new|LOAD=@fstat=EIO|2|zvctllog: cannot read log.bin: Input/output error|-"
  "read_fails|file|--csv --no-header|new|READ_1=@read=EIO|2|zvctllog: cannot read log.bin: Input/output error|-"
  "read_fails_followed|file|-f --csv --no-header|new|READ_2=@read=EIO|2|zvctllog: cannot read log.bin: Input/output error|0,1"
  "read_fails_after_wake_up|file|-f --csv --no-header|new|WAKE_1=cat record0.bin >> log.bin,READ_3=@read=EIO,WAKE_2=@signal=TERM|2|zvctllog: cannot read log.bin: Input/output error|0,1"
  "check_fails_at_wake_up|file|-f --csv --no-header|new|WAKE_1=@pread=EIO,WAKE_2=@signal=TERM|2|zvctllog: cannot read log.bin: Input/output error|0,1"
  "check_fails_sizeless|file|-f --csv --no-header|new|LOAD=@size=0,WAKE_1=@pread=EIO,WAKE_2=@signal=TERM|2|zvctllog: cannot read log.bin: Input/output error|0,1"
  "check_fails_after_read|file|-f --csv --no-header|new|WAKE_1=cat record0.bin >> log.bin,READ_3=@pread=EIO,WAKE_2=@signal=TERM|2|zvctllog: cannot read log.bin: Input/output error|0,1"
)
for end in "${ends[@]}"; do
  IFS='|' read -r name in options output actions want_status want_err want_out <<<"$end"
  input "$in"
  read -r -a opts <<<"$options"
  envs=("${preload[@]}")
  signal=
  case $actions in
    -) ;;
    INT | TERM) signal=$actions ;;
    *)
      IFS=',' read -r -a acts <<<"$actions"
      for a in "${acts[@]}"; do envs+=("ZVCTLLOG_$a"); done
      ;;
  esac
  rm -f out.csv err.txt
  : > out.csv
  status=0
  case $output in
    new)
      timeout -k 5 20 env "${envs[@]}" "${launch[@]}" "${opts[@]}" "${words[@]}" \
        < "$stdin" > out.csv 2> err.txt &
      ;;
    '>>')
      timeout -k 5 20 env "${envs[@]}" "${launch[@]}" "${opts[@]}" "${words[@]}" \
        < "$stdin" >> log.bin 2> err.txt &
      ;;
    '1<>')
      timeout -k 5 20 env "${envs[@]}" "${launch[@]}" "${opts[@]}" "${words[@]}" \
        < "$stdin" 1<> log.bin 2> err.txt &
      ;;
    stalled)
      rm -f stalled
      mkfifo stalled
      exec 4<> stalled
      # Written without blocking until the pipe takes no more, whatever its
      # size.
      dd if=/dev/zero of=stalled bs=4096 count=1024 oflag=nonblock status=none 2>/dev/null || true
      timeout -k 5 20 env "${envs[@]}" "${launch[@]}" "${opts[@]}" "${words[@]}" \
        < "$stdin" > stalled 2> err.txt &
      ;;
  esac
  pid=$!
  if [ -n "$signal" ]; then
    wait_first_line
    # timeout passes the signal on to the tool.
    kill -"$signal" "$pid"
  fi
  wait "$pid" || status=$?
  pid=
  [ "$output" != stalled ] || exec 4>&-
  expect_end "$status" "$want_status" "$want_err"
  if [ "$want_out" = h ]; then
    header | cmp -s - out.csv || fail "stdout is not the header line"
  else
    check_stdout "$want_out"
  fi
done
exec 3>&-
echo "zvctllog's ends: passed"
