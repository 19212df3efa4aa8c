#!/usr/bin/env python3
"""Reference model of the audio server's mix step for one playback on the
master bus, written from the mixing rules alone: 512-frame steps, 64 frames
held back, a linear gain ramp across each step, the 0.94 per-frame fade when
the stream ends, the bus volume and the 20-bit driver format.

stdin: one case per line, "steps call_size length master_db" then one gain
per step. stdout: per case one line of the interleaved left/right 32-bit
samples the driver receives."""
import math
import struct
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def signal(j):
    left = f32(float(((j * 37) % 200) - 100) / 80.0)
    return left, f32(-left * 0.5)


def to_driver(x):
    x = 1.0 if x > 1.0 else (-1.0 if x < -1.0 else x)
    return int(f32(x * 1048575.0)) * 2048


def run(words):
    steps, call_size, length = int(words[0]), int(words[1]), int(words[2])
    master_db = float(words[3])
    gains = [float(w) for w in words[4:4 + steps]]
    size, look = 512, 64
    lookahead = [(0.0, 0.0)] * look
    position = 0
    finished = False
    prev_gain = None
    master_gain = f32(math.exp(f32(master_db * f32(0.115129255))))
    steps_out = []
    for s in range(steps):
        bus = [(0.0, 0.0)] * size
        if not finished:
            buf = list(lookahead)
            produced = 0
            for _ in range(size):
                if 0 <= length <= position:
                    buf.append((0.0, 0.0))
                else:
                    buf.append(signal(position))
                    position += 1
                    produced += 1
            if produced == size:
                lookahead = buf[size:size + look]
            else:
                c = 1.0
                for f in range(produced, size):
                    c = f32(c * f32(0.94))
                    buf[f] = (f32(buf[f][0] * c), f32(buf[f][1] * c))
                finished = True
            final = gains[s]
            start = final if prev_gain is None else prev_gain
            prev_gain = final
            for f in range(size):
                t = f32(f / size)
                g = f32(f32(final * t) + f32(start * f32(1.0 - t)))
                bus[f] = (f32(buf[f][0] * g), f32(buf[f][1] * g))
        bus = [(f32(l * master_gain), f32(r * master_gain)) for l, r in bus]
        steps_out.extend(bus)
    total = steps * size
    total -= total % call_size
    out = []
    for f in range(total):
        out.append(str(to_driver(steps_out[f][0])))
        out.append(str(to_driver(steps_out[f][1])))
    return ' '.join(out)


for line in sys.stdin:
    if line.strip():
        print(run(line.split()))
