#!/usr/bin/env bash
# Builds the programs and makes Debian packages of them with CPack: build/blockdock_<version>_<arch>.deb
# and the LibreCAD plugin's build/blockdock-librecad_<version>_<arch>.deb.
# Install them with: sudo apt-get install ./build/blockdock_*.deb ./build/blockdock-librecad_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
./scripts/install-deps.sh
BUILD_TARGETS=blockdock_packaged ./scripts/build.sh
build=$(realpath "${BUILD_DIR:-build}")
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
for deb in "$build"/package/blockdock*.deb; do
  mv "$deb" "$build/"
  echo "$build/$(basename "$deb")"
done
