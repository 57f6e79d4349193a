#!/usr/bin/env bash
# Runs zvrotate and ffmpeg on the same four jobs, all at 90 degrees, with the
# inputs and outputs in RAM, and prints what each costs:
#   raw1080  1080p I420 raw file -> NV21 file
#   y4m1080  1080p Y4M file -> Y4M file
#   pipe1080 1080p Y4M from an ffmpeg producer through a pipe -> NV21 file
#   raw4k    2160p I420 raw file -> NV21 file
# ffmpeg runs the command a user would type for the same bytes (transpose=1,
# then -pix_fmt nv21 rawvideo or yuv4mpegpipe), at its default thread count;
# with --single-thread also with -threads 1 -filter_threads 1 as a third
# column. First every job's outputs are compared byte for byte (Y4M stream
# headers may differ only in ffmpeg's X parameters), then the runs are
# interleaved (zvrotate, ffmpeg, zvrotate, ...), every contender pinned to
# the same core (sched_setaffinity, as taskset does), the output removed
# before each run. Printed: medians of wall time, user+sys CPU time and peak
# resident memory, and zvrotate / ffmpeg. On the pipe job the wall time is
# the whole pipeline's (from starting the producer to both exiting), CPU and
# memory the consumer's; the producer is the same command for both, runs on
# its own core, and is also timed alone into cat (the pipeline's floor).
# ffmpeg starts in about 0.1 s, zvrotate in about 0.01 s, so the ratios of
# the whole jobs depend on the frame count: one-frame runs of the file jobs,
# interleaved with the others, give each command's fixed cost and its cost
# per further frame, printed as a second table.
#
# The floor of every file job is a plain copy of its input's bytes into a
# new file (cat in >out, which the kernel copies with copy_file_range), timed
# in the same rounds and printed as a table of zvrotate / copy; --angle0 adds
# zvrotate at 0 degrees beside it, so that the rotation's share shows apart
# from the reading and writing. With --disk the folder is on a disk: the
# copy and ffmpeg are then timed each followed by sync (zvrotate fsyncs its
# output itself before the rename), and the copy also followed by an fsync
# of its output alone; --against PATH times a second zvrotate build beside
# the first.
#
# Needs ffmpeg, a C compiler (cc, for the small program that measures each
# run) and cmp.
#
# Usage: bench/zvrotate-vs-ffmpeg.sh [OPTION]...  (--help for the options)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<EOF
Usage: $0 [OPTION]...
Times zvrotate against ffmpeg on four jobs (1080p raw -> NV21, 1080p Y4M ->
Y4M, 1080p Y4M pipe -> NV21, 4K raw -> NV21), files in RAM, after checking
that both write the same bytes; then the fixed and per-frame cost of each.

  --zvrotate PATH     the zvrotate to time (default:
                      build/default/tools/zvrotate/zvrotate; build it with
                      cmake --preset default &&
                      cmake --build --preset default --target zvrotate)
  --dir DIR           where the job folder is made; should be a tmpfs
                      (default: \${TMPDIR:-/dev/shm})
  --runs N            timed runs of each contender per job (default 5)
  --frames-1080 N     frames in the 1080p inputs (default 60)
  --frames-4k N       frames in the 4K input (default 15)
  --jobs LIST         comma-separated subset of raw1080,y4m1080,pipe1080,raw4k
  --single-thread     also time ffmpeg with -threads 1 -filter_threads 1
  --angle0            also time zvrotate at 0 degrees on the file jobs
  --against PATH      also time this zvrotate (an older build) on every job
  --disk              DIR is on a disk: time the copy and ffmpeg followed by
                      sync, and the copy followed by an fsync of its output
  -h, --help          this text

Environment: ZV_BENCH_CORE, the core every timed process runs on (default
1); ZV_BENCH_PRODUCER_CORE, the core of the pipe job's producer (default
the next core).
The job folder is removed on exit.
EOF
}

die() {
  echo "$0: $*" >&2
  exit 2
}

zvrotate=$root/build/default/tools/zvrotate/zvrotate
base=${TMPDIR:-/dev/shm}
runs=5
frames_1080=60
frames_4k=15
jobs=raw1080,y4m1080,pipe1080,raw4k
single_thread=0
angle0=0
against=
disk=0
while [ $# -gt 0 ]; do
  case $1 in
    --zvrotate) zvrotate=${2:?--zvrotate needs a path}; shift ;;
    --dir) base=${2:?--dir needs a folder}; shift ;;
    --runs) runs=${2:?--runs needs a number}; shift ;;
    --frames-1080) frames_1080=${2:?--frames-1080 needs a number}; shift ;;
    --frames-4k) frames_4k=${2:?--frames-4k needs a number}; shift ;;
    --jobs) jobs=${2:?--jobs needs a list}; shift ;;
    --single-thread) single_thread=1 ;;
    --angle0) angle0=1 ;;
    --against) against=${2:?--against needs a path}; shift ;;
    --disk) disk=1 ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done
