#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a while (default 60 s).
# ./scripts/fuzz.sh [seconds] [target-name-pattern]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
pattern=${2:-}
./scripts/install-deps.sh
BUILD_DIR=build-fuzz CC=clang CXX=clang++ ./scripts/build.sh -DBLOCKDOCK_FUZZ=ON -DBLOCKDOCK_BENCH=OFF
# Every fuzz target leaves a .corpus file naming its seeds next to it.
for seeds in $(find build-fuzz/fuzz -type f -name '*.corpus' | sort); do
  target=${seeds%.corpus}
  name=$(basename "$target")
  [[ -n "$pattern" && "$name" != *$pattern* ]] && continue
  corpus_seed=$(cat "$seeds")
  work=build-fuzz/corpus/$name
  mkdir -p "$work"
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$work" ${corpus_seed:+"$corpus_seed"} 2>&1 | tail -n 12
done
