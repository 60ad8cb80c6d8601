#!/usr/bin/env bash
# Zip figures beside the tools users know, on a package of 5,000 drawings (about 190 MB unpacked),
# every command timed in interleaved rounds (bench/interleave.py), medians with their spread:
# - ExtractZip at 1, 2, 4 and 8 threads against bsdtar, unzip and 7z. Goals: at 8 threads at
#   least 3 times bsdtar's speed; peak memory at most 64 MiB.
# - The same held to two cores with taskset: ExtractZip with its threads following the machine
#   against its plain one-thread loop (goal: not slower) and the peers.
# - PackZip of the unpacked tree against `zip -r -q`. Goals: at least 1.5 times zip's speed, the
#   archive's size within 1 % of zip's.
# The data lives in a temporary folder; BLOCKDOCK_DWG_DIR names another folder of drawings. Needs unzip, zip, bsdtar (libarchive-tools), 7z
# (p7zip-full) and python3: scripts/install-deps.sh installs them.
# ./bench/packages/run.sh [build-dir] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build_dir=$(realpath "${1:-build}")
rounds=${2:-7}
tool="$build_dir/bench/packages/packages_zip_tool"
[ -x "$tool" ] || { echo "no tool at $tool: build the packages_zip_tool target first" >&2; exit 1; }
for need in unzip zip bsdtar 7z taskset python3; do
  command -v "$need" >/dev/null || { echo "$need is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
done
# bsdtar writes names in the locale's character set.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Block contents are cut from the real drawings beside the repository when they are there.
dwg_dir=${BLOCKDOCK_DWG_DIR:-$here/../../../shared/testdata/dwg/files}
"$here/make-package.py" "$work/tree" "$work/package.zip" "$dwg_dir"
size=$(find "$work/tree" -type f -printf "%s\n" | awk '{ s += $1 } END { printf "%.0f", s / 1e6 }')
files=$(find "$work/tree" -type f | wc -l)
load_before=$(cut -d' ' -f1 /proc/loadavg)
two=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')

cd "$work"
extract=(
  "ExtractZip, 1 thread" "'$tool' extract package.zip out 1"
  "ExtractZip, 2 threads" "'$tool' extract package.zip out 2"
  "ExtractZip, 4 threads" "'$tool' extract package.zip out 4"
  "ExtractZip, 8 threads" "'$tool' extract package.zip out 8"
  "bsdtar -xf" "bsdtar -xf package.zip -C out"
  "unzip -q -o" "unzip -q -o package.zip -d out"
  "7z x" "7z x -y -bso0 -bsp0 package.zip -oout"
)
"$here/../interleave.py" --runs "$rounds" --prepare "rm -rf out && mkdir out" --json extract.json "${extract[@]}"
pinned=(
  "ExtractZip, one-thread loop" "taskset -c $two '$tool' extract package.zip out 1"
  "ExtractZip, threads as the machine" "taskset -c $two '$tool' extract package.zip out"
  "bsdtar -xf" "taskset -c $two bsdtar -xf package.zip -C out"
  "unzip -q -o" "taskset -c $two unzip -q -o package.zip -d out"
)
"$here/../interleave.py" --runs "$rounds" --prepare "rm -rf out && mkdir out" --json pinned.json "${pinned[@]}"
pack=(
  "zip -r -q" "cd tree && zip -r -q ../packed-zip.zip 客厅家具"
  "PackZip, 1 thread" "'$tool' pack tree/客厅家具 packed-1.zip 1"
  "PackZip, threads as the machine" "'$tool' pack tree/客厅家具 packed.zip"
)
"$here/../interleave.py" --runs "$(( (rounds + 1) / 2 ))" --prepare "rm -f packed*.zip" --json pack.json "${pack[@]}"
"$tool" pack tree/客厅家具 packed.zip
(cd tree && zip -r -q ../packed-zip.zip 客厅家具)
load_after=$(cut -d' ' -f1 /proc/loadavg)

python3 - "$work" "$size" "$files" "$(stat -c %s package.zip)" "$(stat -c %s packed.zip)" "$(stat -c %s packed-zip.zip)" \
  "$load_before" "$load_after" "$(nproc)" "$two" <<'PY'
import json, sys
work, size, files, package, ours, theirs, before, after, cores, two = sys.argv[1:]
def table(name, title, reference, goals):
    results = json.load(open(f"{work}/{name}.json"))
    runs = len(next(iter(results.values()))["times"])
    print(f"{title}; median of {runs} interleaved rounds, spread min-max, peak memory")
    base = results[reference]["median"]
    for command, r in results.items():
        ratio = base / r["median"]
        goal = goals.get(command, "")
        print(f"  {command:36s} {r['median']:7.3f} s  ({r['min']:.3f}-{r['max']:.3f})  "
              f"{ratio:5.2f} x {reference}'s speed  {r['peak_bytes'] / 2**20:6.1f} MiB{goal}")
    print()
print(f"{files} files, {size} MB unpacked, package {int(package) / 1e6:.0f} MB; {cores} cores, "
      f"1-minute load average {before} before and {after} after")
table("extract", "ExtractZip against the peers", "bsdtar -xf",
      {"ExtractZip, 8 threads": "   (goal >= 3.0 x bsdtar, <= 64 MiB)"})
table("pinned", f"all held to cores {two} (taskset)", "ExtractZip, one-thread loop",
      {"ExtractZip, threads as the machine": "   (goal >= 1.0 x the one-thread loop)"})
table("pack", "PackZip against Info-ZIP", "zip -r -q", {"PackZip, threads as the machine": "   (goal >= 1.5 x zip)"})
print(f"archive size: PackZip {int(ours):,} bytes, zip {int(theirs):,} bytes, "
      f"{(int(ours) / int(theirs) - 1) * 100:+.2f} % (goal within 1 %)")
PY