for n in "$runs" "$frames_1080" "$frames_4k"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || die "not a positive number: $n"
done
IFS=, read -r -a job_list <<<"$jobs"
for j in "${job_list[@]}"; do
  case $j in
    raw1080 | y4m1080 | pipe1080 | raw4k) ;;
    *) die "unknown job: $j (raw1080, y4m1080, pipe1080, raw4k)" ;;
  esac
done

for tool in ffmpeg cc cmp; do
  command -v "$tool" >/dev/null || die "$tool is not installed (apt-get install ffmpeg gcc diffutils)"
done
[ -x "$zvrotate" ] || die "no zvrotate at $zvrotate: build it (cmake --preset default && cmake --build --preset default --target zvrotate) or pass --zvrotate PATH"
zvrotate=$(cd "$(dirname "$zvrotate")" && pwd)/$(basename "$zvrotate")
if [ -n "$against" ]; then
  [ -x "$against" ] || die "no zvrotate at $against"
  against=$(cd "$(dirname "$against")" && pwd)/$(basename "$against")
fi
cores=$(nproc)
core=${ZV_BENCH_CORE:-1}
producer_core=${ZV_BENCH_PRODUCER_CORE:-$(((core + 1) % cores))}
[ -d "$base" ] || die "no folder $base"
if [ "$disk" = 0 ]; then
  [ "$(stat -f -c %T "$base")" = tmpfs ] || echo "warning: $base is not a tmpfs; the jobs time the disk too (see --disk)" >&2
fi

# Room for every input and two outputs of each job, with a margin.
frame_1080=$((1920 * 1080 * 3 / 2))
frame_4k=$((3840 * 2160 * 3 / 2))
need=$(((5 * frames_1080 * frame_1080 + 3 * frames_4k * frame_4k) * 11 / 10 / 1024))
avail=$(df -Pk "$base" | awk 'NR == 2 { print $4 }')
[ "$avail" -ge "$need" ] || die "$base has $((avail / 1024)) MiB free, the jobs need $((need / 1024)) MiB"

work=$(mktemp -d "$base/zvrotate-jobs.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
cd "$work"

# measure CORE PRODUCER_CORE LOG CMD... [-- CONSUMER...] prints "wall_s
# cpu_s peak_kib" of CMD, or with CONSUMER (which reads CMD's stdout) the
# wall time of the whole pipeline and the CPU and peak of CONSUMER, from
# wait4: microsecond CPU times and the peak of exactly that process. It is a
# small C program because a process's peak RSS counts the memory of the one
# that forked it (a Python parent would add its own 10 MiB) and GNU time
# prints hundredths. The commands' stderr goes to LOG. With MEASURE_OUT set,
# CMD's stdout is that file, made anew; MEASURE_SYNC=sync adds a sync(),
# MEASURE_SYNC=fsync an fsync of MEASURE_OUT, after CMD, to the wall time.
cat >measure.c <<'EOF'
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static pid_t start(char **argv, int core, int in, int out, int err) {
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    exit(2);
  }
  if (pid == 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
      perror("sched_setaffinity");
      _exit(127);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvp(argv[0], argv);
    perror(argv[0]);
    _exit(127);
  }
  return pid;
}

static void reap(pid_t pid, const char *what, struct rusage *usage) {
  int status;
  if (wait4(pid, &status, 0, usage) < 0) {
    perror("wait4");
    exit(2);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s failed (wait status %d)\n", what, status);
    exit(1);
  }
}

