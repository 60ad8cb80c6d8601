#!/usr/bin/env bash
# Builds the programs and makes a Debian package of them with CPack: build/blockdock_<version>_<arch>.deb.
# Install it with: sudo apt-get install ./build/blockdock_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
./scripts/install-deps.sh
BUILD_TARGETS=blockdock_programs ./scripts/build.sh
build=$(realpath "${BUILD_DIR:-build}")
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
deb=$(ls "$build"/package/blockdock_*.deb)
mv "$deb" "$build/"
echo "$build/$(basename "$deb")"
