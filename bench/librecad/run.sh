#!/usr/bin/env bash
# LibreCAD with the plugin, under Xvfb: from the panel's double-click on a block to its block
# definition loaded in LibreCAD (before the point is picked), median of 10 per sample drawing of
# the real-drawing library. Goal: at most 150 ms.
# ./bench/librecad/run.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=$(realpath "${1:-build}")
runs=${2:-10}
[ -f "$build_dir/integrations/librecad/libblockdock-librecad.so" ] || {
  echo "no LibreCAD plugin in $build_dir: build with -DBLOCKDOCK_LIBRECAD=ON" >&2
  exit 1
}
/usr/bin/python3 bench/librecad/insert_bench.py "$build_dir" "$runs"
