#!/usr/bin/env bash
# Configures and builds Blockdock into a build folder (default: build). Extra arguments go to
# CMake, for example -DBLOCKDOCK_ASAN=ON. Under CI warnings are errors. BUILD_TARGETS names the
# targets to build (default: all of them); NINJA_JOBS caps the parallel jobs (default: ninja's).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "$build_dir" -G Ninja -DBLOCKDOCK_WERROR=$werror "$@" >/dev/null
# shellcheck disable=SC2086  # a list of target names
ninja -C "$build_dir" ${NINJA_JOBS:+-j "$NINJA_JOBS"} ${BUILD_TARGETS:-}
