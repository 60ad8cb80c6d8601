#!/usr/bin/env python3
"""Writes the seed archives of fuzz_extract_zip and fuzz_install_package into corpus/: a package,
the name encodings, hostile names, entries outside the library, a link, and damaged archives.
./make-corpus.py"""
import io
import os
import stat
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
DATE = (2021, 3, 4, 5, 6, 8)


class RawNameInfo(zipfile.ZipInfo):
    """Raw name bytes, unflagged: how the maker's GBK packages look."""
    __slots__ = ("raw_name",)

    def _encodeFilenameFlags(self):
        return self.raw_name, self.flag_bits & ~0x800


def unicode_path(name, header_name):
    """An Info-ZIP Unicode Path extra field naming header_name's entry in UTF-8."""
    utf8 = name.encode("utf-8")
    body = b"\x01" + zlib.crc32(header_name).to_bytes(4, "little") + utf8
    return (0x7075).to_bytes(2, "little") + len(body).to_bytes(2, "little") + body


def entry(name, data=b"", raw_name=None, link=False, stored=False, extra=b""):
    info = zipfile.ZipInfo(name, DATE) if raw_name is None else RawNameInfo(name, DATE)
    info.extra = extra
    info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
    if link:
        info.create_system = 3
        info.external_attr = (stat.S_IFLNK | 0o777) << 16
    if raw_name is not None:
        info.raw_name = raw_name
    return info, data


def archive(*entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for info, data in entries:
            z.writestr(info, data)
    return out.getvalue()


def patch_crc(data, index):
    """Breaks the checksum of entry index in its local and central headers."""
    data = bytearray(data)
    end = data.rfind(b"PK\x05\x06")
    central = int.from_bytes(data[end + 16:end + 20], "little")
    for _ in range(index):
        n, m, k = (int.from_bytes(data[central + o:central + o + 2], "little") for o in (28, 30, 32))
        central += 46 + n + m + k
    local = int.from_bytes(data[central + 42:central + 46], "little")
    for at in (central + 16, local + 14):
        data[at:at + 4] = b"\x78\x56\x34\x12"
    return bytes(data)


def main():
    os.makedirs(CORPUS, exist_ok=True)
    kitchen = archive(entry("Kitchen/"), entry("Kitchen/Sink.dwg", b"AC1032" + b"sink" * 40),
                      entry("Kitchen/Sink.png", b"\x89PNG"))
    seeds = {
        "kitchen.zip": kitchen,
        "nested-without-folders.zip": archive(entry("a/b/c.dwg", b"c"), entry("a\\d\\e.dwg", b"e", stored=True)),
        "packed-double-slash.zip": archive(entry("Fav//Doors/"), entry("Fav//Doors//D1.dwg", b"door")),
        "gbk-names.zip": archive(entry("x", b"gbk", raw_name="沙发/沙发1800.dwg".encode("gbk"))),
        "utf8-names.zip": archive(entry("客厅家具/01..沙发/沙发1800.dwg", b"utf8")),
        "hostile-names.zip": archive(entry("../escape.dwg", b"x"), entry("..\\escape.dwg", b"x"),
                                     entry("/tmp/absolute.dwg", b"x"), entry("C:\\escape.dwg", b"x"),
                                     entry("a/../../escape.dwg", b"x"), entry("ok.dwg", b"ok")),
        "link.zip": archive(entry("L/link", b"/etc", link=True), entry("L/link/planted.dwg", b"x")),
        "outside-the-library.zip": archive(entry("Kitchen_tempDel/Sink.dwg", b"x"), entry("Other/01..Cups/Cup.dwg", b"x"),
                                           entry("version.ini", b"[version]\r\nOther=99\r\n"),
                                           entry(".staging/Kitchen/x.dwg", b"x"), entry("Kitchen/01..Sinks/Sink.dwg", b"new")),
        "unicode-path.zip": archive(entry("x", b"u", raw_name=b"chair.dwg", extra=unicode_path("椅子.dwg", b"chair.dwg"))),
        "bad-checksum.zip": patch_crc(kitchen, 1),
        "truncated.zip": kitchen[: len(kitchen) // 2],
        "empty-archive.zip": archive(),
        "not-a-zip.txt": b"<html>502 Bad Gateway</html>",
    }
    for name, data in seeds.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