static double seconds(struct timeval t) { return t.tv_sec + t.tv_usec / 1e6; }

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: measure CORE PRODUCER_CORE LOG CMD... [-- CONSUMER...]\n");
    return 2;
  }
  int core = atoi(argv[1]), producer_core = atoi(argv[2]);
  int log = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (log < 0 || null < 0) {
    perror(argv[3]);
    return 2;
  }
  char **cmd = argv + 4, **consumer = NULL;
  for (int i = 4; i < argc; i++) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      consumer = argv + i + 1;
      break;
    }
  }
  struct timespec t0, t1;
  struct rusage usage, ignored;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  if (consumer) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      perror("pipe");
      return 2;
    }
    pid_t producer = start(cmd, producer_core, null, fds[1], log);
    pid_t measured = start(consumer, core, fds[0], null, log);
    close(fds[0]);
    close(fds[1]);
    reap(measured, "consumer", &usage);
    reap(producer, "producer", &ignored);
  } else {
    const char *to = getenv("MEASURE_OUT"), *sync_how = getenv("MEASURE_SYNC");
    int out = to ? open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : null;
    if (out < 0) {
      perror(to);
      return 2;
    }
    reap(start(cmd, core, null, out, log), "command", &usage);
    if (sync_how && strcmp(sync_how, "sync") == 0) sync();
    if (sync_how && strcmp(sync_how, "fsync") == 0 && fsync(out) != 0) {
      perror("fsync");
      return 2;
    }
    if (out != null) close(out);
  }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  printf("%.6f %.6f %ld\n", (double)(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9,
         seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss);
  return 0;
}
EOF
cc -O2 -Wall -o measure measure.c || die "could not compile the measuring helper with cc"

ff=(ffmpeg -nostdin -v error -y)
ff_t1=(-threads 1 -filter_threads 1)

echo "Making the inputs in $work ($frames_1080 frames of 1080p, $frames_4k of 4K, ffmpeg's testsrc2)"
"${ff[@]}" -f lavfi -i "testsrc2=size=1920x1080:rate=25" -frames:v "$frames_1080" \
  -f rawvideo -pix_fmt yuv420p in1080.yuv
"${ff[@]}" -f rawvideo -pix_fmt yuv420p -s 1920x1080 -r 25 -i in1080.yuv \
  -f yuv4mpegpipe -pix_fmt yuv420p in1080.y4m
if [[ ,$jobs, == *,raw4k,* ]]; then
  "${ff[@]}" -f lavfi -i "testsrc2=size=3840x2160:rate=25" -frames:v "$frames_4k" \
    -f rawvideo -pix_fmt yuv420p in4k.yuv
fi
producer=("${ff[@]}" -i in1080.y4m -f yuv4mpegpipe -pix_fmt yuv420p -)

# job_commands JOB OUT: sets kind (one or pipe), zv and ffc (the ffmpeg
# command before the output file and its thread options, which follow).
job_commands() {
  local out=$2
  kind=one
  case $1 in
    raw1080)
      zv=("$zvrotate" -s 1920x1080 -l i420 -a 90 in1080.yuv "$out")
      ffc=(-f rawvideo -pix_fmt yuv420p -s 1920x1080 -i in1080.yuv -vf transpose=1 -f rawvideo -pix_fmt nv21)
      ;;
    y4m1080)
      zv=("$zvrotate" -a 90 -o y4m in1080.y4m "$out")
      ffc=(-i in1080.y4m -vf transpose=1 -f yuv4mpegpipe -pix_fmt yuv420p)
      ;;
    pipe1080)
      kind=pipe
      zv=("$zvrotate" -a 90 - "$out")
      ffc=(-f yuv4mpegpipe -i - -vf transpose=1 -f rawvideo -pix_fmt nv21)
      ;;
    raw4k)
      zv=("$zvrotate" -s 3840x2160 -l i420 -a 90 in4k.yuv "$out")
      ffc=(-f rawvideo -pix_fmt yuv420p -s 3840x2160 -i in4k.yuv -vf transpose=1 -f rawvideo -pix_fmt nv21)
      ;;
  esac
}

# contender_command JOB CONTENDER OUT: sets cmd (and kind, and sync_how,
# what follows the command in its time). CONTENDER.1 is the same command
# converting only the first frame.
contender_command() {
  local zv1=() ff1=() c=${2%.1}
  job_commands "$1" "$3"
  [[ $2 == *.1 ]] && zv1=(--frames 1) ff1=(-frames:v 1)
  sync_how=
  [[ $disk = 1 && $c == ffmpeg* ]] && sync_how=sync
  case ${c%+*} in
    zvrotate) cmd=("${zv[0]}" "${zv1[@]}" "${zv[@]:1}") ;;
    zvrotate-0)
      # The same job not turned: what reading and writing cost alone.
      cmd=("${zv[0]}" "${zv1[@]}")
      for ((i = 1; i < ${#zv[@]}; i++)); do
        [ "${zv[i - 1]}" = -a ] && cmd+=(0) || cmd+=("${zv[i]}")
      done
      ;;
    before) cmd=("$against" "${zv1[@]}" "${zv[@]:1}") ;;
    copy)
      # The input's bytes into a new file, as a plain copy: the floor of
      # every file job.
      cmd=(cat "${zv[-2]}")
      case $c in
        copy+sync) sync_how=sync ;;
        copy+fsync) sync_how=fsync ;;
      esac
      ;;
    ffmpeg) cmd=("${ff[@]}" "${ffc[@]}" "${ff1[@]}" "$3") ;;
    ffmpeg-t1) cmd=("${ff[@]}" "${ffc[@]}" "${ff_t1[@]}" "${ff1[@]}" "$3") ;;
    floor) cmd=(cat) ;; # the producer alone: what no consumer can beat
  esac
}

