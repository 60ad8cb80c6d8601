#!/usr/bin/env bash
# Opening a favourites folder of 1,000 blocks against the reference server on loopback: block list
# request, mirror and tree update, grid filled and first painted, at the panel's size and scale
# 1.28, offscreen (goal: at most 100 ms), and the downloads the first paint started (goal: only the
# rows on screen). The panel's fixed 300 ms pause before filling a favourites grid is left out.
# ./bench/favourites/run.sh [build-dir]
set -euo pipefail
build_dir=$(realpath "${1:-build}")
bench="$build_dir/bench/favourites/blockdock_favourites_bench"
[ -x "$bench" ] || { echo "no benchmark at $bench: build the blockdock_favourites_bench target first" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    print(f"median of 5 runs, {int(b['blocks'])} blocks, loopback server, offscreen, scale 1.28")
    print(f"  block list to first painted grid {b['real_time']:6.2f} ms (goal <= 100)")
    print(f"  downloads started {int(b['downloads_started'])} for {int(b['visible_rows'])} rows on screen (goal: no more)")
PY
