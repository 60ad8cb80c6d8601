#!/usr/bin/env bash
# Adds the library "实物图纸" to a reference server's data folder: real drawings with geometry
# that LibreCAD 2.2 reads, for the LibreCAD demo and tests (the generated samples hold a preview
# and no geometry). The drawings come from the testing drawings outside the project
# (../shared/testdata/dwg, or $BLOCKDOCK_TESTDATA/dwg), and only those whose licence lets us pass
# them on (their sources are in SOURCES.txt there):
#   color_sample_AC1015.dwg, color_sample_AC1018.dwg  ACadSharp samples, MIT, (c) 2021 Albert Domenech
#   testDWG2007.dwg                                   Apache Tika test document, Apache-2.0
# Left out: the LibreDWG drawings (GPL-3.0; those LibreCAD reads carry block definitions its
# plugin interface cannot take, or hold text only) and the fess ones (no licence).
#
#   real-drawings.sh DATA_DIR      (does nothing when the library is there)
set -euo pipefail
data=$1
testdata=${BLOCKDOCK_TESTDATA:-$(dirname "$0")/../../shared/testdata}
files=$testdata/dwg/files
library=$data/libraries/实物图纸
[ -d "$library" ] && exit 0
if [ ! -f "$files/color_sample_AC1018.dwg" ]; then
  echo "real-drawings: no drawings in $files (set BLOCKDOCK_TESTDATA)" >&2
  exit 1
fi
mkdir -p "$library/示例.tmp"
cp "$files/color_sample_AC1015.dwg" "$library/示例.tmp/圆与直线 R2000.dwg"
cp "$files/color_sample_AC1018.dwg" "$library/示例.tmp/圆与直线 R2004.dwg"
cp "$files/testDWG2007.dwg" "$library/示例.tmp/注释文字 R2007.dwg"
cat >"$library/library.ini" <<'INI'
[library]
type=实物图纸
version=1
order=1000
description=LibreCAD 能读取的真实图纸：ACadSharp 示例（MIT）与 Apache Tika 测试图（Apache-2.0）
INI
mv "$library/示例.tmp" "$library/示例"
echo "real-drawings: the library 实物图纸 in $library"
