#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; a no-op when all
# are present. Runs apt-get as root, or through sudo when it is there.
#   scripts/install-deps.sh            host build and tests
#   scripts/install-deps.sh --checks   also the checks beyond the unit tests:
#                                      aarch64 cross build under qemu-user
#                                      (arm64 liblog, GoogleTest, libyuv and
#                                      libpng) and the libFuzzer targets
#                                      (clang-14)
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
read -r -a extra <<<"${ZV_EXTRA_PACKAGES:-}"
for arg in ${extra[@]+"${extra[@]}"} "$@"; do
  case "$arg" in
    --checks) packages+=("${cross[@]}" "${fuzz[@]}") ;;
    *) packages+=("$arg") ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
# The arm64 packages install beside the host's (multiarch).
if printf '%s\n' "${missing[@]}" | grep -q ':arm64$' &&
  ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${as_root[@]}" dpkg --add-architecture arm64
fi
echo "install-deps: installing ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
