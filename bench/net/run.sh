#!/usr/bin/env bash
# A 1 GiB GET over loopback from nginx through each back end, against `curl -s -o` of the same
# URL, in interleaved rounds. Prints the median time with its spread (interquartile range), the
# throughput relative to curl on the median (goal: at least 1.0) and the peak resident memory
# (goal: at most 32 MiB), once with the file written to memory (/dev/shm, where the stacks' own
# costs show) and once to disk ($TMPDIR or /tmp, as a package is written).
# Usage: [ROUNDS=9] bench/net/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
bench=$build/bench/net/blockdock_net_get_bench
ninja -C "$build" blockdock_net_get_bench >/dev/null

work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
disk=$(mktemp -d -p "${TMPDIR:-/tmp}")
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work" "$disk"
}
trap cleanup EXIT

mkdir -p "$work/www" "$work/tmp"
head -c 1G /dev/urandom >"$work/www/big.bin"
# A port where nothing answers yet.
while :; do
  port=$((20000 + RANDOM % 40000))
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
done
cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/tmp/body;
  proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi;
  uwsgi_temp_path $work/tmp/uwsgi;
  scgi_temp_path $work/tmp/scgi;
  server { listen 127.0.0.1:$port; root $work/www; }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" &
pid=$!
url=http://127.0.0.1:$port/big.bin
for _ in $(seq 1 100); do
  curl -s -o /dev/null -r 0-0 "$url" && break
  sleep 0.1
done

names=(curl "back end 0 (Beast)" "back end 1 (POCO)" "back end 2 (libcurl)")
rounds=${ROUNDS:-9}

# run_table DIR TITLE: every command writes DIR/out.bin. The commands run in interleaved rounds
# (bench/interleave.py), so a change of the machine's load falls on all of them alike.
run_table() {
  local dir=$1 title=$2 pairs=(curl "curl -s -o $1/out.bin $url")
  for backend in 0 1 2; do
    pairs+=("${names[$((backend + 1))]}" "$bench $backend $url $dir/out.bin")
  done
  # Each run starts with no output file and no dirty pages left by the one before.
  "$root/bench/interleave.py" --runs "$rounds" --prepare "rm -f $dir/out.bin; sync" --json "$work/times.json" "${pairs[@]}"
  for i in 0 1 2 3; do
    bash -c "${pairs[$((2 * i + 1))]}" >/dev/null
    cmp -s "$dir/out.bin" "$work/www/big.bin" || echo "${names[$i]}: the file differs from the source" >&2
  done
  rm -f "$dir/out.bin"
  python3 - "$work/times.json" "$title" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))
curl = results["curl"]["median"]
print(f"1 GiB GET over loopback to a file {sys.argv[2]}; median of {len(results['curl']['times'])} interleaved rounds")
print(f"{'':26s} {'median (s)':>10s} {'spread (s)':>15s} {'MiB/s':>7s} {'vs curl':>8s} {'(spread)':>13s} {'peak memory':>12s}")
for name, r in results.items():
    # The spread of the ratio: this command's quartiles against curl's median.
    print(f"{name:26s} {r['median']:10.3f} {r['q1']:7.3f}-{r['q3']:<7.3f} {1024 / r['median']:7.0f} {curl / r['median']:8.2f} "
          f"{curl / r['q3']:6.2f}-{curl / r['q1']:<6.2f} {r['peak_bytes'] / 2**20:8.1f} MiB")
print()
PY
}

echo "1-minute load average before: $(cut -d' ' -f1 /proc/loadavg)"
run_table "$work" "in memory"
run_table "$disk" "on disk"
echo "1-minute load average after: $(cut -d' ' -f1 /proc/loadavg)"
echo "Goals for each back end: at least 1.00 of curl's throughput on the median, peak memory at most 32 MiB."
echo "The spread is the interquartile range of the times; ROUNDS sets the number of rounds."
