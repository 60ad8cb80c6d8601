#!/usr/bin/env bash
# A search through the panel against the reference server serving the large sample (101
# libraries x 18 categories x 60 blocks = 109,080 blocks) on loopback: from the start of the
# search to the first row painted (goal: at most 100 ms). The sample is written once, to the
# folder the server benchmark uses.
# ./bench/search/run.sh [build-dir]
set -euo pipefail
build_dir=$(realpath "${1:-build}")
server="$build_dir/tools/server/blockdock-server"
bench="$build_dir/bench/search/blockdock_search_bench"
for b in "$server" "$bench"; do
  [ -x "$b" ] || { echo "no program at $b: build $(basename "$b") first" >&2; exit 1; }
done
data=${BLOCKDOCK_SERVER_BENCH_DATA:-$build_dir/bench-data/server-large}
if [ ! -d "$data/libraries" ]; then
  echo "Writing the large sample to $data ..."
  "$server" --make-sample "$data" --libraries 101 --categories 18 --blocks 60 >/dev/null
fi
out=$(mktemp)
json=$(mktemp)
"$server" --data "$data" --listen 127.0.0.1:0 >"$out" 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null; rm -f "$out" "$json"' EXIT
for _ in $(seq 1 600); do
  grep -q '^listening on ' "$out" && break
  sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$out")
[ -n "$url" ] || { echo "server did not start" >&2; exit 1; }
BLOCKDOCK_SEARCH_SERVER=$url "$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$json" <<'PY'
import json, sys
texts = ["沙发", "sofa", "Office chair 05", "shafa (pinyin)"]
print("medians of 5 runs, 109,080 blocks on the reference server, loopback, scale 1, offscreen")
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    i = int(b["run_name"].split("/")[1])
    print(f"  {texts[i]:18s} search to first row painted {b['real_time']:7.1f} ms, {int(b['rows'])} rows (goal <= 100)")
PY
