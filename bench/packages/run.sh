#!/usr/bin/env bash
# Zip figures against Info-ZIP in the same run: ExtractZip of a 200 MB package of 5,000 drawings
# against `unzip -q -o` (goal: at least 1.0 times its speed), PackZip of the same tree against
# `zip -r -q` (goal: at least 1.0 times). Medians of 5 warm runs; the data lives in a temporary
# folder. Needs hyperfine, unzip and zip.
# ./bench/packages/run.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(realpath "${1:-build}")
tool="$build_dir/bench/packages/packages_zip_tool"
[ -x "$tool" ] || { echo "no tool at $tool: build the packages_zip_tool target first" >&2; exit 1; }
for need in hyperfine unzip zip python3; do
  command -v "$need" >/dev/null || { echo "$need is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/make-package.py" "$work/tree" "$work/package.zip" "$here/../../../shared/testdata/dwg/files"
size=$(find "$work/tree" -type f -printf "%s\n" | awk '{ s += $1 } END { printf "%.0f", s / 1e6 }')
files=$(find "$work/tree" -type f | wc -l)

hyperfine --style none --warmup 1 --runs 5 --export-json "$work/extract.json" \
  --prepare "rm -rf '$work/out'" \
  -n unzip "unzip -q -o '$work/package.zip' -d '$work/out'" \
  -n ExtractZip "'$tool' extract '$work/package.zip' '$work/out'" >/dev/null
hyperfine --style none --warmup 1 --runs 5 --export-json "$work/pack.json" \
  --prepare "rm -f '$work/packed.zip'" \
  -n zip "cd '$work/tree' && zip -r -q '$work/packed.zip' 客厅家具" \
  -n PackZip "'$tool' pack '$work/tree/客厅家具' '$work/packed.zip'" >/dev/null

python3 - "$work" "$size" "$files" "$(stat -c %s "$work/package.zip")" <<'PY'
import json, sys
work, size, files, package = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
def medians(name):
    return {r["command"]: r["median"] for r in json.load(open(f"{work}/{name}.json"))["results"]}
extract, pack = medians("extract"), medians("pack")
print(f"{files} files, {size} MB unpacked, package {package / 1e6:.0f} MB; medians of 5 warm runs")
print(f"unzip -q -o    {extract['unzip']:7.3f} s")
print(f"ExtractZip     {extract['ExtractZip']:7.3f} s   {extract['unzip'] / extract['ExtractZip']:.2f} x unzip's speed (goal >= 1.0)")
print(f"zip -r -q      {pack['zip']:7.3f} s")
print(f"PackZip        {pack['PackZip']:7.3f} s   {pack['zip'] / pack['PackZip']:.2f} x zip's speed (goal >= 1.0)")
PY
