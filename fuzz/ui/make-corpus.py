#!/usr/bin/env python3
"""Writes the seed drawings of ui_dwg_preview_fuzz into corpus/: one per kind of preview entry
(8, 4, 16, 24 and 32-bit bitmaps, with colour tables, bit fields or
top-down rows, a PNG), a header-only section, two bitmaps, and a file before R13.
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


def bitmap(width, height, bits, colours, table, compression=0, header_size=40):
    """A negative height stores the rows top-down; table holds any masks, then the colours."""
    stride = (width * bits + 31) // 32 * 4
    rows = bytes((x * 37 + y) & 0xFF for y in range(abs(height)) for x in range(stride))
    header = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression, len(rows), 0, 0, colours, 0)
    return header.ljust(header_size, b"\0") + table + rows


def masks(red, green, blue):
    return struct.pack("<III", red, green, blue)


def long_header_bitmap(width, height, mask_bytes):
    """A 108-byte header that holds its own masks."""
    data = bytearray(bitmap(width, height, 32, 0, b"", 3, 108))
    data[40:52] = mask_bytes
    return bytes(data)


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
    "bmp24-table.dwg": drawing([HEADER, (2, bitmap(3, 2, 24, 4, PALETTE[:16]))]),
    "bmp32-table.dwg": drawing([HEADER, (2, bitmap(3, 2, 32, 4, PALETTE[:16]))], b"AC1024"),
    "bmp32-bitfields.dwg": drawing([HEADER, (2, bitmap(4, 2, 32, 0, masks(0xFF, 0xFF00, 0xFF0000), 3))], b"AC1027"),
    "bmp32-v4-bitfields.dwg": drawing([HEADER, (2, long_header_bitmap(3, -2, masks(0xFF00, 0xFF0000, 0xFF000000)))]),
    "bmp16-565.dwg": drawing([HEADER, (2, bitmap(3, 2, 16, 0, masks(0xF800, 0x07E0, 0x001F), 3))]),
    "bmp8-top-down.dwg": drawing([HEADER, (2, bitmap(5, -3, 8, 0, PALETTE))], b"AC1032"),
}

if __name__ == "__main__":
    os.makedirs(CORPUS, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)
