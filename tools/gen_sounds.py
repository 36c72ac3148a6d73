#!/usr/bin/env python3
"""Synthesises the game's six sound clips into assets/sounds/ (16-bit mono, 22050 Hz).

Usage: gen_sounds.py [--check] [--dir DIR]
  --check  write nothing; exit 1 when a clip in DIR differs from what would be generated
  --dir    the sounds folder (default: assets/sounds next to this tool)

Everything is computed here from sines, envelopes and a seeded integer noise source, so the
output is the same byte for byte on every run.
"""

import argparse
import io
import math
import os
import struct
import sys
import wave

RATE = 22050
# Every clip is scaled to one loudness: the mean power of its sounding part, that is of its
# 10 ms blocks no more than 20 dB below its loudest block (a relative gate, as EBU R128's),
# equals -19 dBFS RMS. Their peaks then stay under -3 dBFS.
BLOCK = 220
GATE = 0.01  # -20 dB in power
LOUDNESS = 0.11220184543019636  # 10 ** (-19 / 20)


class Noise:
    """xorshift32: integer arithmetic only, identical on every Python."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 2147483648.0 - 1.0  # -1 .. 1


def samples(seconds):
    return int(round(seconds * RATE))


def fade(buf, ms=3.0):
    """Short ramps at both ends so no clip starts or stops with a click."""
    n = min(samples(ms / 1000.0), len(buf) // 2)
    for i in range(n):
        g = i / n
        buf[i] *= g
        buf[-1 - i] *= g
    return buf


def sounding_power(buf):
    """The mean power of the blocks that pass the gate; explicit loops, so C++ sums alike."""
    powers = []
    for start in range(0, len(buf), BLOCK):
        acc = 0.0
        for v in buf[start:start + BLOCK]:
            acc += v * v
        powers.append(acc / len(buf[start:start + BLOCK]))
    top = max(powers)
    acc = 0.0
    count = 0
    for p in powers:
        if p >= top * GATE:
            acc += p
            count += 1
    return acc / count


def normalise(buf):
    power = sounding_power(buf)
    gain = LOUDNESS / math.sqrt(power) if power > 0 else 0.0
    return [v * gain for v in buf]


def tone(freq_at, seconds, env, harmonics=((1, 1.0),)):
    """A tone whose frequency may glide (freq_at(t)); the phase is integrated, so no jumps."""
    out = []
    phase = 0.0
    for i in range(samples(seconds)):
        t = i / RATE
        phase += 2 * math.pi * freq_at(t) / RATE
        v = sum(a * math.sin(h * phase) for h, a in harmonics)
        out.append(v * env(t))
    return out


def mix(dst, src, at):
    start = samples(at)
    need = start + len(src)
    if len(dst) < need:
        dst.extend([0.0] * (need - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v
    return dst


def click():
    # A bright tick: a fast-decaying 2.4 kHz ping over a very short noise transient.
    n = Noise(11)
    buf = tone(lambda t: 2400.0, 0.06, lambda t: math.exp(-t * 120), ((1, 1.0), (2, 0.25)))
    for i in range(samples(0.004)):
        buf[i] += 0.3 * n.next() * (1 - i / samples(0.004))
    return buf


def dismissal():
    # Falling glide 740 -> 170 Hz: a token sent home.
    dur = 0.35
    return tone(lambda t: 740.0 * (170.0 / 740.0) ** (t / dur), dur,
                lambda t: min(1.0, t / 0.01) * (1 - t / dur) ** 0.7,
                ((1, 1.0), (3, 0.22), (5, 0.08)))


def dice():
    # Rattle: ten short, filtered noise knocks at uneven spacing, fading out.
    n = Noise(20240601)
    buf = [0.0] * samples(0.4)
    at = 0.0
    for k in range(10):
        length = 0.018 + 0.014 * (n.next() + 1) / 2
        body = 900.0 + 700.0 * (n.next() + 1) / 2  # each knock rings at its own pitch
        knock = []
        low = 0.0
        for i in range(samples(length)):
            t = i / RATE
            low += 0.45 * (n.next() - low)  # one-pole low-pass on the noise
            ring = math.sin(2 * math.pi * body * t)
            knock.append((0.7 * low + 0.5 * ring) * math.exp(-t * 150))
        gain = 1.0 - 0.07 * k
        mix(buf, [v * gain for v in knock], at)
        at += 0.022 + 0.024 * (n.next() + 1) / 2
    return buf[:samples(0.4)]


def win():
    # Rising arpeggio C5 E5 G5 C6, the last note held.
    notes = [523.25, 659.25, 783.99, 1046.5]
    buf = []
    for k, f in enumerate(notes):
        last = k == len(notes) - 1
        dur = 0.42 if last else 0.2
        decay = 5.0 if last else 9.0
        note = tone(lambda t, f=f: f, dur, lambda t, d=decay: min(1.0, t / 0.008) * math.exp(-t * d),
                    ((1, 1.0), (2, 0.3), (3, 0.1)))
        mix(buf, fade(note, 6.0), 0.15 * k)
    return buf[:samples(0.88)]


def safehouse():
    # Soft chime: two bell-like partials with a gentle attack and a long decay.
    return tone(lambda t: 1318.5, 0.4, lambda t: min(1.0, t / 0.012) * math.exp(-t * 9),
                ((1, 1.0), (1.5, 0.35), (2.76, 0.12)))


def token():
    # Pop: a quick downward blip 900 -> 300 Hz.
    dur = 0.12
    return tone(lambda t: 300.0 + 600.0 * math.exp(-t * 40), dur,
                lambda t: min(1.0, t / 0.003) * math.exp(-t * 30), ((1, 1.0), (2, 0.15)))


CLIPS = [("click.wav", click), ("dismissal.wav", dismissal), ("dice.wav", dice),
         ("win.wav", win), ("safehouse.wav", safehouse), ("token.wav", token)]


def encode(buf):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
                    for v in normalise(fade(buf)))
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)
    return out.getvalue()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description="Synthesises the sound clips.")
    ap.add_argument("--check", action="store_true",
                    help="exit 1 when the clips differ from what would be generated")
    ap.add_argument("--dir", default=os.path.join(here, "..", "assets", "sounds"),
                    help="the sounds folder")
    args = ap.parse_args()
    stale = []
    for name, make in CLIPS:
        data = encode(make())
        assert len(data) < 40 * 1024, name
        path = os.path.join(args.dir, name)
        if args.check:
            try:
                with open(path, "rb") as f:
                    current = f.read()
            except OSError:
                current = None
            if current != data:
                stale.append(path)
        else:
            os.makedirs(args.dir, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    for path in stale:
        print("gen_sounds.py: %s is missing or out of date; run python3 tools/gen_sounds.py"
              % os.path.normpath(path), file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
