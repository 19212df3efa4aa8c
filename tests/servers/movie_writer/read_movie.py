#!/usr/bin/env python3
"""Reads a recorded movie with the standard library alone and prints what it
found, for the movie writer tests: the WAV header and samples through `wave`
and `struct`, each PNG frame through `zlib` (8-bit RGBA, filter bytes undone).

Usage: read_movie.py <base path> <frame count>
Prints one line per fact: "wav <channels> <rate> <width> <frames> <riff> <data>",
"samples <first 8 samples>", and per frame "frame <n> <w>x<h> <first pixel rgba hex>".
"""
import struct
import sys
import wave
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "signature"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, "crc of " + kind.decode()
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour == 6, "8-bit RGBA expected"
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, cur = line[0], bytearray(line[1:])
        for x in range(stride):
            a = cur[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                cur[x] = (cur[x] + a) & 255
            elif kind == 2:
                cur[x] = (cur[x] + b) & 255
            elif kind == 3:
                cur[x] = (cur[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[x] = (cur[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(cur))
        prev = cur
    return width, height, rows


def main():
    base, frames = sys.argv[1], int(sys.argv[2])
    raw = open(base + ".wav", "rb").read()
    riff, data_size = struct.unpack("<I", raw[4:8])[0], struct.unpack("<I", raw[40:44])[0]
    with wave.open(base + ".wav", "rb") as w:
        print("wav", w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes(), riff, data_size)
        pcm = w.readframes(w.getnframes())
    samples = struct.unpack("<%di" % (len(pcm) // 4), pcm)
    print("samples", " ".join(str(s) for s in samples[:8]))
    for n in range(frames):
        width, height, rows = read_png("%s%08d.png" % (base, n))
        print("frame", n, "%dx%d" % (width, height), rows[0][:4].hex())


main()
