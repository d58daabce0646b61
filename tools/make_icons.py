#!/usr/bin/env python3
"""Draws the default pack's item and group icons into one atlas picture and writes a sprite
file for each cell. Only the standard library: shapes are rasterised here with 4x4
supersampling and the PNG is written with zlib.

    tools/make_icons.py [content_dir]

Writes <content>/UI/Icons/atlas.png and <content>/UI/Icons/<name>.json. Re-run after
changing a drawing; the output is deterministic."""
import json
import math
import os
import struct
import sys
import zlib

CELL = 128
COLUMNS = 8
SS = 4  # samples per pixel along each axis


# Shapes: each takes a point in cell units (0..1, y down) and says whether it is inside.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry, angle=0.0):
    ca, sa = math.cos(angle), math.sin(angle)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * ca + dy * sa, -dx * sa + dy * ca
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0
    return inside


def polygon(*pts):
    def inside(x, y):
        c = False
        n = len(pts)
        for i in range(n):
            x0, y0 = pts[i]
            x1, y1 = pts[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
                c = not c
        return c
    return inside


def rect(x0, y0, x1, y1, angle=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    return ellipse_box(cx, cy, (x1 - x0) / 2, (y1 - y0) / 2, angle)


def ellipse_box(cx, cy, hw, hh, angle):
    ca, sa = math.cos(angle), math.sin(angle)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * ca + dy * sa, -dx * sa + dy * ca
        return abs(u) <= hw and abs(v) <= hh
    return inside


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


# Layers are (shape, rgba) painted in order.
def outline(shape, colour, layers):
    return layers


BROWN = (122, 78, 40, 255)
DARK_BROWN = (84, 52, 26, 255)
WOOD_END = (212, 170, 110, 255)
GREY = (140, 142, 148, 255)
LIGHT_GREY = (190, 192, 198, 255)
RED = (200, 30, 40, 255)
DARK_RED = (130, 16, 26, 255)
GREEN = (60, 140, 50, 255)
DARK_GREEN = (36, 96, 32, 255)
PINK = (226, 120, 120, 255)
FAT = (246, 226, 214, 255)
COOKED = (150, 82, 40, 255)
FLAME = (255, 150, 30, 255)
FLAME_CORE = (255, 230, 90, 255)
STEEL = (176, 186, 196, 255)
WHITE = (255, 255, 255, 255)
SHADOW = (0, 0, 0, 70)
CANVAS = (214, 192, 146, 255)
CARROT = (240, 128, 30, 255)
SOIL = (96, 66, 40, 255)
FISH = (120, 160, 190, 255)
ROT = (112, 120, 64, 255)
WATER = (70, 140, 220, 255)

ICONS = {
    "wood": [
        (rect(0.12, 0.40, 0.82, 0.62, -0.35), BROWN),
        (rect(0.14, 0.43, 0.80, 0.47, -0.35), DARK_BROWN),
        (ellipse(0.80, 0.38, 0.08, 0.115, -0.35), WOOD_END),
        (ring(0.80, 0.38, 0.03, 0.045), DARK_BROWN),
    ],
    "stone": [
        (ellipse(0.52, 0.74, 0.34, 0.07), SHADOW),
        (polygon((0.18, 0.66), (0.26, 0.38), (0.46, 0.24), (0.72, 0.30), (0.84, 0.52), (0.78, 0.72),
                 (0.40, 0.76)), GREY),
        (polygon((0.30, 0.40), (0.46, 0.30), (0.64, 0.34), (0.50, 0.44)), LIGHT_GREY),
    ],
    "berry": [
        (circle(0.38, 0.58, 0.17), RED),
        (circle(0.62, 0.60, 0.16), DARK_RED),
        (circle(0.50, 0.40, 0.16), RED),
        (circle(0.45, 0.34, 0.04), (255, 190, 190, 255)),
        (polygon((0.50, 0.24), (0.56, 0.10), (0.62, 0.12), (0.54, 0.26)), DARK_GREEN),
        (ellipse(0.66, 0.14, 0.10, 0.05, -0.4), GREEN),
    ],
    "axe": [
        (rect(0.44, 0.14, 0.54, 0.90, 0.55), BROWN),
        (polygon((0.40, 0.16), (0.66, 0.10), (0.82, 0.30), (0.74, 0.46), (0.50, 0.34)), STEEL),
        (polygon((0.66, 0.10), (0.82, 0.30), (0.78, 0.36), (0.64, 0.16)), WHITE),
    ],
    "raw_meat": [
        (ellipse(0.50, 0.52, 0.36, 0.26, 0.3), PINK),
        (ring(0.50, 0.52, 0.0, 0.0), PINK),
        (ellipse(0.42, 0.48, 0.12, 0.08, 0.3), FAT),
        (circle(0.64, 0.60, 0.07), FAT),
        (circle(0.64, 0.60, 0.035), (200, 200, 190, 255)),
    ],
    "cooked_meat": [
        (ellipse(0.50, 0.52, 0.36, 0.26, 0.3), COOKED),
        (rect(0.26, 0.46, 0.74, 0.50, 0.3), DARK_BROWN),
        (rect(0.28, 0.58, 0.72, 0.62, 0.3), DARK_BROWN),
        (circle(0.64, 0.60, 0.07), FAT),
    ],
    "campfire": [
        (rect(0.16, 0.70, 0.84, 0.80, 0.25), BROWN),
        (rect(0.16, 0.70, 0.84, 0.80, -0.25), DARK_BROWN),
        (polygon((0.30, 0.72), (0.36, 0.40), (0.46, 0.52), (0.50, 0.16), (0.60, 0.46), (0.66, 0.36),
                 (0.70, 0.72)), FLAME),
        (polygon((0.40, 0.72), (0.46, 0.54), (0.52, 0.38), (0.58, 0.56), (0.62, 0.72)), FLAME_CORE),
    ],
    "berry_bush": [
        (ellipse(0.50, 0.82, 0.36, 0.06), SHADOW),
        (circle(0.34, 0.56, 0.22), DARK_GREEN),
        (circle(0.64, 0.54, 0.22), GREEN),
        (circle(0.50, 0.40, 0.22), GREEN),
        (circle(0.40, 0.40, 0.05), RED),
        (circle(0.62, 0.46, 0.05), RED),
        (circle(0.48, 0.62, 0.05), RED),
    ],
    # Building, growing, gathering and their tools.
    "fence": [
        (rect(0.18, 0.20, 0.28, 0.86), BROWN),
        (rect(0.72, 0.20, 0.82, 0.86), BROWN),
        (rect(0.10, 0.36, 0.90, 0.46), WOOD_END),
        (rect(0.10, 0.62, 0.90, 0.72), WOOD_END),
    ],
    "shelter": [
        (ellipse(0.50, 0.86, 0.40, 0.05), SHADOW),
        (polygon((0.10, 0.84), (0.50, 0.20), (0.90, 0.84)), CANVAS),
        (polygon((0.40, 0.84), (0.50, 0.46), (0.60, 0.84)), DARK_BROWN),
        (rect(0.47, 0.14, 0.53, 0.24), BROWN),
    ],
    "storage_box": [
        (rect(0.14, 0.38, 0.86, 0.82), BROWN),
        (rect(0.10, 0.28, 0.90, 0.40), DARK_BROWN),
        (rect(0.44, 0.40, 0.56, 0.54), STEEL),
    ],
    "campfire_kit": [
        (rect(0.12, 0.54, 0.88, 0.66, 0.3), BROWN),
        (rect(0.12, 0.54, 0.88, 0.66, -0.3), DARK_BROWN),
        (circle(0.30, 0.78, 0.10), GREY),
        (circle(0.70, 0.78, 0.10), GREY),
        (circle(0.50, 0.30, 0.12), LIGHT_GREY),
    ],
    "box_kit": [
        (rect(0.12, 0.30, 0.88, 0.42, -0.15), BROWN),
        (rect(0.12, 0.50, 0.88, 0.62, -0.15), WOOD_END),
        (rect(0.12, 0.70, 0.88, 0.82, -0.15), DARK_BROWN),
    ],
    "carrot": [
        (polygon((0.22, 0.30), (0.40, 0.22), (0.86, 0.84)), CARROT),
        (polygon((0.30, 0.40), (0.36, 0.37), (0.42, 0.46)), DARK_BROWN),
        (ellipse(0.22, 0.16, 0.12, 0.05, -0.8), GREEN),
        (ellipse(0.32, 0.12, 0.12, 0.05, -1.4), DARK_GREEN),
    ],
    "carrot_seed": [
        (ellipse(0.50, 0.56, 0.30, 0.30), SOIL),
        (ellipse(0.40, 0.50, 0.06, 0.04, 0.5), WOOD_END),
        (ellipse(0.58, 0.60, 0.06, 0.04, -0.4), WOOD_END),
        (ellipse(0.52, 0.44, 0.06, 0.04, 0.1), WOOD_END),
    ],
    "carrot_plant": [
        (ellipse(0.50, 0.80, 0.38, 0.10), SOIL),
        (polygon((0.46, 0.80), (0.30, 0.30), (0.50, 0.70)), GREEN),
        (polygon((0.54, 0.80), (0.70, 0.26), (0.50, 0.70)), DARK_GREEN),
        (polygon((0.48, 0.80), (0.50, 0.18), (0.54, 0.80)), GREEN),
    ],
    "berry_seed": [
        (ellipse(0.50, 0.56, 0.30, 0.30), DARK_BROWN),
        (circle(0.42, 0.50, 0.06), RED),
        (circle(0.58, 0.58, 0.06), RED),
    ],
    "wild_shrub": [
        (ellipse(0.50, 0.84, 0.36, 0.06), SHADOW),
        (circle(0.36, 0.60, 0.20), DARK_GREEN),
        (circle(0.62, 0.58, 0.20), DARK_GREEN),
        (circle(0.50, 0.44, 0.20), GREEN),
        (rect(0.47, 0.70, 0.53, 0.86), BROWN),
    ],
    "berry_patch": [
        (ellipse(0.50, 0.70, 0.42, 0.16), SOIL),
        (ellipse(0.32, 0.60, 0.12, 0.08), GREEN),
        (ellipse(0.66, 0.62, 0.12, 0.08), GREEN),
        (circle(0.50, 0.62, 0.07), RED),
        (circle(0.38, 0.72, 0.06), RED),
    ],
    "raw_fish": [
        (ellipse(0.46, 0.50, 0.32, 0.16), FISH),
        (polygon((0.74, 0.50), (0.92, 0.32), (0.92, 0.68)), FISH),
        (circle(0.26, 0.46, 0.03), DARK_BROWN),
        (ellipse(0.48, 0.56, 0.18, 0.05), PINK),
    ],
    "rotten_food": [
        (ellipse(0.50, 0.60, 0.32, 0.22), ROT),
        (circle(0.40, 0.54, 0.06), DARK_BROWN),
        (circle(0.60, 0.66, 0.05), DARK_BROWN),
        (ellipse(0.50, 0.26, 0.06, 0.10), ROT),
    ],
    "water_bottle": [
        (circle(0.50, 0.62, 0.26), WATER),
        (rect(0.44, 0.18, 0.56, 0.40), WATER),
        (rect(0.42, 0.12, 0.58, 0.20), BROWN),
        (circle(0.42, 0.56, 0.06), WHITE),
    ],
    "empty_bottle": [
        (circle(0.50, 0.62, 0.26), WOOD_END),
        (rect(0.44, 0.18, 0.56, 0.40), WOOD_END),
        (rect(0.42, 0.12, 0.58, 0.20), BROWN),
    ],
    "shovel": [
        (rect(0.46, 0.08, 0.54, 0.62), BROWN),
        (rect(0.38, 0.06, 0.62, 0.12), DARK_BROWN),
        (polygon((0.32, 0.58), (0.68, 0.58), (0.68, 0.80), (0.50, 0.94), (0.32, 0.80)), STEEL),
    ],
    "watering_can": [
        (rect(0.22, 0.40, 0.66, 0.84), STEEL),
        (polygon((0.64, 0.52), (0.90, 0.28), (0.94, 0.34), (0.66, 0.64)), STEEL),
        (ring(0.44, 0.36, 0.14, 0.20), GREY),
    ],
    "fishing_rod": [
        (rect(0.45, 0.06, 0.55, 0.92, 0.6), BROWN),
        (circle(0.36, 0.70, 0.11), STEEL),
        (circle(0.36, 0.70, 0.04), GREY),
        (polygon((0.76, 0.14), (0.80, 0.14), (0.80, 0.66), (0.76, 0.66)), WHITE),
        (circle(0.78, 0.70, 0.06), RED),
    ],
    "group_water": [
        (polygon((0.50, 0.12), (0.76, 0.52), (0.24, 0.52)), WATER),
        (circle(0.50, 0.60, 0.26), WATER),
        (circle(0.42, 0.58, 0.06), WHITE),
    ],
    "group_fishing_spot": [
        (ring(0.50, 0.54, 0.30, 0.36), WATER),
        (ring(0.50, 0.54, 0.14, 0.20), WATER),
        (ellipse(0.50, 0.54, 0.10, 0.05), FISH),
        (rect(0.47, 0.08, 0.53, 0.30), BROWN),
    ],
    # Group icons (crafting categories and item kinds).
    "group_tool": [
        (rect(0.44, 0.14, 0.54, 0.90, 0.55), BROWN),
        (polygon((0.40, 0.16), (0.66, 0.10), (0.82, 0.30), (0.74, 0.46), (0.50, 0.34)), STEEL),
        (ring(0.5, 0.5, 0.44, 0.48), LIGHT_GREY),
    ],
    "group_resource": [
        (rect(0.10, 0.44, 0.64, 0.60, -0.2), BROWN),
        (ellipse(0.63, 0.47, 0.06, 0.085, -0.2), WOOD_END),
        (polygon((0.46, 0.78), (0.52, 0.58), (0.72, 0.52), (0.88, 0.64), (0.82, 0.80)), GREY),
    ],
    "group_food": [
        (circle(0.50, 0.56, 0.28), RED),
        (circle(0.40, 0.46, 0.06), (255, 170, 170, 255)),
        (rect(0.48, 0.16, 0.53, 0.32, 0.2), DARK_BROWN),
        (ellipse(0.62, 0.22, 0.11, 0.05, -0.4), GREEN),
    ],
    "group_raw_food": [
        (ellipse(0.50, 0.54, 0.34, 0.24, 0.3), PINK),
        (ellipse(0.42, 0.50, 0.11, 0.07, 0.3), FAT),
        (ring(0.5, 0.5, 0.44, 0.48), PINK),
    ],
    "group_fire": [
        (polygon((0.26, 0.80), (0.30, 0.44), (0.42, 0.56), (0.50, 0.12), (0.62, 0.50), (0.70, 0.38),
                 (0.74, 0.80)), FLAME),
        (polygon((0.38, 0.80), (0.44, 0.58), (0.50, 0.40), (0.58, 0.60), (0.62, 0.80)), FLAME_CORE),
    ],
    "group_crafting_basic": [
        (rect(0.46, 0.30, 0.56, 0.88, 0.6), BROWN),
        (rect(0.26, 0.18, 0.66, 0.36, 0.6), GREY),
        (rect(0.28, 0.20, 0.64, 0.25, 0.6), LIGHT_GREY),
    ],
    "group_crafting_buildings": [
        (polygon((0.14, 0.48), (0.50, 0.16), (0.86, 0.48)), DARK_RED),
        (rect(0.22, 0.48, 0.78, 0.84), WOOD_END),
        (rect(0.42, 0.60, 0.58, 0.84), DARK_BROWN),
    ],
    "group_crafting_cooking": [
        (ellipse(0.50, 0.56, 0.32, 0.22), (60, 60, 66, 255)),
        (rect(0.16, 0.34, 0.84, 0.42), (80, 80, 88, 255)),
        (ellipse(0.50, 0.36, 0.30, 0.05), (120, 170, 220, 255)),
        (polygon((0.34, 0.28), (0.38, 0.12), (0.42, 0.28)), (230, 230, 230, 160)),
        (polygon((0.56, 0.28), (0.60, 0.08), (0.64, 0.28)), (230, 230, 230, 160)),
    ],
    # Weapons, armour, bowls and kits of the character's pack.
    "club": [
        (rect(0.44, 0.30, 0.54, 0.90, 0.55), BROWN),
        (ellipse(0.66, 0.28, 0.16, 0.13, 0.55), DARK_BROWN),
        (circle(0.62, 0.24, 0.04), WOOD_END),
    ],
    "spear": [
        (rect(0.45, 0.26, 0.55, 0.96, 0.78), BROWN),
        (polygon((0.70, 0.04), (0.92, 0.10), (0.84, 0.34), (0.60, 0.28)), GREY),
        (polygon((0.70, 0.04), (0.92, 0.10), (0.80, 0.14)), LIGHT_GREY),
        (rect(0.56, 0.30, 0.66, 0.38, 0.78), DARK_BROWN),
    ],
    "bow": [
        (ring(0.74, 0.50, 0.34, 0.44), BROWN),
        (rect(0.74, 0.0, 1.0, 1.0), (0, 0, 0, 0)),
        (rect(0.72, 0.08, 0.75, 0.92), WOOD_END),
        (rounded(0.26, 0.40, 0.42, 0.60, 0.04), DARK_BROWN),
    ],
    "arrow": [
        (rect(0.45, 0.14, 0.54, 0.90, 0.78), WOOD_END),
        (polygon((0.70, 0.04), (0.92, 0.08), (0.86, 0.30)), GREY),
        (polygon((0.10, 0.78), (0.30, 0.66), (0.30, 0.94)), RED),
        (polygon((0.22, 0.90), (0.38, 0.74), (0.08, 0.86)), DARK_RED),
    ],
    "bark_hat": [
        (ellipse(0.50, 0.66, 0.40, 0.10), BROWN),
        (rounded(0.30, 0.30, 0.70, 0.66, 0.10), DARK_BROWN),
        (rect(0.30, 0.54, 0.70, 0.60), WOOD_END),
    ],
    "bark_vest": [
        (polygon((0.24, 0.20), (0.40, 0.16), (0.50, 0.28), (0.60, 0.16), (0.76, 0.20), (0.80, 0.86),
                 (0.20, 0.86)), BROWN),
        (rect(0.48, 0.30, 0.52, 0.86), DARK_BROWN),
        (rect(0.26, 0.50, 0.74, 0.54), DARK_BROWN),
    ],
    "sandals": [
        (rounded(0.20, 0.18, 0.44, 0.86, 0.10), BROWN),
        (rounded(0.56, 0.14, 0.80, 0.82, 0.10), BROWN),
        (rect(0.20, 0.40, 0.44, 0.44), DARK_BROWN),
        (rect(0.56, 0.36, 0.80, 0.40), DARK_BROWN),
    ],
    "stone_knife": [
        (rect(0.14, 0.60, 0.48, 0.76, -0.7), BROWN),
        (polygon((0.38, 0.54), (0.84, 0.12), (0.92, 0.22), (0.54, 0.70)), GREY),
        (polygon((0.42, 0.56), (0.84, 0.12), (0.64, 0.44)), LIGHT_GREY),
    ],
    "bowl": [
        (ellipse(0.50, 0.78, 0.34, 0.06), SHADOW),
        (ellipse(0.50, 0.52, 0.36, 0.26), BROWN),
        (rect(0.10, 0.20, 0.90, 0.46), (0, 0, 0, 0)),
        (ellipse(0.50, 0.46, 0.36, 0.08), WOOD_END),
    ],
    "berry_stew": [
        (ellipse(0.50, 0.52, 0.36, 0.26), BROWN),
        (rect(0.10, 0.20, 0.90, 0.46), (0, 0, 0, 0)),
        (ellipse(0.50, 0.46, 0.36, 0.08), DARK_RED),
        (circle(0.40, 0.44, 0.05), RED),
        (circle(0.58, 0.46, 0.05), RED),
    ],
    "meat_stew": [
        (ellipse(0.50, 0.52, 0.36, 0.26), BROWN),
        (rect(0.10, 0.20, 0.90, 0.46), (0, 0, 0, 0)),
        (ellipse(0.50, 0.46, 0.36, 0.08), COOKED),
        (rect(0.36, 0.40, 0.48, 0.48, 0.3), PINK),
        (rect(0.54, 0.42, 0.66, 0.50, -0.3), FAT),
    ],
    "group_weapon": [
        (rect(0.47, 0.22, 0.53, 0.94, 0.78), BROWN),
        (polygon((0.74, 0.06), (0.86, 0.14), (0.76, 0.30), (0.66, 0.22)), GREY),
        (ring(0.5, 0.5, 0.44, 0.48), LIGHT_GREY),
    ],
    "group_armor": [
        (polygon((0.24, 0.20), (0.76, 0.20), (0.72, 0.60), (0.50, 0.84), (0.28, 0.60)), BROWN),
        (polygon((0.34, 0.28), (0.66, 0.28), (0.63, 0.56), (0.50, 0.72), (0.37, 0.56)), WOOD_END),
    ],
    "group_arrow": [
        (rect(0.47, 0.16, 0.52, 0.88, 0.78), WOOD_END),
        (polygon((0.76, 0.10), (0.88, 0.12), (0.84, 0.24)), GREY),
        (ring(0.5, 0.5, 0.44, 0.48), RED),
    ],
    # Nine-slice frames for panels and buttons (white, tinted by the image colour): 32-pixel
    # borders around a stretchable middle.
    "panel_frame": [
        (rounded(0.02, 0.02, 0.98, 0.98, 0.2), (255, 255, 255, 255)),
    ],
    "panel_outline": [
        (rounded(0.02, 0.02, 0.98, 0.98, 0.2), (255, 255, 255, 255)),
        (rounded(0.08, 0.08, 0.92, 0.92, 0.15), (0, 0, 0, 0)),
    ],
    # The on-screen stick: a faint ring and its knob, white so that content can tint them.
    "stick_base": [
        (circle(0.5, 0.5, 0.46), (255, 255, 255, 40)),
        (ring(0.5, 0.5, 0.42, 0.48), (255, 255, 255, 150)),
    ],
    "stick_knob": [
        (circle(0.5, 0.5, 0.46), (255, 255, 255, 200)),
        (ring(0.5, 0.5, 0.40, 0.46), (255, 255, 255, 255)),
    ],
    # Icons of the actions' world objects and items.
    "journal_page": [
        (polygon((0.22, 0.14), (0.70, 0.12), (0.80, 0.24), (0.78, 0.88), (0.24, 0.86)), (238, 230, 206, 255)),
        (polygon((0.70, 0.12), (0.80, 0.24), (0.70, 0.24)), (200, 190, 160, 255)),
        (rect(0.32, 0.34, 0.68, 0.37), DARK_BROWN),
        (rect(0.32, 0.46, 0.68, 0.49), DARK_BROWN),
        (rect(0.32, 0.58, 0.62, 0.61), DARK_BROWN),
        (rect(0.32, 0.70, 0.56, 0.73), DARK_BROWN),
    ],
    "bedroll": [
        (ellipse(0.50, 0.82, 0.40, 0.06), SHADOW),
        (rounded(0.12, 0.40, 0.88, 0.78, 0.12), CANVAS),
        (circle(0.78, 0.59, 0.17), (190, 166, 120, 255)),
        (ring(0.78, 0.59, 0.06, 0.09), DARK_BROWN),
        (rect(0.36, 0.38, 0.42, 0.80), BROWN),
        (rect(0.58, 0.38, 0.64, 0.80), BROWN),
    ],
    "rolled_bedroll": [
        (ellipse(0.50, 0.80, 0.36, 0.06), SHADOW),
        (rounded(0.16, 0.36, 0.84, 0.76, 0.18), CANVAS),
        (ring(0.30, 0.56, 0.08, 0.13), (190, 166, 120, 255)),
        (rect(0.44, 0.34, 0.50, 0.78), BROWN),
        (rect(0.64, 0.34, 0.70, 0.78), BROWN),
    ],
    "group_blade": [
        (polygon((0.24, 0.78), (0.70, 0.20), (0.80, 0.28), (0.34, 0.84)), STEEL),
        (rect(0.16, 0.76, 0.34, 0.86, -0.9), BROWN),
        (ring(0.5, 0.5, 0.44, 0.48), DARK_BROWN),
    ],
    "group_digging": [
        (rect(0.47, 0.12, 0.53, 0.60), BROWN),
        (polygon((0.34, 0.58), (0.66, 0.58), (0.62, 0.84), (0.50, 0.90), (0.38, 0.84)), STEEL),
        (ring(0.5, 0.5, 0.44, 0.48), SOIL),
    ],
    "group_watering": [
        (rounded(0.26, 0.40, 0.66, 0.80, 0.08), STEEL),
        (polygon((0.64, 0.50), (0.86, 0.30), (0.88, 0.36), (0.66, 0.60)), STEEL),
        (circle(0.86, 0.50, 0.04), WATER),
        (circle(0.80, 0.60, 0.04), WATER),
        (ring(0.5, 0.5, 0.44, 0.48), WATER),
    ],
    "group_fishing_rod": [
        (rect(0.47, 0.10, 0.52, 0.86, 0.6), BROWN),
        (rect(0.70, 0.20, 0.72, 0.70), WHITE),
        (ellipse(0.72, 0.74, 0.06, 0.04), FISH),
        (ring(0.5, 0.5, 0.44, 0.48), FISH),
    ],
    "tall_grass": [
        (ellipse(0.50, 0.88, 0.34, 0.05), SHADOW),
        (polygon((0.30, 0.88), (0.22, 0.16), (0.38, 0.88)), GREEN),
        (polygon((0.44, 0.88), (0.50, 0.08), (0.56, 0.88)), DARK_GREEN),
        (polygon((0.60, 0.88), (0.80, 0.20), (0.68, 0.88)), GREEN),
        (polygon((0.36, 0.88), (0.36, 0.30), (0.46, 0.88)), DARK_GREEN),
    ],
    "feather": [
        (ellipse(0.50, 0.46, 0.13, 0.34, 0.6), (34, 34, 44, 255)),
        (ellipse(0.47, 0.43, 0.05, 0.26, 0.6), (70, 74, 96, 255)),
        (rect(0.49, 0.20, 0.52, 0.86, 0.6), FAT),
    ],
    "hide": [
        (ellipse(0.52, 0.76, 0.34, 0.06), SHADOW),
        (polygon((0.16, 0.30), (0.32, 0.18), (0.50, 0.26), (0.70, 0.16), (0.86, 0.32), (0.80, 0.56),
                 (0.88, 0.74), (0.62, 0.80), (0.46, 0.72), (0.24, 0.80), (0.12, 0.62), (0.22, 0.48)),
         (96, 70, 52, 255)),
        (polygon((0.30, 0.34), (0.50, 0.36), (0.70, 0.30), (0.66, 0.56), (0.46, 0.62), (0.30, 0.56)),
         (124, 94, 70, 255)),
    ],
    "flint": [
        (ellipse(0.52, 0.76, 0.32, 0.06), SHADOW),
        (polygon((0.20, 0.62), (0.30, 0.34), (0.52, 0.22), (0.76, 0.32), (0.82, 0.56), (0.66, 0.74),
                 (0.36, 0.76)), (70, 74, 86, 255)),
        (polygon((0.34, 0.38), (0.52, 0.28), (0.70, 0.36), (0.54, 0.50)), (112, 118, 134, 255)),
        (polygon((0.60, 0.56), (0.74, 0.50), (0.70, 0.64)), (210, 206, 196, 255)),
    ],
}


def render(layers):
    px = [(0, 0, 0, 0)] * (CELL * CELL)
    out = []
    for j in range(CELL):
        for i in range(CELL):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(SS):
                for si in range(SS):
                    x = (i + (si + 0.5) / SS) / CELL
                    y = (j + (sj + 0.5) / SS) / CELL
                    r = g = b = a = 0.0
                    for shape, (cr, cg, cb, ca) in layers:
                        if shape(x, y):
                            if ca == 0:  # a fully transparent layer cuts a hole
                                r = g = b = a = 0.0
                                continue
                            fa = ca / 255.0
                            # "over" compositing, premultiplied
                            r = cr / 255.0 * fa + r * (1 - fa)
                            g = cg / 255.0 * fa + g * (1 - fa)
                            b = cb / 255.0 * fa + b * (1 - fa)
                            a = fa + a * (1 - fa)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                out.append((round(acc[0] / n / a * 255), round(acc[1] / n / a * 255), round(acc[2] / n / a * 255),
                            round(a * 255)))
            else:
                out.append((0, 0, 0, 0))
    return out


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    out_dir = os.path.join(content, "UI", "Icons")
    os.makedirs(out_dir, exist_ok=True)
    names = list(ICONS)
    rows_n = (len(names) + COLUMNS - 1) // COLUMNS
    width, height = COLUMNS * CELL, rows_n * CELL
    atlas = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for k, name in enumerate(names):
        cx, cy = (k % COLUMNS) * CELL, (k // COLUMNS) * CELL
        pixels = render(ICONS[name])
        for j in range(CELL):
            atlas[cy + j][cx:cx + CELL] = pixels[j * CELL:(j + 1) * CELL]
        with open(os.path.join(out_dir, name + ".json"), "w") as f:
            sprite = {"$type": "Sprite", "texture": "UI/Icons/atlas", "rect": [cx, cy, CELL, CELL]}
            if name.startswith("panel_"):
                sprite["border"] = [32, 32, 32, 32]
            json.dump(sprite, f)
            f.write("\n")
    write_png(os.path.join(out_dir, "atlas.png"), width, height, atlas)
    print(f"{len(names)} icons in {out_dir}")


if __name__ == "__main__":
    main()
