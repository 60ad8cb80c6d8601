#!/usr/bin/env bash
# A 1 GiB GET over loopback from nginx through each back end, against `curl -s -o` of the same
# URL in the same run. Prints the mean time, the throughput relative to curl (goal: at least
# 1.0) and the peak resident memory (goal: at most 32 MiB), once with the file written to
# memory (/dev/shm, where the stacks' own costs show) and once to disk ($TMPDIR or /tmp, as a
# package is written).
# Usage: bench/net/run.sh [BUILD_DIR]   (default: build)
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

# run_table DIR TITLE: every command writes DIR/out.bin.
run_table() {
  local dir=$1 title=$2 commands=("curl -s -o $1/out.bin $url")
  for backend in 0 1 2; do
    commands+=("$bench $backend $url $dir/out.bin")
  done
  # Each run starts with no output file and no dirty pages left by the one before.
  hyperfine -N --warmup 1 --runs 5 --style none --prepare "rm -f $dir/out.bin; sync" \
    --export-csv "$work/times.csv" "${commands[@]}" >/dev/null 2>&1
  echo "1 GiB GET over loopback to a file $title, mean of 5 runs"
  printf '%-26s %9s %10s %12s %14s\n' "" "time (s)" "MiB/s" "vs curl" "peak memory"
  local curl_mean mean peak
  curl_mean=$(awk -F, 'NR==2 {print $2}' "$work/times.csv")
  for i in 0 1 2 3; do
    mean=$(awk -F, -v row=$((i + 2)) 'NR==row {print $2}' "$work/times.csv")
    peak=$( { /usr/bin/time -f '%M' ${commands[$i]} >/dev/null; } 2>&1 | tail -1)
    cmp -s "$dir/out.bin" "$work/www/big.bin" || echo "${names[$i]}: the file differs from the source" >&2
    awk -v name="${names[$i]}" -v mean="$mean" -v curl="$curl_mean" -v peak="$peak" 'BEGIN {
      printf "%-26s %9.3f %10.0f %12.2f %10.1f MiB\n", name, mean, 1024 / mean, curl / mean, peak / 1024 }'
  done
  rm -f "$dir/out.bin"
  echo
}

run_table "$work" "in memory"
run_table "$disk" "on disk"
echo "Goals for each back end: at least 1.00 of curl's throughput, peak memory at most 32 MiB."
