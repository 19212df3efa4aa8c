#!/usr/bin/env python3
"""Decodes a packed mesh surface with struct, from the layout alone.

Input file: format (u64), vertex count (u32), index count (u32), uv scale
(4 x f32), aabb (6 x f32), then four length-prefixed (u32) byte buffers:
vertex, attribute, skin, index. Prints one line per decoded value.
"""

import struct
import sys

VERTEX, NORMAL, TANGENT, COLOR, UV, UV2, C0, C1, C2, C3, BONES, WEIGHTS, INDEX = range(13)
FLAG_2D = 1 << 25
FLAG_8W = 1 << 27
FLAG_COMPRESS = 1 << 29
CUSTOM_SIZES = [4, 4, 4, 8, 4, 8, 12, 16]


def main(path):
    data = open(path, "rb").read()
    fmt, n, icount = struct.unpack_from("<QII", data, 0)
    pos = 16
    uv_scale = struct.unpack_from("<4f", data, pos)
    pos += 16
    aabb = struct.unpack_from("<6f", data, pos)
    pos += 24
    bufs = []
    for _ in range(4):
        (size,) = struct.unpack_from("<I", data, pos)
        pos += 4
        bufs.append(data[pos:pos + size])
        pos += size
    vbuf, abuf, sbuf, ibuf = bufs
    has = lambda a: fmt & (1 << a)
    comp = fmt & FLAG_COMPRESS
    print("version", (fmt >> 35) & 255)

    pstride = 0
    if has(VERTEX):
        pstride = 8 if (fmt & FLAG_2D or comp) else 12
    nstride = (4 if has(NORMAL) else 0) + (4 if has(TANGENT) and not comp else 0)
    for i in range(n):
        if has(VERTEX):
            if fmt & FLAG_2D:
                print("pos %.6g %.6g" % struct.unpack_from("<2f", vbuf, i * pstride))
            elif comp:
                q = struct.unpack_from("<4H", vbuf, i * pstride)
                print("pos %.4g %.4g %.4g" % tuple(aabb[k] + q[k] / 65535 * aabb[3 + k] for k in range(3)))
            else:
                print("pos %.6g %.6g %.6g" % struct.unpack_from("<3f", vbuf, i * pstride))
        base = n * pstride + i * nstride
        if has(NORMAL):
            a, b = struct.unpack_from("<2H", vbuf, base)
            print("normal " + f3(octa(a / 65535, b / 65535)))
        if has(TANGENT) and not comp:
            off = base + (4 if has(NORMAL) else 0)
            a, b = struct.unpack_from("<2H", vbuf, off)
            x, y = a / 65535 * 2 - 1, b / 65535 * 2 - 1
            sign = 1 if y >= 0 else -1
            y = abs(y) * 2 - 1
            print("tangent %s %d" % (f3(unfold(x, y)), sign))

    astride = 0
    for a in (COLOR, UV, UV2, C0, C1, C2, C3):
        if has(a):
            if a == COLOR:
                astride += 4
            elif a in (UV, UV2):
                astride += 4 if comp else 8
            else:
                astride += CUSTOM_SIZES[(fmt >> (13 + 3 * (a - C0))) & 7]
    for i in range(n):
        off = i * astride
        if has(COLOR):
            print("color %.4f %.4f %.4f %.4f" % tuple(c / 255 for c in abuf[off:off + 4]))
            off += 4
        for a in (UV, UV2):
            if not has(a):
                continue
            if comp:
                u, v = struct.unpack_from("<2H", abuf, off)
                s = uv_scale[0:2] if a == UV else uv_scale[2:4]
                u, v = u / 65535, v / 65535
                if any(abs(x) >= 0.00001 for x in uv_scale):
                    u, v = (u - 0.5) * s[0], (v - 0.5) * s[1]
                print("uv%d %.4f %.4f" % (a - UV + 1, u, v))
                off += 4
            else:
                print("uv%d %.6g %.6g" % ((a - UV + 1,) + struct.unpack_from("<2f", abuf, off)))
                off += 8
        for a in (C0, C1, C2, C3):
            if has(a):
                f = (fmt >> (13 + 3 * (a - C0))) & 7
                size = CUSTOM_SIZES[f]
                if f < 4:
                    print("custom%d %s" % (a - C0, abuf[off:off + size].hex()))
                else:
                    print("custom%d %s" % (a - C0, " ".join("%.6g" % x for x in struct.unpack_from("<%df" % (size // 4), abuf, off))))
                off += size

    count = 8 if fmt & FLAG_8W else 4
    sstride = (2 * count if has(BONES) else 0) + (2 * count if has(WEIGHTS) else 0)
    for i in range(n):
        off = i * sstride
        if has(BONES):
            print("bones " + " ".join(str(b) for b in struct.unpack_from("<%dH" % count, sbuf, off)))
            off += 2 * count
        if has(WEIGHTS):
            print("weights " + " ".join("%.4f" % (w / 65535) for w in struct.unpack_from("<%dH" % count, sbuf, off)))

    if has(INDEX):
        width = 2 if 1 <= n <= 65536 else 4
        idx = struct.unpack_from("<%d%s" % (icount, "H" if width == 2 else "I"), ibuf, 0)
        print("indices " + " ".join(str(i) for i in idx))


def f3(values):
    # Three decimals and no negative zero: quantised vectors land close by.
    return " ".join("%.3f" % (round(v, 3) + 0.0) for v in values)


def unfold(x, y):
    z = 1 - abs(x) - abs(y)
    if z < 0:
        x, y = (1 - abs(y)) * (1 if x >= 0 else -1), (1 - abs(x)) * (1 if y >= 0 else -1)
    length = (x * x + y * y + z * z) ** 0.5
    return (x / length, y / length, z / length) if length else (0.0, 0.0, 0.0)


def octa(a, b):
    return unfold(a * 2 - 1, b * 2 - 1)


if __name__ == "__main__":
    main(sys.argv[1])
