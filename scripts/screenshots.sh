#!/usr/bin/env bash
# Pictures of every main state of the panel, its library chooser, a prompt and the favourites'
# dialogs, at scale 1 and 1.28, drawn on a virtual X server: build/screenshots/<state>-<scale>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/utf8-locale.sh
./scripts/install-deps.sh
./scripts/build.sh
build=$(realpath "${BUILD_DIR:-build}")
out="$build/screenshots"
rm -rf "$out"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  "$build/tests/ui/blockdock-screenshots" "$out"