# measure JOB CONTENDER OUT: one run, prints "wall cpu peak".
measure() {
  local fail=0
  contender_command "$@"
  rm -f "$3"
  # Nothing of the run before is left for the disk to write.
  if [ "$disk" = 1 ]; then sync; fi
  if [ "$kind" = pipe ]; then
    ./measure "$core" "$producer_core" "$2.log" "${producer[@]}" -- "${cmd[@]}" || fail=1
  elif [[ $2 == copy* ]]; then
    MEASURE_OUT=$3 MEASURE_SYNC=$sync_how ./measure "$core" "$core" "$2.log" "${cmd[@]}" || fail=1
  else
    MEASURE_SYNC=$sync_how ./measure "$core" "$core" "$2.log" "${cmd[@]}" || fail=1
  fi
  if [ "$fail" = 1 ]; then
    cat "$2.log" >&2
    die "$1: $2 failed"
  fi
}

# without_x HEADER: the Y4M stream header without its X parameters.
without_x() {
  local -a words
  local w out=
  read -r -a words <<<"$1"
  for w in "${words[@]}"; do
    [[ $w == X* ]] || out+=" $w"
  done
  echo "$out"
}

# same_bytes JOB A B: whether the outputs agree; for Y4M the stream headers
# may differ only in X (application) parameters.
same_bytes() {
  local ha hb
  if [ "$1" != y4m1080 ]; then
    cmp "$2" "$3"
    return
  fi
  ha=$(head -n 1 "$2")
  hb=$(head -n 1 "$3")
  if [ "$(without_x "$ha")" != "$(without_x "$hb")" ]; then
    echo "Y4M headers differ: '$ha' and '$hb'"
    return 1
  fi
  cmp -i "$((${#ha} + 1)):$((${#hb} + 1))" "$2" "$3"
}

contenders=(zvrotate ffmpeg)
[ "$single_thread" = 1 ] && contenders+=(ffmpeg-t1)
[ -n "$against" ] && contenders+=(before)
# Timed on the file jobs beside the others, first the one the ratios are
# taken against.
floors=(copy)
[ "$disk" = 1 ] && floors=(copy+sync copy+fsync copy)
[ "$angle0" = 1 ] && floors+=(zvrotate-0)

echo "Checking the bytes"
for job in "${job_list[@]}"; do
  for c in "${contenders[@]}"; do
    measure "$job" "$c" "$job.$c.out" >/dev/null
  done
  for c in "${contenders[@]:1}"; do
    same_bytes "$job" "$job.zvrotate.out" "$job.$c.out" || die "$job: zvrotate and $c wrote different bytes"
  done
  echo "  $job: same bytes ($(stat -c %s "$job.zvrotate.out") bytes)"
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Timing: $runs interleaved runs per job, on core $core (pipe producer on core $producer_core)"
declare -A med
for job in "${job_list[@]}"; do
  # One-frame runs give the fixed cost of each command and so its cost per
  # further frame; the pipe's producer cannot stop after one frame.
  timed=("${contenders[@]}")
  if [ "$job" = pipe1080 ]; then
    timed+=(floor)
  else
    timed+=("${contenders[@]/%/.1}" "${floors[@]}")
  fi
  for c in "${timed[@]}"; do
    : >"$job.$c.times"
  done
  for ((r = 0; r < runs; r++)); do
    for c in "${timed[@]}"; do
      measure "$job" "$c" "$job.$c.out" >>"$job.$c.times"
    done
  done
  for c in "${timed[@]}"; do
    for f in 1 2 3; do
      med[$job.$c.$f]=$(cut -d' ' -f$f "$job.$c.times" | median)
    done
  done
done

