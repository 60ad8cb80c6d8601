#!/usr/bin/env bash
# Panel start: from process start to the window shown, median of 10 runs, measured under Xvfb.
# ./bench/app/run.sh [build-dir] [runs]
set -euo pipefail
build_dir=$(realpath "${1:-build}")
runs=${2:-10}
panel="$build_dir/src/app/blockdock"
[ -x "$panel" ] || { echo "no panel at $panel: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME/Documents" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

token=$(grep -m1 '^BLOCKDOCK_LAUNCH_TOKEN' "$build_dir/CMakeCache.txt" | cut -d= -f2)
times=()
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  # A start library, so the first start opens no chooser before the window.
  "$panel" ",run flag=\"$token\" class=\"厨房\" hwnd=\"0\"/." &
  pid=$!
  until xdotool search --onlyvisible --name '^Plinthos-Casa$' >/dev/null 2>&1; do sleep 0.005; done
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "panel start to window shown (ms): ${times[*]}"
echo "median: ${sorted[$(( runs / 2 ))]} ms over $runs runs"
