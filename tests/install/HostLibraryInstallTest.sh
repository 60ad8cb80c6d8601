#!/usr/bin/env bash
# cmake --install puts the host library, its header and its pkg-config module under a prefix,
# and a C host builds against them with pkg-config alone: the example of docs/host-link.md.
#
#   HostLibraryInstallTest.sh BUILD_DIR EXAMPLE_C
set -euo pipefail
build=$1
example=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'blockdock-host.pc' | head -1)")/..
[ -f "$prefix/include/blockdock/host.h" ] || fail "no header"
[ -L "$libdir/libblockdock-host.so" ] || fail "no link for -lblockdock-host"
readelf -d "$libdir/libblockdock-host.so.1" | grep -q 'SONAME.*libblockdock-host.so.1' || fail "soname"
export PKG_CONFIG_PATH=$libdir/pkgconfig
cc -std=c11 -Wall -Wno-unused-parameter -Werror "$example" $(pkg-config --cflags --libs blockdock-host) -o "$prefix/host"
LD_LIBRARY_PATH=$libdir ldd "$prefix/host" | grep -q "libblockdock-host.so.1 => $libdir" || fail "the host does not find the library"
echo "ok: $(pkg-config --modversion blockdock-host) under $prefix"
