#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
# Extra arguments go to ctest, for example ./test.sh -R hostlink
set -euo pipefail
cd "$(dirname "$0")"
. scripts/utf8-locale.sh
./scripts/install-deps.sh
./scripts/build.sh
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" --timeout 300 "$@"
