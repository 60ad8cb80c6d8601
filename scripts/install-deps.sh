#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Blockdock need.
# Quick when everything is present: apt is only called for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libpugixml-dev libicu-dev unicode-data bzip2
  libcurl4-openssl-dev libboost-dev libcpp-httplib-dev libssl-dev libpoco-dev
  libminizip-dev zlib1g-dev libdeflate-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev hyperfine
  wrk nginx openssl time zip fonts-wqy-microhei xvfb xauth xdotool x11-utils x11-xserver-utils x11-apps imagemagick unzip curl
  librecad qtbase5-dev dpkg-dev python3-ezdxf
  libarchive-tools p7zip-full
)

# The LibreCAD plugin is built against the plugin headers of the installed LibreCAD, which the
# build takes from Debian's librecad source package (integrations/librecad): apt-get source needs
# a deb-src entry. Only that package's source is ever fetched through it.
source_list=/etc/apt/sources.list.d/blockdock-librecad-src.sources
needs_source_entry=false
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  needs_source_entry=true
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ "$needs_source_entry" = false ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Installing them needs root, and sudo is not installed. As root, run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
if [ "$needs_source_entry" = true ]; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "Adding a deb-src entry for Debian $codename ($source_list), for librecad's source"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" | "${sudo[@]}" tee "$source_list" >/dev/null
fi
"${sudo[@]}" apt-get update
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Debian starts the nginx it installs as a web server on port 80; the tests start nginx of their
# own, so a service installed here is stopped and disabled again.
if [[ " ${missing[*]} " == *" nginx "* ]]; then
  if [ -d /run/systemd/system ]; then
    "${sudo[@]}" systemctl disable --now nginx.service
  elif [ -x /etc/init.d/nginx ]; then
    "${sudo[@]}" /etc/init.d/nginx stop >/dev/null || true
    "${sudo[@]}" update-rc.d nginx disable >/dev/null 2>&1 || true
  fi
  echo "Stopped and disabled the nginx service Debian started with it (the tests run nginx of their own)."
fi
