#!/usr/bin/env python3
"""Writes ZIP archives for the ZIP pack tests with Python's zipfile (and the
zip tool when the machine has it).

usage: make_zips.py OUT_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

OUT = sys.argv[1]
TEXT = b"".join(b"line %04d of a deflated entry\n" % i for i in range(200))
STORED = bytes(range(256)) * 4


def archive(name, entries):
    with zipfile.ZipFile(os.path.join(OUT, name), "w") as z:
        for entry_name, data, method in entries:
            z.writestr(zipfile.ZipInfo(entry_name), data, compress_type=method)


MAIN = [
    ("dir/a.txt", TEXT, zipfile.ZIP_DEFLATED),
    ("stored.bin", STORED, zipfile.ZIP_STORED),
    ("top.txt", b"first top", zipfile.ZIP_DEFLATED),
]
for name in ("main.zip", "upper.ZIP", "y.Pcz", "z.zip.bak"):
    archive(name, MAIN)
archive("second.zip", [("top.txt", b"second top", zipfile.ZIP_DEFLATED)])
archive("long_name.zip", [("n" * 300 + ".txt", b"long", zipfile.ZIP_STORED)])

# The zip tool's own archive, when it is installed.
if shutil.which("zip"):
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "dir"))
        for entry_name, data, _ in MAIN:
            with open(os.path.join(tmp, entry_name), "wb") as f:
                f.write(data)
        subprocess.run(["zip", "-q", "-r", os.path.abspath(os.path.join(OUT, "tool.zip")), "dir/a.txt", "stored.bin", "top.txt"], cwd=tmp, check=True)
else:
    archive("tool.zip", MAIN)

# A second central record whose signature is damaged.
archive("broken.zip", [("ok.txt", b"ok", zipfile.ZIP_STORED), ("bad.txt", b"bad", zipfile.ZIP_STORED), ("after.txt", b"after", zipfile.ZIP_STORED)])
path = os.path.join(OUT, "broken.zip")
data = bytearray(open(path, "rb").read())
second = data.find(b"PK\x01\x02", data.find(b"PK\x01\x02") + 4)
data[second:second + 4] = b"XX\x01\x02"
open(path, "wb").write(bytes(data))

# A stored entry whose sizes claim far more data than the archive holds.
archive("oversized.zip", [("big.bin", b"0123456789" * 10, zipfile.ZIP_STORED)])
path = os.path.join(OUT, "oversized.zip")
data = bytearray(open(path, "rb").read())
local = data.find(b"PK\x03\x04")
struct.pack_into("<II", data, local + 18, 100000, 100000)
central = data.find(b"PK\x01\x02")
struct.pack_into("<II", data, central + 20, 100000, 100000)
open(path, "wb").write(bytes(data))

# An entry compressed with bzip2, which only stored and deflate readers refuse.
archive("bzip2.zip", [("b.txt", TEXT[:6000], zipfile.ZIP_BZIP2)])

# Entries whose data no longer matches their CRC: a changed byte of a stored
# entry, and a deflated entry whose recorded CRC was changed.
CHECKED = b"crc-checked data " * 64
archive("crc.zip", [("stored.bin", CHECKED, zipfile.ZIP_STORED), ("deflated.txt", TEXT, zipfile.ZIP_DEFLATED), ("fine.txt", b"fine", zipfile.ZIP_STORED)])
path = os.path.join(OUT, "crc.zip")
data = bytearray(open(path, "rb").read())
data[data.find(CHECKED) + 100] ^= 0x01
second_local = data.find(b"PK\x03\x04", data.find(b"deflated.txt") - 40)
second_central = data.find(b"PK\x01\x02", data.find(b"PK\x01\x02") + 4)
for at in (second_local + 14, second_central + 16):
    struct.pack_into("<I", data, at, struct.unpack_from("<I", data, at)[0] ^ 0x5A5A5A5A)
open(path, "wb").write(bytes(data))

# A small archive whose entry claims 4 GiB - 16 bytes; the data is 100,000 zeros.
archive("bomb.zip", [("bomb.bin", bytes(100000), zipfile.ZIP_DEFLATED)])
path = os.path.join(OUT, "bomb.zip")
data = bytearray(open(path, "rb").read())
struct.pack_into("<I", data, data.find(b"PK\x03\x04") + 22, 0xFFFFFFF0)
struct.pack_into("<I", data, data.find(b"PK\x01\x02") + 24, 0xFFFFFFF0)
open(path, "wb").write(bytes(data))
