#!/usr/bin/env python3
"""Generate the three game sounds as 16-bit mono 44.1 kHz WAVE files.

    POSUN.wav  a short wooden tick for every tile that slides      (367 samples)
    BLBE.wav   a low refusal buzz for a click that moves nothing   (6664 samples)
    PIVO.wav   a cheerful jingle played when a new game starts     (226153 samples)

The output is fully deterministic: the only noise source is a fixed-seed LCG
defined here, and every file is written byte by byte with struct, so running
the script twice gives identical files.

Usage (from the repository root):
    python3 tools/make_sounds.py [output-dir]
The output directory defaults to resources/sounds next to this script's parent.
"""

import math
import os
import struct
import sys

RATE = 44100
PEAK = 10.0 ** (-3.0 / 20.0)   # -3 dBFS
FULL_SCALE = 32767

TWO_PI = 2.0 * math.pi


# --- helpers -----------------------------------------------------------------

class Lcg:
    """32-bit linear congruential generator; white noise in [-1, 1)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def bandpass(signal, centre, q):
    """Two-pole band-pass (constant 0 dB peak gain) over a list of floats."""
    w0 = TWO_PI * centre / RATE
    alpha = math.sin(w0) / (2.0 * q)
    a0 = 1.0 + alpha
    b0, b2 = alpha / a0, -alpha / a0
    a1, a2 = -2.0 * math.cos(w0) / a0, (1.0 - alpha) / a0
    out = []
    x1 = x2 = y1 = y2 = 0.0
    for x in signal:
        y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, x
        y2, y1 = y1, y
        out.append(y)
    return out


def attack_decay(i, attack, tau):
    """Linear rise over `attack` samples, then exponential fall with time constant `tau` samples."""
    if i < attack:
        return i / attack
    return math.exp(-(i - attack) / tau)


def fade_out(signal, length):
    """Raised-cosine fade over the last `length` samples, reaching exactly zero."""
    n = len(signal)
    for k in range(length):
        i = n - length + k
        g = 0.5 * (1.0 + math.cos(math.pi * (k + 1) / length))
        signal[i] *= g
    return signal


def fade_in(signal, length):
    for k in range(length):
        signal[k] *= 0.5 * (1.0 - math.cos(math.pi * k / length))
    return signal


def to_pcm(signal):
    """Normalise the peak to -3 dBFS and convert to little-endian 16-bit samples."""
    peak = max(abs(v) for v in signal)
    scale = PEAK * FULL_SCALE / peak if peak > 0 else 0.0
    frames = bytearray()
    for v in signal:
        s = int(round(v * scale))
        s = max(-FULL_SCALE, min(FULL_SCALE, s))
        frames += struct.pack('<h', s)
    return bytes(frames)


def wave_bytes(signal):
    """Canonical RIFF WAVE: RIFF header, 16-byte fmt chunk, data chunk, nothing else."""
    data = to_pcm(signal)
    channels, bits = 1, 16
    block_align = channels * bits // 8
    fmt = struct.pack('<HHIIHH', 1, channels, RATE, RATE * block_align, block_align, bits)
    body = (b'WAVE'
            + b'fmt ' + struct.pack('<I', len(fmt)) + fmt
            + b'data' + struct.pack('<I', len(data)) + data)
    return b'RIFF' + struct.pack('<I', len(body)) + body


# --- POSUN: tile slide tick --------------------------------------------------

def make_posun():
    n = 367
    noise = Lcg(0x504F53)
    raw = [noise.next() for _ in range(n)]
    hiss = bandpass(raw, 3200.0, 1.2)
    sig = []
    for i in range(n):
        t = i / RATE
        # Soft noise burst: the scrape of the tile.
        burst = 0.9 * hiss[i] * attack_decay(i, 12, 70.0)
        # Wood-block-like tick: two inharmonic partials, the higher one dying faster.
        tick = (0.55 * math.sin(TWO_PI * 1250.0 * t) * attack_decay(i, 20, 110.0)
                + 0.25 * math.sin(TWO_PI * 2870.0 * t) * attack_decay(i, 16, 55.0))
        # A little body underneath.
        body = 0.20 * math.sin(TWO_PI * 520.0 * t) * attack_decay(i, 30, 120.0)
        sig.append(burst + tick + body)
    return fade_out(sig, 80)


# --- BLBE: refusal buzz ------------------------------------------------------

def make_blbe():
    n = 6664
    f_start, f_end = 145.0, 118.0
    sig = []
    phase = 0.0
    phase2 = 0.0
    for i in range(n):
        x = i / (n - 1)
        f = f_start * (f_end / f_start) ** x       # slight downward glide
        phase += TWO_PI * f / RATE
        phase2 += TWO_PI * f * 1.012 / RATE        # detuned twin for a fuller buzz
        v = 0.0
        h = 1
        while h * f < 4000.0:
            # Saw spectrum with odd harmonics lifted (square-ish), rolled off above ~1.2 kHz
            # so the buzz is firm but not harsh.
            amp = (1.0 if h % 2 else 0.55) / h
            amp /= 1.0 + (h * f / 1200.0) ** 2
            # Taper to zero at the 4 kHz limit, so a harmonic leaving the band
            # as the pitch falls does not switch off with a click.
            amp *= 1.0 - (h * f / 4000.0) ** 2
            v += amp * (math.sin(h * phase) + 0.6 * math.sin(h * phase2))
            h += 1
        env = 1.0 - 0.25 * x                        # sags a little as it falls
        sig.append(v * env)
    fade_in(sig, int(0.004 * RATE))
    return fade_out(sig, int(0.060 * RATE))


# --- PIVO: new-game jingle ---------------------------------------------------

def midi_freq(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


# Note numbers (MIDI): C4 = 60.
C2, F2, G2, C3, E3, G3 = 36, 41, 43, 48, 52, 55
G4, C5, D5, E5, F5, G5, A5, B5 = 67, 72, 74, 76, 77, 79, 81, 83
C6, D6, E6, G6, C7 = 84, 86, 88, 91, 96

EIGHTH = 0.1875           # seconds (160 beats per minute)


def jingle_score():
    """(start in seconds, note, loudness, decay time constant in seconds, voice)."""
    notes = []
    melody = [C5, E5, G5, E5,  F5, A5, C6, A5,  G5, B5, D6, B5,  E6, D6, B5, D6]
    for k, m in enumerate(melody):
        notes.append((k * EIGHTH, m, 0.8 if k % 4 == 0 else 0.65, 0.35, 'bell'))
    bass = [(0, C3), (4, F2), (8, G2), (12, G2)]
    for k, b in bass:
        notes.append((k * EIGHTH, b, 0.9, 0.6, 'bass'))
        notes.append(((k + 2) * EIGHTH, b + 12, 0.5, 0.3, 'bass'))
    # Final tonic: a bright run up to C7 over a ringing C major chord.
    end = 16 * EIGHTH
    run = [C6, E6, G6, C7]
    for k, m in enumerate(run):
        notes.append((end + k * EIGHTH / 2, m, 0.55, 0.5, 'bell'))
    for m in (C5, E5, G5, C6):
        notes.append((end, m, 0.6, 1.1, 'bell'))
    for b in (C2, C3):
        notes.append((end, b, 0.9, 1.2, 'bass'))
    notes.append((end, E3, 0.35, 1.0, 'bass'))
    notes.append((end, G3, 0.35, 1.0, 'bass'))
    return notes


# Partials (ratio, amplitude, relative decay speed). The bell has a slightly
# stretched upper partial for shimmer; the bass is round with a little growl.
VOICES = {
    'bell': [(1.0, 1.0, 1.0), (2.0, 0.45, 1.6), (3.0, 0.22, 2.3),
             (4.0, 0.10, 3.0), (5.02, 0.06, 4.0)],
    'bass': [(1.0, 1.0, 1.0), (2.0, 0.35, 1.5), (3.0, 0.12, 2.2)],
}


def make_pivo():
    n = 226153
    sig = [0.0] * n
    attack = int(0.004 * RATE)
    for start, note, loud, tau, voice in jingle_score():
        f0 = midi_freq(note)
        first = int(round(start * RATE))
        length = min(n - first, int(7.0 * tau * RATE))
        for ratio, amp, speed in VOICES[voice]:
            f = f0 * ratio
            if f >= RATE / 2 * 0.9:
                continue
            w = TWO_PI * f / RATE
            k = speed / (tau * RATE)
            a = loud * amp
            for i in range(length):
                env = (i / attack) if i < attack else math.exp(-(i - attack) * k)
                sig[first + i] += a * env * math.sin(w * i)
    return fade_out(sig, int(0.5 * RATE))


# --- main --------------------------------------------------------------------

SOUNDS = [
    ('POSUN.wav', make_posun, 367),
    ('BLBE.wav', make_blbe, 6664),
    ('PIVO.wav', make_pivo, 226153),
]


def main(argv):
    if len(argv) > 1:
        out_dir = argv[1]
    else:
        out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                               os.pardir, 'resources', 'sounds')
    os.makedirs(out_dir, exist_ok=True)
    for name, make, samples in SOUNDS:
        sig = make()
        if len(sig) != samples:
            raise SystemExit(f'{name}: made {len(sig)} samples, expected {samples}')
        data = wave_bytes(sig)
        if len(data) != 44 + 2 * samples:
            raise SystemExit(f'{name}: file is {len(data)} bytes, expected {44 + 2 * samples}')
        with open(os.path.join(out_dir, name), 'wb') as fh:
            fh.write(data)
        print(f'{name}: {len(data)} bytes')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
