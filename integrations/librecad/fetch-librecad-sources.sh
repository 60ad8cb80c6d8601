#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
# Puts LibreCAD's plugin interface headers (qc_plugininterface.h, document_interface.h) and the
# sources of its drawing reader (libdxfrw, for the probe) into OUT_DIR, taken from Debian's
# librecad source package of the very version installed, through apt-get source
# (scripts/install-deps.sh adds the source entry it needs). They are never copied into the
# repository. Quick when OUT_DIR already holds that version's files.
#
#   fetch-librecad-sources.sh OUT_DIR
set -euo pipefail
out=$1
version=$(dpkg-query -W -f='${Version}' librecad 2>/dev/null) || {
  echo "LibreCAD is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
}
if [ -f "$out/version" ] && [ "$(cat "$out/version")" = "$version" ]; then
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && apt-get source -qq "librecad=$version" >"$work/apt.log" 2>&1); then
  cat "$work/apt.log" >&2
  echo "cannot download the source of librecad $version: is the deb-src entry there (scripts/install-deps.sh)?" >&2
  exit 1
fi
plugins=$(find "$work" -mindepth 4 -maxdepth 4 -type d -path '*/librecad/src/plugins' | head -1)
[ -n "$plugins" ] || { echo "the librecad $version source has no librecad/src/plugins" >&2; exit 1; }
reader=$(dirname "$(dirname "$(dirname "$plugins")")")/libraries/libdxfrw/src
[ -d "$reader" ] || { echo "the librecad $version source has no libraries/libdxfrw" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
cp "$plugins/qc_plugininterface.h" "$plugins/document_interface.h" "$out/"
cp -r "$reader" "$out/libdxfrw"
echo "$version" >"$out/version"
