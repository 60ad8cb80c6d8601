#!/usr/bin/env bash
# The panel used as a user would, on a virtual X server: pick two libraries in the chooser, open
# one, download it, double-click a thumbnail, open the favourites (the host signs in user $3 with
# token $4); then search the server for "Sofa" and double-click the first result. The host's
# insert requests are printed, and pictures of the chooser, the panel, the favourites and the
# search results are saved. Runs in a scratch home, so nothing of the user's is touched. Needs
# the reference server answering at $1 and a built tree at $2.
#
#   scripts/demo.sh SERVER_ROOT BUILD_DIR USER TOKEN
set -euo pipefail
. "$(dirname "$0")/utf8-locale.sh"
server_root=$1
build=$2
user=$3
token=$4
host="$build/tools/host/tinydraft-host"
home="$build/demo-home"
rm -rf "$home"
mkdir -p "$home/Documents" "$home/.config/Tinydraft" "$home/run"
chmod 700 "$home/run"
printf '[options]\nServerRoot=%s\n' "$server_root" >"$home/.config/Tinydraft/blockdock.ini"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT
display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# The screen gives scale 1.28; design units to pixels.
px() { echo $(( $1 * 128 / 100 )); }
window_at() {  # title -> "X Y" of the visible window, waiting up to 20 s
  local id
  for _ in $(seq 400); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || { echo "demo: no window \"$1\"" >&2; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $id"
}
click() { xdotool mousemove "$1" "$2" click --repeat "${3:-1}" --delay 80 1; sleep 0.4; }

# The host reads its commands from a pipe and writes its events to a log.
log="$build/demo-host.log"
mkfifo "$home/host-commands"
"$host" --exit-with-panel --user "$user" --token "$token" <"$home/host-commands" >"$log" 2>&1 &
host_pid=$!
pids+=($host_pid)
exec 3>"$home/host-commands"

# No "Show.xml" yet: the panel opens the chooser first.
read -r cx cy chooser < <(window_at "图库管理")
sleep 0.5
click $(( cx + $(px 30) + $(px 100) )) $(( cy + $(px 89) + $(px 42) + $(px 19) ))   # first card
click $(( cx + $(px 263) + $(px 100) )) $(( cy + $(px 89) + $(px 42) + $(px 19) ))  # second card
import -window "$chooser" "$build/demo-chooser.png"
click $(( cx + $(px 820) / 2 + $(px 80) )) $(( cy + $(px 653) + $(px 18) ))           # 完成

read -r wx wy panel < <(window_at "Plinthos-Casa")
sleep 1
click $(( wx + $(px 60) )) $(( wy + $(px 76) + 2 * ($(px 28) + 1) + $(px 14) ))       # the first library's tab
click $(( wx + $(px 387) )) $(( wy + $(px 282) ))                                    # 下载图库
sleep 4
click $(( wx + $(px 207) + $(px 148) )) $(( wy + $(px 112) )) 2                      # the first block, after the library's ad
sleep 1
import -window "$panel" "$build/demo-panel.png"
click $(( wx + $(px 60) )) $(( wy + $(px 76) + $(px 28) + 1 + $(px 14) ))               # 我的收藏
sleep 4
import -window "$panel" "$build/demo-favourites.png"
inserts() { grep '"event":"request"' "$log" | grep -v '"code":12' || true; }
echo "The host's insert request: $(inserts | head -1)"

click $(( wx + $(px 60) )) $(( wy + $(px 53) ))                                      # the search box
xdotool type --delay 80 "Sofa"
click $(( wx + $(px 662) )) $(( wy + $(px 52) ))                                     # 搜索
# The first result is fetched into the search cache when it is not installed, then inserted.
for _ in $(seq 1 30); do
  [ "$(inserts | wc -l)" -ge 2 ] && break
  click $(( wx + $(px 52) )) $(( wy + $(px 102) )) 2                                 # the first result
  sleep 0.5
done
import -window "$panel" "$build/demo-search.png"
echo "The host's insert request for a found block: $(inserts | sed -n 2p)"
echo "Pictures: $build/demo-chooser.png $build/demo-panel.png $build/demo-favourites.png $build/demo-search.png"
echo end >&3
wait "$host_pid" || true
