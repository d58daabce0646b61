#!/usr/bin/env python3
"""Draws the HUD's button and bar icons into one atlas and writes a sprite file for each cell,
with the shapes and the renderer of make_icons.py (white drawings, tinted by the images).

    tools/make_hud_icons.py [content_dir]

Writes <content>/UI/Hud/atlas.png and <content>/UI/Hud/<name>.json."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_icons import CELL, circle, ellipse, polygon, rect, render, ring, rounded, write_png  # noqa: E402

W = (255, 255, 255, 255)
HOLE = (0, 0, 0, 0)

ICONS = {
    "pause": [(rounded(0.26, 0.2, 0.42, 0.8, 0.04), W), (rounded(0.58, 0.2, 0.74, 0.8, 0.04), W)],
    "play": [(polygon((0.3, 0.18), (0.8, 0.5), (0.3, 0.82)), W)],
    "save": [(rounded(0.18, 0.18, 0.82, 0.82, 0.06), W), (rect(0.3, 0.18, 0.66, 0.4), HOLE),
             (rect(0.52, 0.22, 0.6, 0.36), W), (rect(0.28, 0.54, 0.72, 0.76), HOLE)],
    "load": [(polygon((0.14, 0.3), (0.4, 0.3), (0.46, 0.38), (0.86, 0.38), (0.86, 0.82), (0.14, 0.82)), W),
             (polygon((0.5, 0.46), (0.66, 0.62), (0.56, 0.62), (0.56, 0.76), (0.44, 0.76), (0.44, 0.62),
                      (0.34, 0.62)), HOLE)],
    "new": [(polygon((0.24, 0.14), (0.62, 0.14), (0.78, 0.3), (0.78, 0.86), (0.24, 0.86)), W),
            (rect(0.46, 0.42, 0.56, 0.74), HOLE), (rect(0.35, 0.53, 0.67, 0.63), HOLE)],
    "speaker_on": [(rect(0.14, 0.38, 0.3, 0.62), W), (polygon((0.3, 0.38), (0.5, 0.2), (0.5, 0.8), (0.3, 0.62)), W),
                   (ring(0.5, 0.5, 0.16, 0.22), W), (ring(0.5, 0.5, 0.3, 0.36), W),
                   (polygon((0.5, 0.5), (0.5, 0.0), (0.0, 0.0), (0.0, 1.0), (0.5, 1.0)), HOLE),
                   (rect(0.14, 0.38, 0.3, 0.62), W), (polygon((0.3, 0.38), (0.5, 0.2), (0.5, 0.8), (0.3, 0.62)), W)],
    "speaker_off": [(rect(0.14, 0.38, 0.3, 0.62), W), (polygon((0.3, 0.38), (0.5, 0.2), (0.5, 0.8), (0.3, 0.62)), W),
                    (rect(0.58, 0.46, 0.86, 0.54, 0.785), W), (rect(0.58, 0.46, 0.86, 0.54, -0.785), W)],
    "guide": [(polygon((0.12, 0.24), (0.48, 0.3), (0.48, 0.84), (0.12, 0.78)), W),
              (polygon((0.52, 0.3), (0.88, 0.24), (0.88, 0.78), (0.52, 0.84)), W)],
    "health": [(circle(0.36, 0.4, 0.18), W), (circle(0.64, 0.4, 0.18), W),
               (polygon((0.2, 0.5), (0.8, 0.5), (0.5, 0.84)), W)],
    "hunger": [(ellipse(0.5, 0.62, 0.34, 0.2), W), (rect(0.14, 0.5, 0.86, 0.62), HOLE),
               (rect(0.1, 0.46, 0.9, 0.52), W)],
    "thirst": [(circle(0.5, 0.62, 0.24), W), (polygon((0.29, 0.52), (0.5, 0.12), (0.71, 0.52)), W)],
    "happiness": [(circle(0.5, 0.5, 0.36), W), (circle(0.38, 0.4, 0.05), HOLE), (circle(0.62, 0.4, 0.05), HOLE),
                  (ring(0.5, 0.5, 0.18, 0.24), HOLE), (rect(0.2, 0.2, 0.8, 0.52), W),
                  (circle(0.38, 0.4, 0.05), HOLE), (circle(0.62, 0.4, 0.05), HOLE)],
    "dial": [(circle(0.5, 0.5, 0.48), W)],
}

COLUMNS = 4


def main(argv):
    content = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    out = os.path.join(content, "UI", "Hud")
    os.makedirs(out, exist_ok=True)
    names = list(ICONS)
    rows_n = (len(names) + COLUMNS - 1) // COLUMNS
    width, height = COLUMNS * CELL, rows_n * CELL
    rows = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for k, name in enumerate(names):
        cx, cy = (k % COLUMNS) * CELL, (k // COLUMNS) * CELL
        px = render(ICONS[name])
        for j in range(CELL):
            rows[cy + j][cx:cx + CELL] = px[j * CELL:(j + 1) * CELL]
        sprite = {"$type": "Sprite", "texture": "UI/Hud/atlas", "rect": [cx, cy, CELL, CELL]}
        with open(os.path.join(out, name + ".json"), "w") as f:
            f.write(json.dumps(sprite) + "\n")
    write_png(os.path.join(out, "atlas.png"), width, height, rows)
    print(f"{len(names)} icons")


if __name__ == "__main__":
    main(sys.argv)
