#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; a no-op when all
# are present. Runs apt-get as root, or through sudo when it is there.
set -euo pipefail

# libyuv and Google Benchmark: the rotation oracle test and bench/ only; the
# library links neither.
packages=(cmake make g++ libgtest-dev android-liblog-dev libyuv-dev libbenchmark-dev)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "install-deps: installing ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
