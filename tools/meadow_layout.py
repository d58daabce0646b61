#!/usr/bin/env python3
"""Scatters the trees, rocks and bushes of the Meadow scene (fixed seed) and prints them as the
scene's object list, so the layout can be regenerated after a template changes size."""
import json
import math
import random
import sys

rng = random.Random(7)
objects = []
taken = [(0.0, 0.0, 4.5)]  # keep the start clearing free


def free(x, z, r):
    return all((x - tx) ** 2 + (z - tz) ** 2 > (r + tr) ** 2 for tx, tz, tr in taken)


def scatter(template, count, radius, spacing, scale=(0.8, 1.3)):
    placed = 0
    tries = 0
    while placed < count and tries < count * 200:
        tries += 1
        a = rng.uniform(0, 2 * math.pi)
        d = math.sqrt(rng.uniform(0, 1)) * radius
        x, z = round(math.cos(a) * d, 2), round(math.sin(a) * d, 2)
        if not free(x, z, spacing):
            continue
        taken.append((x, z, spacing))
        s = round(rng.uniform(*scale), 2)
        placed += 1
        objects.append({"template": "Templates/" + template, "name": f"{template}{placed}",
                        "position": [x, 0, z], "rotation": [0, round(rng.uniform(0, 360)), 0],
                        "scale": [s, s, s],
                        # scene-placed world objects need a fixed id for the removed-object record
                        "overrides": {"UniqueID": {"unique_id": f"meadow_{template}{placed}"}}})


scatter("Tree", 60, 48, 2.2)
scatter("RoundTree", 30, 48, 2.4)
scatter("Rock", 35, 45, 1.5, (0.6, 1.5))
scatter("Bush", 45, 40, 1.2)
json.dump(objects, sys.stdout, indent=None)
