#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Blockdock need.
# Quick when everything is present: apt is only called for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libpugixml-dev libicu-dev
  libcurl4-openssl-dev libboost-dev libcpp-httplib-dev libssl-dev libpoco-dev
  libminizip-dev zlib1g-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine
  wrk nginx openssl time zip fonts-wqy-microhei xvfb xauth xdotool x11-utils x11-xserver-utils x11-apps imagemagick unzip curl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
