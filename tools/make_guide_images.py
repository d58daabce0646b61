#!/usr/bin/env python3
"""Draws the pictures of the default guide's picture pages and writes a sprite file for each.
Only the standard library; the output is deterministic.

    tools/make_guide_images.py [content_dir]

Writes <content>/Files/Pictures/<name>.png and <content>/Files/Images/<name>.json (the guide
viewer pages through every sprite of Files/Images, in path order)."""
import json
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icons import polygon  # noqa: E402

W, H = 480, 300
SS = 2  # samples per pixel along each axis


def circle(cx, cy, r):
    # Radii are in picture heights, so that circles stay round.
    return lambda x, y: ((x - cx) * W / H) ** 2 + (y - cy) ** 2 <= r * r


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def hexcol(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


SKY, GRASS = hexcol("#9cc9e8"), hexcol("#6fa34a")
TRUNK, LEAF, LEAF2 = hexcol("#7a5232"), hexcol("#3f7f3a"), hexcol("#58a04a")
STONE, BERRY = hexcol("#8d8d8d"), hexcol("#c2304a")
FLAME, FLAME2, LOG = hexcol("#f29b30"), hexcol("#ffd75e"), hexcol("#6b4428")
CANVAS, CANVAS2 = hexcol("#d9c7a0"), hexcol("#b59d72")
NIGHT, MOON, STAR = hexcol("#1d2a4a"), hexcol("#f4f1d0"), hexcol("#ffffff")
SUN = hexcol("#ffd23f")


def ground(sky=SKY, grass=GRASS):
    return [(box(0, 0, 1, 1), sky), (box(0, 0.62, 1, 1), grass)]


def tree(cx, base, s):
    return [(box(cx - 0.02 * s, base - 0.3 * s, cx + 0.02 * s, base), TRUNK),
            (circle(cx, base - 0.36 * s, 0.12 * s), LEAF),
            (circle(cx - 0.05 * s, base - 0.42 * s, 0.08 * s), LEAF2)]


def bush(cx, base):
    shapes = [(circle(cx, base - 0.05, 0.08), LEAF)]
    for dx, dy in ((-0.04, -0.08), (0.03, -0.04), (0.05, -0.1), (-0.02, -0.02)):
        shapes.append((circle(cx + dx, base + dy, 0.012), BERRY))
    return shapes


PICTURES = {
    "01_gather": ground() + tree(0.25, 0.7, 1.0) + tree(0.78, 0.66, 0.8) + bush(0.5, 0.8) +
    [(circle(0.62, 0.86, 0.05), STONE), (circle(0.88, 0.12, 0.07), SUN)],
    "02_campfire": ground(hexcol("#f0b27a")) +
    [(polygon((0.35, 0.86), (0.65, 0.78), (0.66, 0.82), (0.36, 0.9)), LOG),
     (polygon((0.35, 0.78), (0.65, 0.86), (0.64, 0.9), (0.34, 0.82)), LOG),
     (polygon((0.42, 0.8), (0.5, 0.45), (0.58, 0.8)), FLAME),
     (polygon((0.46, 0.8), (0.51, 0.58), (0.55, 0.8)), FLAME2)],
    "03_shelter": ground() + tree(0.85, 0.68, 0.9) +
    [(polygon((0.2, 0.85), (0.45, 0.38), (0.7, 0.85)), CANVAS),
     (polygon((0.38, 0.85), (0.45, 0.6), (0.52, 0.85)), CANVAS2),
     (box(0.445, 0.36, 0.455, 0.86), TRUNK)],
    "04_night": [(box(0, 0, 1, 1), NIGHT), (box(0, 0.62, 1, 1), hexcol("#2f4a2a")),
                 (circle(0.75, 0.22, 0.08), MOON), (circle(0.78, 0.2, 0.07), NIGHT)] +
    [(circle(x, y, 0.006), STAR) for x, y in ((0.1, 0.1), (0.2, 0.3), (0.35, 0.15), (0.5, 0.08),
                                             (0.6, 0.35), (0.9, 0.45), (0.15, 0.5), (0.45, 0.42))] +
    [(polygon((0.25, 0.85), (0.42, 0.55), (0.59, 0.85)), hexcol("#8a7a5a"))],
}


def render(shapes):
    rows = bytearray()
    for py in range(H):
        rows.append(0)
        for px in range(W):
            acc = [0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) / W
                    y = (py + (sy + 0.5) / SS) / H
                    col = (0, 0, 0)
                    for inside, c in shapes:
                        if inside(x, y):
                            col = c
                    for i in range(3):
                        acc[i] += col[i]
            rows += bytes(int(a / (SS * SS) + 0.5) for a in acc)
    return bytes(rows)


def png(width, height, raw):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    content = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    pictures = os.path.join(content, "Files", "Pictures")
    images = os.path.join(content, "Files", "Images")
    os.makedirs(pictures, exist_ok=True)
    os.makedirs(images, exist_ok=True)
    for name, shapes in PICTURES.items():
        with open(os.path.join(pictures, name + ".png"), "wb") as f:
            f.write(png(W, H, render(shapes)))
        sprite = {"$type": "Sprite", "texture": "Files/Pictures/" + name}
        with open(os.path.join(images, name + ".json"), "w") as f:
            f.write(json.dumps(sprite, indent=2) + "\n")
        print(name)


if __name__ == "__main__":
    main(sys.argv)
