#!/usr/bin/env bash
# Converts the same random frames of one size with zvrotate and with ffmpeg
# (rawvideo in, transpose/hflip/vflip, NV21 rawvideo out) for every input
# layout and angle, and requires identical bytes. The same for Y4M:
# a Y4M stream that ffmpeg wrote is read by zvrotate, and the Y4M stream that
# zvrotate writes is read back by ffmpeg, whose NV21 of it must be the same
# bytes again, at the frame rate of the input.
#
# Why byte equality means something here: ffmpeg's transpose, hflip and vflip
# move samples without filtering, chroma planes included (their chroma grid
# is the luma grid halved upwards, as in libzvutils), and the one conversion
# ffmpeg adds at the end (yuv420p or nv12 to nv21) is swscale's unscaled
# interleave, which copies samples. No chroma resampling for siting happens
# on either side. Padded layouts are made here by copying rows with dd, not
# with ffmpeg's pad filter: for odd widths that filter paints over the last
# chroma column, which half covers the padding.
#
# Usage: compare_with_ffmpeg.sh ZVROTATE WORKDIR WxH [EMULATOR...]. The tests
# run one size each, in folders of their own, so sizes run in parallel and a
# failure names its size. With EMULATOR (a cross build), zvrotate runs as
# EMULATOR... ZVROTATE args. Exit 77 (skipped) without ffmpeg.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 ZVROTATE WORKDIR WxH [EMULATOR...]" >&2
  exit 2
fi
if ! command -v ffmpeg >/dev/null; then
  echo "ffmpeg is not installed: comparison skipped"
  exit 77
