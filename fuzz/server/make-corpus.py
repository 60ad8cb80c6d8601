#!/usr/bin/env python3
"""Writes the seed packages of server_legacy_package_fuzz into corpus/legacy-package: the panel's
packing (GBK and UTF-8 names, folders, the user's root), hostile names, another user's entries,
an entry without a name, a repeated block, damaged archives and one that unpacks beyond the fuzz target's limits.
./make-corpus.py"""
import io
import os
import warnings
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus", "legacy-package")
DATE = (2021, 3, 4, 5, 6, 8)


class RawNameInfo(zipfile.ZipInfo):
    """Raw name bytes, unflagged: how the panel packs names in GBK."""
    __slots__ = ("raw_name",)

    def _encodeFilenameFlags(self):
        return self.raw_name, self.flag_bits & ~0x800


def entry(name, data=b"", gbk=False):
    if not gbk:
        return zipfile.ZipInfo(name, DATE), data
    info = RawNameInfo(name, DATE)
    info.raw_name = name.encode("gbk")
    return info, data


def archive(*entries):
    out = io.BytesIO()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # a repeated name is one of the seeds
        with zipfile.ZipFile(out, "w") as z:
            for info, data in entries:
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, data)
    return out.getvalue()


def break_crc(data, name):
    """Flips the checksum of the entry named name (raw bytes) in its local and central headers."""
    data = bytearray(data)
    for signature, name_at, crc_at in ((b"PK\x03\x04", 30, 14), (b"PK\x01\x02", 46, 16)):
        at = data.find(signature)
        while data[at + name_at:at + name_at + len(name)] != name:
            at = data.find(signature, at + 1)
        data[at + crc_at] ^= 0xFF
    return bytes(data)


def main():
    os.makedirs(CORPUS, exist_ok=True)
    seeds = {
        "panel-package.zip": archive(
            entry("10001//收藏夹1/", gbk=True),
            entry("10001//收藏夹1//床.dwg", b"AC1018 bed", gbk=True),
            entry("10001//厨房/", gbk=True),
            entry("10001//plan.DWG", b"AC1027 plan", gbk=True),
            entry("10001//深//层//椅子.dwg", b"AC1018 chair"),
            entry("10001//收藏夹1//readme.txt", b"not a block", gbk=True)),
        "hostile-names.zip": archive(
            entry("10001//..//evil.dwg", b"x"),
            entry("10001//a\\..\\..\\b.dwg", b"x"),
            entry("10001//C:x.dwg", b"x"),
            entry("10001// space.dwg", b"x"),
            entry("10001//\u202egwd.exe.dwg", b"x"),
            entry("/10001/abs.dwg", b"x")),
        "another-user.zip": archive(entry("10002//偷.dwg", b"theirs"), entry("100010//x.dwg", b"near")),
        "empty-entry-name.zip": archive(entry("", b"nameless"), entry("10001//a.dwg", b"x")),
        "repeated-block.zip": archive(entry("10001//a//b.dwg", b"first"), entry("10001//a//b.dwg", b"second, longer")),
        "beyond-the-limits.zip": archive(entry("10001//zeros.dwg", bytes(2 << 20))),
    }
    good = seeds["panel-package.zip"]
    seeds["cut-short.zip"] = good[: len(good) // 2]
    seeds["bad-checksum.zip"] = break_crc(good, "10001//收藏夹1//床.dwg".encode("gbk"))
    for name, data in seeds.items():
        with open(os.path.join(CORPUS, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
