#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a while (default 60 s), one
# after the other on one core. Each run's whole log goes to build-fuzz/logs/<target>.log and every
# input that crashed, hung (over 10 s) or ran out of memory to build-fuzz/findings/<target>/; a
# table of executions per second and findings ends the run, and the exit status is 1 when there
# were findings. Add each finding, once mended, to the target's seed corpus.
#
#   ./scripts/fuzz.sh [seconds] [target-name-pattern]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
pattern=${2:-}
./scripts/install-deps.sh
BUILD_DIR=build-fuzz BUILD_TARGETS=blockdock_fuzz_targets CC=clang CXX=clang++ ./scripts/build.sh -DBLOCKDOCK_FUZZ=ON -DBLOCKDOCK_BENCH=OFF
out=$(realpath build-fuzz)
mkdir -p "$out/logs"
summary=()
found=0
# Every fuzz target leaves a .corpus file naming its seeds next to it.
for seeds in $(find "$out/fuzz" -type f -name '*.corpus' | sort); do
  target=${seeds%.corpus}
  name=$(basename "$target")
  [[ -n "$pattern" && "$name" != *$pattern* ]] && continue
  corpus_seed=$(cat "$seeds")
  max_len=$(cat "$target.max_len" 2>/dev/null || true)
  work=$out/corpus/$name
  findings=$out/findings/$name
  log=$out/logs/$name.log
  mkdir -p "$work" "$findings"
  echo "== $name for ${seconds}s (log $log)"
  status=0
  "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" ${max_len:+-max_len="$max_len"} \
    "$work" ${corpus_seed:+"$corpus_seed"} >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  inputs=$(find "$findings" -type f | wc -l)
  [ "$status" -ne 0 ] || [ "$inputs" -gt 0 ] && found=1
  summary+=("$(printf '%-28s %12s runs %8s/s  %d finding(s), exit %d' "$name" "${runs:-?}" "${rate:-?}" "$inputs" "$status")")
  [ "$status" -eq 0 ] || grep -m1 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" || true
done
echo
printf '%s\n' "${summary[@]}"
echo "Findings: $out/findings"
exit "$found"
