#!/usr/bin/env bash
# Library tree figures: LoadLibraries against a bare walk of the same folders (goal: at most 1.2
# times; with 16 times the blocks, 1.75 million, at most 1.5 times), FindBlocksByName over the
# tree, plain and with a pinyin text (goal: at most 20 ms), heap per block node (goal: at most 600
# bytes). The trees of 101 x 18 x 60 and x 960 blocks are generated in a temporary folder (the
# larger holds 1.75 million empty files and takes a minute or two to write).
# Then FindBlocksByName over a tree of as many blocks named like real drawings, with each form of
# pinyin people type (goal: at most 20 ms for every form).
# ./bench/store/run.sh [build-dir]
set -euo pipefail
build_dir=$(realpath "${1:-build}")
bench="$build_dir/bench/store/store_bench"
[ -x "$bench" ] || { echo "no benchmark at $bench: build the store_bench target first" >&2; exit 1; }
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$json" <<'PY'
import json, sys
medians = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"]
runs = {b["run_name"].split("/min_")[0]: b for b in medians}
forms = [b for b in medians if b["run_name"].startswith("BM_FindBlocksByPinyinForms/")]
find = runs["BM_FindBlocksByName"]["real_time"]
pinyin = runs["BM_FindBlocksByPinyin"]["real_time"]
memory = runs["BM_TreeMemory/iterations:1"]["bytes_per_block"]
print("medians of 5 runs, 101 libraries x 18 categories x 60 blocks (and 16 times the blocks), warm cache")
for scale, goal in (("1", 1.2), ("16", 1.5)):
    walk = runs[f"BM_BareWalk/{scale}"]["real_time"]
    load = runs[f"BM_LoadLibraries/{scale}"]["real_time"]
    blocks = int(runs[f"BM_LoadLibraries/{scale}"]["blocks"])
    print(f"{blocks:9,} blocks: bare walk {walk:8.1f} ms, LoadLibraries {load:8.1f} ms, "
          f"{load / walk:.2f} x the walk (goal <= {goal})")
print(f"FindBlocksByName    {find:8.1f} ms   (goal <= 20)")
print(f"  with pinyin       {pinyin:8.1f} ms   (goal <= 20)")
print(f"tree memory         {memory:8.0f} bytes per block (goal <= 600)")
print("pinyin forms over named blocks (goal <= 20 ms each)")
for b in forms:
    print(f"  {b['label']:<20} {b['real_time']:8.1f} ms   {b['found']:6.0f} found")
with open("/proc/loadavg") as load:
    print(f"1-minute load average after the runs: {load.read().split()[0]}")
PY
