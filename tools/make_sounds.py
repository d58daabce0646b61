#!/usr/bin/env python3
"""Synthesises the default content pack's sound effects and music loop as WAV files.

Everything is made from sine waves, noise and envelopes with a fixed seed, so running it again
gives the same bytes. Usage: tools/make_sounds.py [content dir] (default: content)."""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
rng = random.Random(11)


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.85 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * scale)) * 32767)) for s in samples))
    print(f"{path}: {len(samples) / RATE:.2f} s")


def env(t, attack, decay):
    """Fast rise, exponential fall."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def tone(freq, seconds, attack=0.005, decay=0.1, harmonics=(1.0,), glide=0.0):
    out = []
    phase = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = freq * (1 + glide * t)
        phase += 2 * math.pi * f / RATE
        s = sum(a * math.sin(phase * (k + 1)) for k, a in enumerate(harmonics))
        out.append(s * env(t, attack, decay))
    return out


def noise(seconds, attack=0.002, decay=0.05, lowpass=0.5):
    out = []
    y = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        y += lowpass * (rng.uniform(-1, 1) - y)
        out.append(y * env(t, attack, decay))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def delay(track, seconds):
    return [0.0] * int(seconds * RATE) + track


def effects(root):
    sounds = os.path.join(root, "Sounds")
    # An axe on wood: a knock of filtered noise over a low thump.
    write(os.path.join(sounds, "chop.wav"), mix(noise(0.35, decay=0.06, lowpass=0.35), tone(110, 0.35, decay=0.08)))
    # Taking an item: two rising notes.
    write(os.path.join(sounds, "take.wav"),
          mix(tone(660, 0.25, decay=0.08, harmonics=(1, 0.3)), delay(tone(990, 0.25, decay=0.1, harmonics=(1, 0.3)), 0.07)))
    # Being hurt: a falling growl.
    write(os.path.join(sounds, "hurt.wav"), tone(260, 0.4, decay=0.15, harmonics=(1, 0.5, 0.25), glide=-1.2))
    # Crafting: three hammer clinks.
    write(os.path.join(sounds, "craft.wav"),
          mix(*[delay(mix(tone(1400, 0.2, decay=0.04, harmonics=(1, 0.6)), noise(0.05, decay=0.01, lowpass=0.9)), k * 0.16)
                for k in range(3)]))
    # Harvesting: a leafy rustle.
    write(os.path.join(sounds, "rustle.wav"), mix(*[delay(noise(0.15, attack=0.02, decay=0.05, lowpass=0.7), k * 0.09)
                                                    for k in range(4)]))
    # Interface button.
    write(os.path.join(sounds, "click.wav"), tone(1800, 0.06, attack=0.001, decay=0.015))


def music(root):
    # A calm loop in C major pentatonic: a plucked melody over a soft pad and a bass, 96 bpm,
    # 8 bars of 4 beats; the last bar leads back to the first so the loop is seamless.
    beat = 60 / 96
    bars = 8
    length = int(bars * 4 * beat * RATE)
    track = [0.0] * length
    scale = [261.63, 293.66, 329.63, 392.00, 440.00, 523.25, 587.33, 659.26]
    chords = [(130.81, 164.81, 196.00), (110.00, 130.81, 164.81), (87.31, 110.00, 130.81), (98.00, 123.47, 146.83)]

    def add(samples, at):
        start = int(at * RATE)
        for i, s in enumerate(samples):
            j = (start + i) % length  # wrap the tail into the start: a seamless loop
            track[j] += s

    for bar in range(bars):
        chord = chords[bar % 4]
        t0 = bar * 4 * beat
        for f in chord:
            add([0.10 * s for s in tone(f, 4 * beat, attack=0.4, decay=1.5, harmonics=(1, 0.2))], t0)
        add([0.35 * s for s in tone(chord[0] / 2, 2 * beat, attack=0.01, decay=0.5)], t0)
        add([0.30 * s for s in tone(chord[0] / 2, 2 * beat, attack=0.01, decay=0.5)], t0 + 2 * beat)
        step = 0
        while step < 8:
            note = scale[rng.randrange(len(scale))]
            hold = rng.choice((1, 1, 2))
            if rng.random() < 0.85:
                add([0.28 * s for s in tone(note, hold * beat / 2 + 0.3, decay=0.25, harmonics=(1, 0.4, 0.15))],
                    t0 + step * beat / 2)
            step += hold
    write(os.path.join(root, "Music", "meadow.wav"), track)


def footsteps(root):
    # A footstep on grass: a soft, low thud with a brush of noise. Made last, so that the random
    # draws of the sounds above stay as they were.
    write(os.path.join(root, "Sounds", "footstep.wav"),
          mix(noise(0.12, attack=0.004, decay=0.03, lowpass=0.25), tone(85, 0.12, attack=0.003, decay=0.04)))


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else "content"
    effects(root)
    music(root)
    footsteps(root)
