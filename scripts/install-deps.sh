#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; a no-op when all
# are present. Runs apt-get as root, or through sudo when it is there;
# otherwise names what is missing and the command to run as root.
#   scripts/install-deps.sh            host build and tests
#   scripts/install-deps.sh --checks   also the checks beyond the unit tests:
#                                      aarch64 cross build under qemu-user
#                                      (arm64 liblog, GoogleTest, libyuv and
#                                      libpng) and the libFuzzer targets
#                                      (clang-14), and exFAT (exfatprogs,
#                                      exfat-fuse) for a file system
#                                      without hard links
# Further packages come as arguments or in ZV_EXTRA_PACKAGES (blank-separated;
# CI adds ffmpeg there for the comparison test of zvrotate).
set -euo pipefail

# libyuv and Google Benchmark: the rotation oracle test and bench/ only; the
# library links neither. libpng-dev: zvrotate's previews; pkgconf: the
# pkg-config consumer example.
packages=(cmake make g++ libgtest-dev android-liblog-dev libyuv-dev libbenchmark-dev libpng-dev
  pkgconf)
cross=(g++-aarch64-linux-gnu binutils-aarch64-linux-gnu qemu-user
  android-liblog-dev:arm64 libgtest-dev:arm64 libyuv-dev:arm64 libpng-dev:arm64)
fuzz=(clang-14 libclang-rt-14-dev)
# A file system without hard links for zvrotate's tests, mounted as root.
nolinks=(exfatprogs exfat-fuse)
usage() {
  echo "usage: scripts/install-deps.sh [--checks] [PACKAGE...]" >&2
  exit 2
}
read -r -a extra <<<"${ZV_EXTRA_PACKAGES:-}"
for arg in ${extra[@]+"${extra[@]}"} "$@"; do
  case "$arg" in
    --checks) packages+=("${cross[@]}" "${fuzz[@]}" "${nolinks[@]}") ;;
    -h | --help)
      echo "usage: scripts/install-deps.sh [--checks] [PACKAGE...]"
      exit 0
      ;;
    # A Debian package name starts with a letter or digit.
    -* | '') usage ;;
    *) packages+=("$arg") ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# The arm64 packages install beside the host's (multiarch).
add_arch=0
if printf '%s\n' "${missing[@]}" | grep -q ':arm64$' &&
  ! dpkg --print-foreign-architectures | grep -qx arm64; then
  add_arch=1
fi

# What to run as root, in one line.
root_line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
[ "$add_arch" -eq 1 ] && root_line="dpkg --add-architecture arm64 && $root_line"
need_root() {
  echo "install-deps: missing Debian packages: ${missing[*]}" >&2
  echo "install-deps: $1; as root, run:" >&2
  echo "  $root_line" >&2
  exit 1
}

# sudo resets the environment, so DEBIAN_FRONTEND goes through env, which
# sudo runs as root, for a package that would otherwise ask a question.
# sudo is asked first without a prompt; it may prompt for a password only
# on a terminal. A sudo that refuses (not in sudoers, no terminal to ask
# on) gets the same one message as no sudo, before apt-get is tried.
if [ "$(id -u)" -eq 0 ]; then
  as_root=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null &&
  { sudo -n true 2>/dev/null || { [ -t 0 ] && [ -t 2 ] && sudo -v; }; }; then
  as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
  need_root "not root, and no sudo that lets $(id -un) run it here"
fi

echo "install-deps: installing ${missing[*]}" >&2
echo "install-deps: apt-get downloads and unpacks them; this may take some minutes" >&2
if [ "$add_arch" -eq 1 ]; then
  "${as_root[@]}" dpkg --add-architecture arm64 || need_root "adding the arm64 architecture failed"
fi
"${as_root[@]}" apt-get update || need_root "apt-get update failed"
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
  need_root "apt-get install failed"
