#!/usr/bin/env bash
# Runs the server benchmarks and prints the figures:
#  1. search over the large sample (101 libraries x 18 categories x 60 blocks = 109,080 blocks):
#     the server's own time per search, plain and with pinyin (goal: at most 5 ms), and the time
#     over HTTP;
#  2. 200 favourites-list requests at the same moment (all must be answered);
#  3. wrk with 200 connections on the favourites list for 10 s (no error, no wrong reply);
#  4. median and worst latency of catalogue and favourites-list requests, alone and beside 300
#     clients that send one header line every 2 s (goal: worst at most 100 ms; every request
#     must be answered).
# Usage: bench/server/run.sh [BUILD_DIR]   (default: build-server beside this repository's root)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-server}
server=$build/tools/server/blockdock-server
bench=$build/bench/server/blockdock_server_bench
slow_clients=$build/bench/server/blockdock_slow_clients
data=${BLOCKDOCK_SERVER_BENCH_DATA:-$build/bench-data/server-large}

ninja -C "$build" blockdock-server blockdock_server_bench blockdock_slow_clients >/dev/null
if [ ! -d "$data/libraries" ]; then
  echo "Writing the large sample to $data ..."
  "$server" --make-sample "$data" --libraries 101 --categories 18 --blocks 60
fi

echo "== Search and simultaneous favourites lists (Google Benchmark) =="
BLOCKDOCK_SERVER_BENCH_DATA=$data "$bench" --benchmark_counters_tabular=true

echo
echo "== wrk: favourites list, 200 connections, 10 s =="
out=$(mktemp)
"$server" --data "$data" --listen 127.0.0.1:0 >"$out" 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 1 600); do
  grep -q '^listening on ' "$out" && break
  sleep 0.1
done
url=$(sed -n 's/^listening on //p' "$out")
[ -n "$url" ] || { echo "server did not start"; exit 1; }
list="$url/gallery/get_u_collect?type=client&usertoken=sample-token-10001&kind=dwg"
# The user needs a folder for the list to be a document rather than "empty".
curl -s -X POST "$url/gallery/favorite?type=client&usertoken=sample-token-10001&operate=add&favorites=bench" >/dev/null
report=$(wrk -t8 -c200 -d10s --latency -s "$root/bench/server/favourites-list.lua" "$list")
echo "$report"
if echo "$report" | grep -qE 'Socket errors|Non-2xx'; then
  echo "FAIL: some requests were not answered"
  exit 1
fi
if ! echo "$report" | grep -q '^wrong_replies=0$'; then
  echo "FAIL: some replies were wrong"
  exit 1
fi
echo "OK: every favourites-list request was answered"

echo
echo "== Ordinary requests beside slow clients (one header line every 2 s) =="
port=${url##*:}
"$slow_clients" "$port" 0 5 || { echo "FAIL: requests went unanswered"; exit 1; }
slow=$("$slow_clients" "$port" 300 25) || { echo "$slow"; echo "FAIL: requests went unanswered beside slow clients"; exit 1; }
echo "$slow"
worst=$(echo "$slow" | sed -n 's/.*worst_ms=\([0-9.]*\).*/\1/p')
if awk -v w="$worst" 'BEGIN { exit !(w <= 100) }'; then
  echo "OK: beside 300 slow clients the worst request took ${worst} ms (goal: at most 100 ms)"
else
  echo "NOTE: beside 300 slow clients the worst request took ${worst} ms (goal: at most 100 ms)"
fi
