#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vorlix need.
# Does nothing when they are all present; otherwise needs root (or sudo).
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libimgui-dev libstb-dev libfreetype-dev libpng-dev zlib1g-dev
  libgl1-mesa-dev libgl1-mesa-dri libegl-mesa0 mesa-utils
  libgtest-dev libgmock-dev libbenchmark-dev liblz4-dev clang libclang-rt-14-dev
  xvfb xauth openbox libx11-dev libxtst-dev fonts-dejavu-core fonts-gotico-antiqua python3
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
