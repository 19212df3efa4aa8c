#!/usr/bin/env python3
"""Reference filters in plain python (double precision): the audio EQ
cookbook biquads, cascaded, and the equalizer's band bank. Each stdin line
is a case; each output line is the filtered left channel of the test input.

  biquad MODE cutoff resonance gain stages rate frames
  eq PRESET rate frames gain_db...
  response MODE cutoff resonance gain rate        -> |H| at DC and Nyquist
"""
import math
import sys

MODES = ['band_pass', 'high_pass', 'low_pass', 'notch', 'peak', 'band_limit', 'low_shelf', 'high_shelf']


def test_input(i, rate):
    # Three tones and a step: enough to exercise every band.
    return (0.4 * math.sin(2 * math.pi * 110.0 * i / rate) + 0.3 * math.sin(2 * math.pi * 2500.0 * i / rate)
            + 0.2 * math.sin(2 * math.pi * 9000.0 * i / rate) + (0.05 if i > 300 else 0.0))


def cookbook(mode, cutoff, q, gain, stages, rate):
    nyq_limit = float(int(rate * 0.5 + 512.0))
    fc = min(cutoff, nyq_limit)
    fc = max(fc, 1.0) if fc > 1.0 else 1.0
    w = 2 * math.pi * fc / rate
    s, c = math.sin(w), math.cos(w)
    q = q if q > 0 else 0.0001
    if mode == 'peak':
        q *= 3.0
    if mode == 'band_pass':
        q *= 2.0
    a = max(gain, 0.001)
    if stages > 1:
        if q > 1.0:
            q = q ** (1.0 / stages)
        a = a ** (1.0 / (stages + 1))
    alpha = s / (2 * q)
    if mode == 'low_pass':
        b, den = [(1 - c) / 2, 1 - c, (1 - c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif mode == 'high_pass':
        b, den = [(1 + c) / 2, -(1 + c), (1 + c) / 2], [1 + alpha, -2 * c, 1 - alpha]
    elif mode == 'band_pass':
        k = math.sqrt(q + 1)
        b, den = [alpha * k, 0, -alpha * k], [1 + alpha, -2 * c, 1 - alpha]
    elif mode == 'notch':
        b, den = [1, -2 * c, 1], [1 + alpha, -2 * c, 1 - alpha]
    elif mode == 'band_limit':
        centre = (cutoff + q) * 0.5
        bw = math.log2(centre / q)
        w = 2 * math.pi * centre / rate
        al = math.sin(w) * math.sinh(math.log(2) / 2 * bw * w / math.sin(w))
        b, den = [al, 0, -al], [1 + al, -2 * math.cos(w), 1 - al]
    elif mode in ('low_shelf', 'high_shelf'):
        beta = math.sqrt(a) / math.sqrt(q)
        sign = 1 if mode == 'low_shelf' else -1
        b = [a * ((a + 1) - sign * (a - 1) * c + beta * s), sign * 2 * a * ((a - 1) - sign * (a + 1) * c),
             a * ((a + 1) - sign * (a - 1) * c - beta * s)]
        den = [(a + 1) + sign * (a - 1) * c + beta * s, -sign * 2 * ((a - 1) + sign * (a + 1) * c),
               (a + 1) + sign * (a - 1) * c - beta * s]
    else:
        raise ValueError(mode)
    return [x / den[0] for x in b], [den[1] / den[0], den[2] / den[0]]


def run_biquad(words):
    mode, cutoff, q, gain, stages, rate, frames = words[0], float(words[1]), float(words[2]), float(words[3]), int(words[4]), float(words[5]), int(words[6])
    b, a = cookbook(mode, cutoff, q, gain, stages, rate)
    signal = [test_input(i, rate) for i in range(frames)]
    for _ in range(stages):
        x1 = x2 = y1 = y2 = 0.0
        out = []
        for x in signal:
            y = b[0] * x + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2
            x2, x1, y2, y1 = x1, x, y1, y
            out.append(y)
        signal = out
    return signal


def run_response(words):
    mode, cutoff, q, gain, rate = words[0], float(words[1]), float(words[2]), float(words[3]), float(words[4])
    b, a = cookbook(mode, cutoff, q, gain, 1, rate)
    dc = (b[0] + b[1] + b[2]) / (1 + a[0] + a[1])
    nyquist = (b[0] - b[1] + b[2]) / (1 - a[0] + a[1])
    return [abs(dc), abs(nyquist)]


PRESETS = {
    0: [32, 100, 320, 1000, 3200, 10000],
    2: [31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000],
    3: [22, 32, 44, 63, 90, 125, 175, 250, 350, 500, 700, 1000, 1400, 2000, 2800, 4000, 5600, 8000, 11000, 16000, 22000],
}


def eq_bands(freqs, rate):
    bands = []
    for i, f in enumerate(freqs):
        if i == 0:
            w = math.log2(freqs[1]) - math.log2(f)
        elif i == len(freqs) - 1:
            w = math.log2(f) - math.log2(freqs[i - 1])
        else:
            w = ((math.log2(freqs[i + 1]) - math.log2(f)) + (math.log2(f) - math.log2(freqs[i - 1]))) / 2
        fl = math.floor(f / 2 ** (w / 2) + 0.5)
        th, thl = 2 * math.pi * f / rate, 2 * math.pi * fl / rate
        g = 0.5
        a = g * math.cos(th) ** 2 - 2 * g * math.cos(thl) * math.cos(th) + g - math.sin(thl) ** 2
        b = math.sin(thl) ** 2 + 2 * g * math.cos(thl) ** 2 + g * math.cos(th) ** 2 - 2 * g * math.cos(thl) * math.cos(th) - g
        c = g / 4 * math.cos(th) ** 2 - g / 2 * math.cos(thl) * math.cos(th) + g / 4 - math.sin(thl) ** 2 / 4
        d = b * b - 4 * a * c
        if a == 0 or d < 0:
            bands.append((0.0, 0.0, 0.0))
            continue
        r = (math.sqrt(d) - b) / (2 * a)
        bands.append((0.5 - r, 2 * r, (1 + 2 * r) * math.cos(th)))
    return bands


def run_eq(words):
    preset, rate, frames = int(words[0]), float(words[1]), int(words[2])
    gains_db = [float(w) for w in words[3:]]
    bands = eq_bands(PRESETS[preset], rate)
    state = [[0.0] * 4 for _ in bands]
    out = []
    for i in range(frames):
        x = test_input(i, rate)
        total = 0.0
        for j, (c1, c2, c3) in enumerate(bands):
            x1, x2, y1, y2 = state[j]
            y = c1 * (x - x2) + c3 * y1 - c2 * y2
            state[j] = [x, x1, y, y1]
            total += y * 10 ** (gains_db[j] / 20)
        out.append(total)
    return out


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    kind, rest = words[0], words[1:]
    result = {'biquad': run_biquad, 'eq': run_eq, 'response': run_response}[kind](rest)
    print(' '.join(repr(v) for v in result))
