#!/usr/bin/env bash
# Runs every benchmark against a build folder (default: build) and prints the figures.
# ./bench/run.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
[ -d "$build_dir" ] || ./scripts/build.sh
for script in bench/*/run.sh; do
  [ -x "$script" ] || continue
  echo "== $script"
  "$script" "$build_dir"
done
