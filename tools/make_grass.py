#!/usr/bin/env python3
"""Draws the grass blade texture (content/Textures/grass_blades.png): tufts of tapering blades
seen from above, in greens from shade to sunlit tips, on a clear background, tiling seamlessly.
Fixed seed, so the same file comes out every run."""
import math
import os
import random
import struct
import sys
import zlib

SIZE = 128
rng = random.Random(21)


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def blade(img, x0, y0, angle, length, width, base, tip):
    """A tapering stroke from (x0, y0); colour runs from base to tip. Wraps at the edges."""
    steps = int(length * 3) + 1
    dx, dy = math.cos(angle), math.sin(angle)
    for i in range(steps):
        t = i / max(1, steps - 1)
        cx, cy = x0 + dx * length * t, y0 + dy * length * t
        r = width * (1.0 - 0.8 * t) * 0.5
        col = tuple(int(b + (e - b) * t) for b, e in zip(base, tip))
        for yy in range(int(cy - r - 1), int(cy + r + 2)):
            for xx in range(int(cx - r - 1), int(cx + r + 2)):
                if (xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2 <= r * r + 0.25:
                    img[yy % SIZE][xx % SIZE] = col + (255,)


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    img = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    # Dark blades first, so the lighter ones lie on top like the sunlit upper layer.
    for layer, (base, tip, count) in enumerate([
            ((72, 118, 44), (98, 150, 60), 240),
            ((92, 142, 56), (138, 182, 82), 200),
            ((112, 162, 66), (188, 212, 112), 110)]):
        for _ in range(count):
            x, y = rng.uniform(0, SIZE), rng.uniform(0, SIZE)
            for _ in range(rng.randint(3, 6)):
                angle = rng.uniform(-math.pi, math.pi)
                jitter = tuple(max(0, min(255, c + rng.randint(-10, 10))) for c in base)
                blade(img, x, y, angle, rng.uniform(4, 9), rng.uniform(1.6, 2.6), jitter, tip)
    covered = sum(1 for row in img for p in row if p[3]) / (SIZE * SIZE)
    out = os.path.join(content, "Textures")
    os.makedirs(out, exist_ok=True)
    # Rows top-down as PNG stores them.
    write_png(os.path.join(out, "grass_blades.png"), SIZE, SIZE, img)
    print(f"grass_blades.png: {covered:.0%} covered")


if __name__ == "__main__":
    main()
