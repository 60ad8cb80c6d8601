#!/usr/bin/env bash
# ReadDwgPreview + FitThumbnail per grid item at scale 1 (goal: at most 0.3 ms), over every real
# drawing in ../shared/testdata/dwg that carries a preview, files in the page cache.
# ./bench/ui/run.sh [build-dir]
set -euo pipefail
build_dir=$(realpath "${1:-build}")
bench="$build_dir/bench/ui/blockdock_preview_bench"
[ -x "$bench" ] || { echo "no benchmark at $bench: build the blockdock_preview_bench target first" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$json" <<'PY'
import json, sys
runs = {b["run_name"].split("/", 1)[1]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
mean = sum(runs.values()) / len(runs)
worst = max(runs, key=runs.get)
print(f"medians of 5 runs, {len(runs)} drawings with previews, scale 1, warm cache")
for name, us in sorted(runs.items()):
    print(f"  {name:32s} {us / 1000:6.3f} ms")
print(f"ReadDwgPreview + FitThumbnail per item: mean {mean / 1000:.3f} ms, worst {runs[worst] / 1000:.3f} ms ({worst}) (goal <= 0.3)")
PY
