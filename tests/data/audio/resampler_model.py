#!/usr/bin/env python3
"""Reference model of the cubic resampler: 16-bit fixed-point position over
128-frame source blocks with 4 frames of history, Hermite weights in single
precision. stdin lines: "source_rate mix_rate rate_scale speed length call..."
stdout per case: for each call its returned count, then the left samples."""
import struct
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def signal(j):
    return f32(float(((j * 37) % 200) - 100) / 80.0)


def run(words):
    source_rate, mix_rate, rate_scale, speed = (f32(float(w)) for w in words[:4])
    length = int(words[4])
    calls = [int(w) for w in words[5:]]
    pos_src = 0

    def refill():
        nonlocal pos_src
        block = []
        produced = 0
        for _ in range(128):
            if 0 <= length <= pos_src:
                block.append(0.0)
            else:
                block.append(signal(pos_src))
                pos_src += 1
                produced += 1
        return block, produced

    buf = [0.0] * 4
    block, _ = refill()  # begin_resample
    buf += block
    end = 0xFFFFFFFF
    position = 0
    scaled = f32(speed * f32(rate_scale * source_rate))
    increment = int(scaled / mix_rate * 65536.0)
    out = []
    for count in calls:
        end_index = -1
        values = []
        for i in range(count):
            k = position >> 16
            mu = f32((position & 0xFFFF) / 65536.0)
            y0, y1, y2, y3 = buf[k + 1], buf[k + 2], buf[k + 3], buf[k + 4]
            if k + 4 >= end and end_index == -1:
                end_index = i
            mu2 = f32(mu * mu)
            h11 = f32(mu2 * f32(mu - 1.0))
            z = f32(mu2 - h11)
            h01 = f32(z - h11)
            h10 = f32(mu - z)
            v = f32(f32(y1 + f32(f32(y2 - y1) * h01)) + f32(f32(f32(f32(y2 - y0) * h10) + f32(f32(y3 - y1) * h11)) * f32(0.5)))
            values.append(v)
            position += increment
            while position >= 0x800000:
                buf[0:4] = buf[128:132]
                block, produced = refill()
                buf[4:] = block
                end = produced if produced != 128 else 0xFFFFFFFF
                position -= 0x800000
        out.append(str(end_index if end_index != -1 else count))
        out.extend(repr(v) for v in values)
    return ' '.join(out)


for line in sys.stdin:
    if line.strip():
        print(run(line.split()))