echo
echo "$(uname -m), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(date -u +%Y-%m-%d)"
echo "zvrotate $("$zvrotate" --version 2>&1 | head -n 1 | sed 's/^zvrotate //'); ffmpeg $(ffmpeg -version | head -n 1 | cut -d' ' -f3)"
echo "$(stat -f -c %T "$work") in $work, load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ffmpeg threads: its default (automatic; every thread confined to core $core)"
[ "$single_thread" = 1 ] && echo "ffmpeg-t1: -threads 1 -filter_threads 1"
[ -n "$against" ] && echo "before: $against"
[ "$disk" = 1 ] && echo "On the disk: ffmpeg's time includes a sync() after it"
echo "Medians of $runs runs: wall and CPU (user+sys) in seconds, peak RSS in MiB; ratio = zvrotate / ffmpeg"
row() { printf '%-9s %7s %7s %7s  %7s %7s %7s  %6s %6s %6s\n' "$@"; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
for c in "${contenders[@]:1}"; do
  echo
  [ "$c" = ffmpeg ] || echo "Against $c:"
  row "" "zvrotate" "" "" "$c" "" "" "ratio" "" ""
  row job wall cpu peak wall cpu peak wall cpu peak
  for job in "${job_list[@]}"; do
    zw=${med[$job.zvrotate.1]} zc=${med[$job.zvrotate.2]} zm=${med[$job.zvrotate.3]}
    fw=${med[$job.$c.1]} fc=${med[$job.$c.2]} fm=${med[$job.$c.3]}
    row "$job" "$(printf %.3f "$zw")" "$(printf %.3f "$zc")" "$(mib "$zm")" \
      "$(printf %.3f "$fw")" "$(printf %.3f "$fc")" "$(mib "$fm")" \
      "$(ratio "$zw" "$fw")" "$(ratio "$zc" "$fc")" "$(ratio "$zm" "$fm")"
  done
done
frames_of() { if [ "$1" = raw4k ]; then echo "$frames_4k"; else echo "$frames_1080"; fi; }
# per_frame JOB CONTENDER FIELD: milliseconds per frame after the first
# (with fewer than 10 frames the difference is mostly noise).
per_frame() {
  local n
  n=$(frames_of "$1")
  awk -v a="${med[$1.$2.$3]}" -v b="${med[$1.$2.1.$3]}" -v n="$n" \
    'BEGIN { if (n >= 10) printf "%.2f", 1000 * (a - b) / (n - 1); else printf "-" }'
}
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", 1000 * s }'; }
file_jobs=()
for job in "${job_list[@]}"; do
  [ "$job" = pipe1080 ] || file_jobs+=("$job")
done
for c in "${contenders[@]:1}"; do
  [ ${#file_jobs[@]} -gt 0 ] || break
  echo
  echo "Fixed and per-frame cost against $c (a one-frame run, and (whole run - one-frame run) / (frames - 1)), ms:"
  row "" "zvrotate" "" "" "$c" "" "" "ratio" "" ""
  row job "1st wall" "+wall" "+cpu" "1st wall" "+wall" "+cpu" "1st" "+wall" "+cpu"
  for job in "${file_jobs[@]}"; do
    zf=${med[$job.zvrotate.1.1]} f1=${med[$job.$c.1.1]}
    zw=$(per_frame "$job" zvrotate 1) zc=$(per_frame "$job" zvrotate 2)
    fw=$(per_frame "$job" "$c" 1) fc=$(per_frame "$job" "$c" 2)
    if [ "$zw" = - ]; then
      row "$job" "$(ms "$zf")" - - "$(ms "$f1")" - - "$(ratio "$zf" "$f1")" - -
    else
      row "$job" "$(ms "$zf")" "$zw" "$zc" "$(ms "$f1")" "$fw" "$fc" \
        "$(ratio "$zf" "$f1")" "$(ratio "$zw" "$fw")" "$(ratio "$zc" "$fc")"
    fi
  done
done
if [ ${#file_jobs[@]} -gt 0 ]; then
  echo
  echo "Against the plain copy of each input into a new file (${floors[0]}; ratio = row / ${floors[0]}):"
  printf '%-9s %-11s %7s %7s  %6s %6s\n' job "" wall cpu wall cpu
  for job in "${file_jobs[@]}"; do
    fw=${med[$job.${floors[0]}.1]} fc=${med[$job.${floors[0]}.2]}
    for c in "${floors[@]}" zvrotate ${against:+before}; do
      printf '%-9s %-11s %7.3f %7.3f  %6s %6s\n' "$job" "$c" "${med[$job.$c.1]}" "${med[$job.$c.2]}" \
        "$(ratio "${med[$job.$c.1]}" "$fw")" "$(ratio "${med[$job.$c.2]}" "$fc")"
    done
  done
  [ "$disk" = 1 ] && echo "(copy+sync: cat, then sync(); copy+fsync: cat, then fsync() of its output; the sync's CPU is not counted)"
fi
if [ -n "${med[pipe1080.floor.1]:-}" ]; then
  echo
  echo "pipe1080: the producer alone into cat takes $(printf %.3f "${med[pipe1080.floor.1]}") s wall (no consumer is faster)"
fi
