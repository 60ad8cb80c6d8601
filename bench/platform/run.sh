#!/usr/bin/env bash
# Host link figures between two processes: copy-data round trips per second (goal: at least
# 20,000) and posted messages per second with their order checked by the receiver.
# Builds nothing. ./bench/platform/run.sh [build-dir]
set -euo pipefail
build_dir=$(realpath "${1:-build}")
bench="$build_dir/bench/platform/hostlink_bench"
[ -x "$bench" ] || { echo "no benchmark at $bench: build the hostlink_bench target first" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null
python3 - "$json" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def rate(name): return runs[name]["items_per_second"]
short, path, posts = rate("BM_CopyDataRoundTrip/0/real_time"), rate("BM_CopyDataRoundTrip/1/real_time"), rate("BM_PostInOrder/real_time")
print(f"copy-data round trips, 1-character text   {short:10.0f} /s   (goal >= 20000)")
print(f"copy-data round trips, a block's path     {path:10.0f} /s")
print(f"posted messages, order checked            {posts:10.0f} /s")
PY