fi
zvrotate=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$2
size=$3
shift 3
launch=("$@" "$zvrotate")
mkdir -p "$work"
cd "$work"
rm -f ./*.yuv ./*.nv21 ./*.y4m

frames=3
passed=0
failed=0

ff() { ffmpeg -nostdin -v error -y "$@"; }
filter_for() {
  case $1 in
    0) echo null ;;
    90) echo transpose=1 ;;
    180) echo hflip,vflip ;;
    270) echo transpose=2 ;;
  esac
}
# rotate LABEL EXPECTED ZVROTATE_ARGS...: runs zvrotate into out.nv21 and
# compares it with EXPECTED.
rotate() {
  local label=$1 expected=$2
  shift 2
  rm -f out.nv21
  if ! "${launch[@]}" "$@" 2>err.txt; then
    failed=$((failed + 1))
    echo "FAILED: $label: $(cat err.txt)"
  elif cmp -s "$expected" out.nv21; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "DIFFERENT: $label: $(cmp "$expected" out.nv21 2>&1 | head -n 1)"
  fi
}
# rotate_y4m LABEL EXPECTED RATE ZVROTATE_ARGS...: runs zvrotate into out.y4m
# (Y4M output), lets ffmpeg decode that into NV21 and compares it with
# EXPECTED; the stream's frame rate must be RATE (as ffprobe writes it).
rotate_y4m() {
  local label=$1 expected=$2 rate=$3 got
  shift 3
  rm -f out.y4m dec.nv21
  if ! "${launch[@]}" "$@" -o y4m 2>err.txt; then
    failed=$((failed + 1))
    echo "FAILED: $label: $(cat err.txt)"
    return
  fi
  ff -i out.y4m -f rawvideo -pix_fmt nv21 dec.nv21
  got=$(ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 out.y4m)
  if ! cmp -s "$expected" dec.nv21; then
    failed=$((failed + 1))
    echo "DIFFERENT: $label: $(cmp "$expected" dec.nv21 2>&1 | head -n 1)"
  elif [ "$got" != "$rate" ]; then
    failed=$((failed + 1))
    echo "DIFFERENT: $label: frame rate $got, expected $rate"
  else
    passed=$((passed + 1))
  fi
}
# copy_rows SRC DST SRC_OFFSET SRC_STRIDE DST_OFFSET DST_STRIDE ROW_BYTES ROWS
copy_rows() {
  local i
  for ((i = 0; i < $8; i++)); do
    dd if="$1" of="$2" bs=1 skip=$(($3 + i * $4)) seek=$(($5 + i * $6)) count="$7" \
      conv=notrunc status=none
  done
}

{
  w=${size%x*}
  h=${size#*x}
  cw=$(((w + 1) / 2))
  ch=$(((h + 1) / 2))
  luma=$((w * h))
  fb=$((luma + 2 * cw * ch))
  head -c $((frames * fb)) /dev/urandom >in.i420.yuv

  # The same picture in the other named layouts, read back by ffmpeg itself.
  ff -f rawvideo -pix_fmt yuv420p -s "$size" -i in.i420.yuv -vf shuffleplanes=0:2:1 \
    -f rawvideo -pix_fmt yuv420p in.yv12.yuv
  ff -f rawvideo -pix_fmt yuv420p -s "$size" -i in.i420.yuv -f rawvideo -pix_fmt nv12 in.nv12.yuv
  ff -f rawvideo -pix_fmt yuv420p -s "$size" -i in.i420.yuv -f rawvideo -pix_fmt nv21 in.nv21.yuv
  # The same frames as ffmpeg's Y4M stream, at an NTSC rate.
  ff -f rawvideo -pix_fmt yuv420p -s "$size" -r 30000/1001 -i in.i420.yuv -f yuv4mpegpipe \
    -pix_fmt yuv420p in.y4m
  # Bottom-up planar frames, read with negative row strides.
  ff -f rawvideo -pix_fmt yuv420p -s "$size" -i in.i420.yuv -vf vflip -f rawvideo \
    -pix_fmt yuv420p flip.i420.yuv

  # Padded planar frames, odd strides and gaps everywhere, random padding.
  ys=$((w + 7)) us=$((cw + 3)) vs=$((cw + 5))
  uo=$((ys * h + 5))
  vo=$((uo + us * ch + 2))
  pfb=$((vo + vs * ch + 4))
  head -c $((frames * pfb)) /dev/urandom >pad.i420.yuv
  # Padded semi-planar frames (one interleaved chroma plane).
  sys=$((w + 9)) cs=$((2 * cw + 6))
  co=$((sys * h + 3))
  sfb=$((co + cs * ch))
  head -c $((frames * sfb)) /dev/urandom >pad.nv12.yuv
  head -c $((frames * sfb)) /dev/urandom >pad.nv21.yuv
  for ((f = 0; f < frames; f++)); do
    s=$((f * fb))
    d=$((f * pfb))
    copy_rows in.i420.yuv pad.i420.yuv $s "$w" $d $ys "$w" "$h"
    copy_rows in.i420.yuv pad.i420.yuv $((s + luma)) $cw $((d + uo)) $us $cw $ch
    copy_rows in.i420.yuv pad.i420.yuv $((s + luma + cw * ch)) $cw $((d + vo)) $vs $cw $ch
    d=$((f * sfb))
    for l in nv12 nv21; do
      copy_rows in.$l.yuv pad.$l.yuv $s "$w" $d $sys "$w" "$h"
      copy_rows in.$l.yuv pad.$l.yuv $((s + luma)) $((2 * cw)) $((d + co)) $cs $((2 * cw)) $ch
    done
  done

  for angle in 0 90 180 270; do
    vf=$(filter_for $angle)
    for layout in i420 yv12 nv12 nv21; do
      pix=$layout pre=
      [ "$layout" = i420 ] && pix=yuv420p
      # ffmpeg has no YV12: read as yuv420p and swap the chroma planes back.
      [ "$layout" = yv12 ] && pix=yuv420p pre=shuffleplanes=0:2:1,
      ff -f rawvideo -pix_fmt $pix -s "$size" -i in.$layout.yuv -vf "$pre$vf" \
        -f rawvideo -pix_fmt nv21 ref.$layout.nv21
      rotate "$size $layout $angle" ref.$layout.nv21 \
        -s "$size" -l $layout -a $angle in.$layout.yuv out.nv21
    done
    # Y4M in (size and rate from its header), Y4M out (read back by ffmpeg),
    # and both; all hold the i420 picture.
    rotate "$size y4m in $angle" ref.i420.nv21 -a $angle in.y4m out.nv21
    rotate_y4m "$size y4m out $angle" ref.i420.nv21 25/1 \
      -s "$size" -l i420 -a $angle in.i420.yuv out.y4m
    rotate_y4m "$size y4m in and out $angle" ref.i420.nv21 30000/1001 -a $angle in.y4m out.y4m
    # Every custom layout holds the i420 picture, so ffmpeg's i420 result is
    # the reference.
    rotate "$size custom padded planar $angle" ref.i420.nv21 \
      -s "$size" -l custom -a $angle --frame-bytes $pfb \
      --y 0,1,$ys --u $uo,1,$us --v $vo,1,$vs pad.i420.yuv out.nv21
    rotate "$size custom padded nv12 order $angle" ref.i420.nv21 \
      -s "$size" -l custom -a $angle --frame-bytes $sfb \
      --y 0,1,$sys --u $co,2,$cs --v $((co + 1)),2,$cs pad.nv12.yuv out.nv21
    rotate "$size custom padded nv21 order $angle" ref.i420.nv21 \
      -s "$size" -l custom -a $angle --frame-bytes $sfb \
      --y 0,1,$sys --v $co,2,$cs --u $((co + 1)),2,$cs pad.nv21.yuv out.nv21
    rotate "$size custom bottom-up planar $angle" ref.i420.nv21 \
      -s "$size" -l custom -a $angle --y $(((h - 1) * w)),1,-"$w" \
      --u $((luma + (ch - 1) * cw)),1,-$cw --v $((luma + cw * ch + (ch - 1) * cw)),1,-$cw \
      flip.i420.yuv out.nv21
  done
}

echo "zvrotate against ffmpeg $(ffmpeg -version | head -n 1 | cut -d' ' -f3), $size:"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
