# shellcheck shell=bash disable=SC2154
# Sourced by the --follow scripts, with $records naming RECORDS.BIN: its
# records one at a time, and their CSV lines from RECORDS.CSV beside it.
# records.bin: pid 100, pid 2147483647, pid 1234. Each record's first bytes
# differ from the others', so a partial record that lost its first bytes, or
# a record joined from two, cannot pass for one.
csv=${records%.bin}.csv
record() { dd if="$records" bs=32 skip="$1" count=1 status=none; }
record_head() { record "$1" | head -c 7; }
record_rest() { record "$1" | tail -c +8; }
header() { head -n 1 "$csv"; }
line() { sed -n "$(($1 + 2))p" "$csv"; }
