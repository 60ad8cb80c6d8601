#!/usr/bin/env python3
"""Writes the seed drawings of ui_dwg_preview_fuzz into corpus/: one per kind of preview entry
(8, 4 and 32-bit bitmaps, a PNG), a header-only section, two bitmaps, and a file before R13.
./make-corpus.py"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
SENTINEL = bytes.fromhex("1F256D07D43628289D57CA3F9D44102B")


def drawing(entries, version=b"AC1015"):
    """A version, the seeker at 13, the preview section at 32, then the entries' data."""
    head = bytearray(version.ljust(32, b"\0"))
    struct.pack_into("<I", head, 13, 32)
    section = SENTINEL + b"\0\0\0\0" + bytes([len(entries)])
    start = 32 + len(section) + 9 * len(entries)
    table = b""
    for code, data in entries:
        table += struct.pack("<BII", code, start, len(data))
        start += len(data)
    return bytes(head) + section + table + b"".join(data for _, data in entries)


def bitmap(width, height, bits, colours, table):
    stride = (width * bits + 31) // 32 * 4
    rows = bytes((x * 37 + y) & 0xFF for y in range(height) for x in range(stride))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 0, 0, colours, 0)
    return header + table + rows


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes((x * 40) & 0xFF for x in range(width * 3)) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


HEADER = (1, bytes(80))
PALETTE = bytes(range(256)) * 4
SEEDS = {
    "bmp8.dwg": drawing([HEADER, (2, bitmap(6, 3, 8, 0, PALETTE))]),
    "bmp4-short-table.dwg": drawing([HEADER, (2, bitmap(5, 2, 4, 3, PALETTE[:12]))]),
    "bmp32.dwg": drawing([HEADER, (2, bitmap(4, 2, 32, 0, b""))], b"AC1021"),
    "two-bitmaps.dwg": drawing([(2, bitmap(2, 2, 24, 0, b"")), (2, bitmap(3, 1, 1, 2, PALETTE[:8]))]),
    "png.dwg": drawing([HEADER, (6, png(4, 3))], b"AC1032"),
    "header-only.dwg": drawing([HEADER], b"AC1018"),
    "before-r13.dwg": drawing([(2, bitmap(2, 2, 8, 0, PALETTE))], b"AC1009"),
}

if __name__ == "__main__":
    os.makedirs(CORPUS, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)
