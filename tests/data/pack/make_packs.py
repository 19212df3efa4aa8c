#!/usr/bin/env python3
"""Writes VNPC packs and VNEC containers with struct and openssl, independently
of the engine's writer, for the pack reader tests.

usage: make_packs.py OUT_DIR KEY_HEX
"""
import hashlib
import os
import struct
import subprocess
import sys

MAGIC = b"VNPC"
OUT, KEY = sys.argv[1], sys.argv[2]

FILES = [
    ("a.txt", b"hello pack", 0),
    ("dir/b.bin", bytes(range(40)), 0),
    ("dir/sub/c.txt", b"deep", 0),
]


def aes_cfb(data, iv, decrypt=False):
    args = ["openssl", "enc", "-aes-256-cfb", "-K", KEY, "-iv", iv.hex(), "-nopad"]
    if decrypt:
        args.append("-d")
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


def vnec(plain, magic=False, iv=bytes(range(16))):
    padded = plain + b"\0" * (-len(plain) % 16)
    head = (b"VNEC" if magic else b"") + hashlib.md5(plain).digest() + struct.pack("<Q", len(plain)) + iv
    return head + aes_cfb(padded, iv)


def entry(path, offset, size, md5, flags, path_len=None):
    raw = path.encode()
    n = path_len if path_len is not None else (len(raw) + 3) // 4 * 4
    return struct.pack("<I", n) + raw.ljust(n, b"\0")[: max(n, 0)] + struct.pack("<QQ", offset, size) + md5 + struct.pack("<I", flags)


def pack(files, version=3, major=4, minor=6, flags=2, base=0, count=None, encrypt_dir=False, align=16):
    """The pack bytes; data offsets count from the file base. base is where
    the pack will sit in its container (for absolute v2 offsets)."""
    header_len = 104 if version == 3 else 96
    file_base = (header_len + align - 1) // align * align
    data = b""
    dir_entries = b""
    for path, content, eflags in files:
        if eflags & 2:  # removal
            dir_entries += entry(path, 0, 0, b"\0" * 16, eflags)
            continue
        stored = vnec(content) if eflags & 1 else content
        offset = len(data)
        if version == 2 and not flags & 2:
            offset += base  # absolute positions in the container
        dir_entries += entry(path, offset, len(content), hashlib.md5(content).digest(), eflags)
        data += stored + b"\0" * (-len(stored) % align)
    n = len(files) if count is None else count
    if encrypt_dir:
        dir_entries = vnec(dir_entries)
    directory = struct.pack("<I", n) + dir_entries
    head = MAGIC + struct.pack("<IIIII", version, major, minor, 0, flags) + struct.pack("<Q", file_base)
    if version == 3:
        head += struct.pack("<Q", file_base + len(data)) + b"\0" * 64
        body = head.ljust(file_base, b"\0") + data + directory
    else:
        # v2: the directory right behind the reserved words, data after it.
        head += b"\0" * 64
        file_base = len(head) + len(directory)
        head = head[:24] + struct.pack("<Q", file_base) + head[32:]
        body = head + directory + data
    return body


def appended(prefix, body):
    return prefix + body + struct.pack("<Q", len(body)) + MAGIC


def pe_with_section(body, slack):
    """A minimal PE image whose section "pck" holds the pack `slack` bytes
    after its raw-data position."""
    pe_at = 64
    optional = b"\0" * 16
    sections = [(b".text\0\0\0", 0), (b"pck\0\0\0\0\0", 0)]
    table_at = pe_at + 24 + len(optional)
    raw = table_at + 40 * len(sections) + 8
    image = bytearray(b"MZ" + b"\0" * 58 + struct.pack("<I", pe_at))
    image += b"PE\0\0" + struct.pack("<HH", 0x8664, len(sections)) + b"\0" * 12 + struct.pack("<HH", len(optional), 0) + optional
    for name, _ in sections:
        rec = bytearray(40)
        rec[0:8] = name
        struct.pack_into("<I", rec, 20, raw if name.startswith(b"pck") else 0)
        image += rec
    image = image.ljust(raw, b"\0")
    image += b"\xAA" * slack + body
    return bytes(image)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


write("plain.pck", pack(FILES))
write("v2_absolute.exe", appended(b"X" * 100, pack(FILES, version=2, flags=0, base=100)))
write("v2_relative.exe", appended(b"X" * 100, pack(FILES, version=2, flags=2)))
write("v3_appended.exe", appended(b"Y" * 77, pack(FILES)))
write("embedded.exe", pe_with_section(pack(FILES), 3))
write("encrypted.pck", pack([("a.txt", b"hello pack", 0), ("secret.txt", b"the plain text of a secret", 1)], flags=3, encrypt_dir=True))
write("second.pck", pack([("a.txt", b"second a", 0), ("only2.txt", b"2", 0)]))
write("removal.pck", pack([("dir/sub/c.txt", b"", 2), ("nowhere/x.txt", b"", 2)]))
write("version4.pck", pack(FILES, version=4))
write("engine47.pck", pack(FILES, minor=7))
write("engine50.pck", pack(FILES, major=5, minor=0))
write("engine30.pck", pack(FILES, major=3, minor=9))
write("no_entries.pck", pack([], count=0))
write("negative_count.pck", pack([], count=0x80000001))
write("huge_count.pck", pack(FILES, count=1000000))
# Version 2 keeps its data last: cut the last file's padding and half its bytes.
write("short_data.pck", pack(FILES, version=2, flags=2)[:-14])
# An entry whose path length runs past the end of the directory.
body = pack([("a.txt", b"x", 0)])
cut = body.rfind(b"a.txt") - 4
write("long_path.pck", body[:cut] + struct.pack("<I", 0x7FFFFFF0) + body[cut + 4:])
# Two entries counted, one and 35 bytes present: the second cannot fit.
write("short_entry.pck", pack([("a.txt", b"x", 0)], count=2) + b"\0" * 35)
write("sparse.pck", pack([("loose.txt", b"loose file", 0)], flags=6))
write("not_a_pack.bin", b"just some bytes, no trailer here")
write("bad_trailer.bin", b"Z" * 40 + struct.pack("<Q", 20) + MAGIC)
# Encrypted containers with the magic, for the container reader.
write("empty.vnec", vnec(b"", magic=True))
write("text.vnec", vnec(b"The quick brown fox jumps over the lazy dog", magic=True, iv=bytes(range(16, 32))))
write("bare.vnec", vnec(b"no magic here", magic=False))
# An entry whose directory record claims 2^40 bytes.
body = pack([("bomb.bin", b"b" * 100, 0)])
at = body.rfind(b"bomb.bin") + 8 + 8
write("bomb.pck", body[:at] + struct.pack("<Q", 1 << 40) + body[at + 8:])
