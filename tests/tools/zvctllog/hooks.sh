# shellcheck shell=bash
# Sourced by the scripts that preload follow_hooks.cpp's module into the
# tool: `hook_preload HOOKS.SO EMULATOR...` links the module into the
# working folder and sets `preload`, the environment that loads it;
# `expect_end STATUS WANT_STATUS WANT_ERR` checks how a run under
# `timeout 20` ended (WANT_ERR `-`: nothing on stderr), through the
# script's own `fail`.
# LD_PRELOAD splits its list at blanks and cannot quote them: naming the
# module by a link in the working folder lets a checkout whose path has a
# blank still load it.
hook_preload() {
  ln -sfn "$1" hooks.so
  if [ $# -gt 1 ]; then
    # Given to the emulated program only, not to the emulator.
    preload=(QEMU_SET_ENV=LD_PRELOAD=./hooks.so)
  else
    preload=(LD_PRELOAD=./hooks.so)
  fi
  # The module comes before AddressSanitizer's runtime, when the tool has one.
  preload+=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
}

expect_end() {
  [ "$1" -ne 124 ] || fail "still running after 20 s"
  [ "$1" -eq "$2" ] || fail "exit status $1, expected $2"
  if [ "$3" = - ]; then
    [ ! -s err.txt ] || fail "stderr not empty"
  else
    printf '%s\n' "$3" | cmp -s - err.txt || fail "stderr is not: $3"
  fi
}
