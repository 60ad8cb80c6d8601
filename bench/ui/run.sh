#!/usr/bin/env bash
# ReadDwgPreview + FitThumbnail per grid item at scale 1 (goal: the worst at most 0.5 ms, the
# mean at most 0.15 ms), and FitThumbnail alone per cell (goal: at most 0.05 ms), over every real
# drawing in ../shared/testdata/dwg that carries a preview, files in the page cache; BMP and PNG
# previews apart.
# Then opening a category of 1,000 such drawings in a grid of the panel's size: SetPaths to the
# first painted grid (goal at scale 1: at most 50 ms), and the bytes the pictures hold after it.
# Last, the frame time of scrolling a search result list of 2,000 rows (reported).
# ./bench/ui/run.sh [build-dir]
set -euo pipefail
build_dir=$(realpath "${1:-build}")
bench="$build_dir/bench/ui/blockdock_preview_bench"
grid_bench="$build_dir/bench/ui/blockdock_grid_bench"
list_bench="$build_dir/bench/ui/blockdock_search_list_bench"
for b in "$bench" "$grid_bench" "$list_bench"; do
  [ -x "$b" ] || { echo "no benchmark at $b: build the $(basename "$b") target first" >&2; exit 1; }
done
json=$(mktemp)
grid_json=$(mktemp)
list_json=$(mktemp)
trap 'rm -f "$json" "$grid_json" "$list_json"' EXIT
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$json" <<'PY'
import json, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        kind, preview, name = b["run_name"].split("/", 2)
        runs.setdefault(kind, {})[(preview, name)] = b["real_time"] / 1000
cells, fits = runs["BM_PreviewCell"], runs["BM_FitCell"]
print(f"medians of 5 runs, {len(cells)} drawings with previews, scale 1, warm cache (ms)")
print(f"  {'drawing':32s} {'preview':7s} {'read + fit':>10s} {'fit':>7s}")
for key in sorted(cells):
    print(f"  {key[1]:32s} {key[0]:7s} {cells[key]:10.3f} {fits[key]:7.3f}")
def line(label, values, goal):
    worst = max(values, key=values.get)
    print(f"{label}: mean {sum(values.values()) / len(values):.3f} ms, worst {values[worst]:.3f} ms ({worst[1]}){goal}")
line("ReadDwgPreview + FitThumbnail per item, all", cells, " (goal: mean <= 0.15, worst <= 0.5)")
for preview in sorted({key[0] for key in cells}):
    line(f"ReadDwgPreview + FitThumbnail per item, {preview}", {k: v for k, v in cells.items() if k[0] == preview}, "")
line("FitThumbnail per cell", fits, " (goal <= 0.05)")
PY
"$grid_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$grid_json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$grid_json" <<'PY'
import json, sys
print("medians of 5 runs, 1,000 copies of one real drawing, grid of the panel's size, offscreen")
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    scale = b["run_name"].split("/")[1].replace("scale_", "scale ")
    goal = " (goal <= 50)" if scale == "scale 1" else ""
    print(f"  {scale:10s} SetPaths to first paint {b['real_time']:6.2f} ms{goal}; "
          f"{int(b['pictures'])} pictures holding {int(b['picture_bytes'])} bytes")
PY
"$list_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$list_json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$list_json" <<'PY'
import json, sys
print("medians of 5 runs, search result list of 2,000 rows at the panel's size, offscreen")
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    scale = b["run_name"].split("/")[1].replace("scale_", "scale ")
    print(f"  {scale:10s} one scroll step and its repaint {b['real_time']:6.2f} ms per frame")
PY
