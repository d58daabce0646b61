#!/usr/bin/env python3
"""Writes the Shore scene (content/Scenes/Shore.json): a sandy beach between a sea to the north
(-z) and a rocky headland to the west, reached from the Meadow by a trail at its east end.
Fixed seed, so the output is the same on every run.

    tools/shore_layout.py [content_dir]"""
import json
import math
import os
import random
import sys

rng = random.Random(11)
WATERLINE = -11.0  # z of the water's edge; the sea lies beyond it
objects = []
taken = []


def free(x, z, r):
    return all((x - tx) ** 2 + (z - tz) ** 2 > (r + tr) ** 2 for tx, tz, tr in taken)


def keep(x, z, r):
    taken.append((x, z, r))


def plane(name, pos, scale, material, rot=0, extra=None):
    o = {"name": name, "position": pos, "rotation": [0, rot, 0], "scale": scale,
         "components": [{"$type": "MeshFilter", "primitive": "Plane"},
                        {"$type": "MeshRenderer", "materials": [material], "cast_shadows": False}]}
    if extra:
        o["components"] = extra + o["components"]
    return o


def placed(template, name, x, z, rot=None, scale=None, uid=True, y=0):
    o = {"template": "Templates/" + template, "name": name, "position": [x, y, z],
         "rotation": [0, round(rng.uniform(0, 360)) if rot is None else rot, 0]}
    if scale:
        o["scale"] = [scale, scale, scale]
    if uid:
        # scene-placed world objects need a fixed id for the removed-object record
        o["overrides"] = {"UniqueID": {"unique_id": "shore_" + name}}
    objects.append(o)
    return o


def scatter(template, count, area, spacing, scale=(0.8, 1.2), uid=True, prefix=None):
    x0, x1, z0, z1 = area
    n = tries = 0
    while n < count and tries < count * 300:
        tries += 1
        x, z = round(rng.uniform(x0, x1), 2), round(rng.uniform(z0, z1), 2)
        if not free(x, z, spacing):
            continue
        keep(x, z, spacing)
        n += 1
        s = round(rng.uniform(*scale), 2)
        placed(template, f"{prefix or template.split('/')[-1]}{n}", x, z, scale=s, uid=uid)


# The systems every game scene carries, as in the Meadow.
objects += [
    {"name": "Game", "components": [
        {"$type": "TheData", "data": "Settings/GameData"},
        {"$type": "TheGame", "audio_manager": "Templates/AudioManager", "action_selector": "UI/ActionSelector"}]},
    {"name": "Navigation", "components": [
        {"$type": "NavMeshSettings", "build": {"agent_radius": 0.4, "agent_height": 1.9}}]},
    {"name": "Lighting", "components": [
        {"$type": "SceneLighting", "ambient_color": [0.47, 0.5, 0.58], "ambient_intensity": 1.0,
         "sky_color": [0.55, 0.76, 0.92]}]},
    {"name": "Sun", "rotation": [-48, 120, 0], "components": [
        {"$type": "Light", "type": "Directional", "color": [0.86, 0.8, 0.68], "intensity": 1.0,
         "shadows": True, "shadow_strength": 1}]},
    {"name": "Ground", "layer": 9, "scale": [200, 1, 200], "components": [
        {"$type": "MeshFilter", "primitive": "Plane"},
        {"$type": "MeshRenderer", "materials": ["Materials/sand"], "cast_shadows": False},
        {"$type": "BoxCollider", "size": [1, 1, 1], "center": [0, -0.5, 0], "walkable": True}]},
]

# Sea: a wide water plane over a solid block, so nobody walks into it; wet sand and foam mark
# the edge.
SEA_DEPTH = 90
objects.append(plane("WetSand", [0, 0.01, WATERLINE + 1.2], [200, 1, 3.2], "Materials/wet_sand"))
objects.append(plane("Sea", [0, 0.06, WATERLINE - SEA_DEPTH / 2], [200, 1, SEA_DEPTH], "Materials/sea",
                     extra=[{"$type": "BoxCollider", "size": [1, 2, 1], "center": [0, -0.4, 0]}]))
for i, (x, w) in enumerate([(-30, 26), (-4, 22), (20, 30), (48, 24)]):
    objects.append(plane(f"Foam{i + 1}", [x, 0.07, WATERLINE + 0.15 + 0.1 * (i % 2)], [w, 1, 0.45],
                         "Materials/foam"))

# The trail back to the Meadow at the east end: a grassy strip, a few trees and the way out.
# Grass over the dune in overlapping low discs, so that its edge is ragged, not a straight line.
for i, (x, z, r) in enumerate([(27, 3, 6.5), (31, -4, 6), (30, 10, 6.5), (24.5, 9.5, 4.2), (23.5, -2.5, 3.6),
                               (34, 3, 6), (27, -9, 4.5), (26, 15, 5), (21.5, 4.5, 2.6)]):
    objects.append({"name": f"DuneGrass{i + 1}", "position": [x, 0.004 + 0.001 * i, z], "scale": [2 * r, 0.01, 2 * r],
                    "rotation": [0, i * 23, 0],
                    "components": [{"$type": "MeshFilter", "primitive": "Cylinder"},
                                   {"$type": "MeshRenderer", "materials": ["Materials/grass"], "cast_shadows": False}]})
for i, (x, z, r) in enumerate([(25.5, 5.5, 1.6), (29.5, -2.5, 1.8), (26.5, -6.5, 1.4)]):
    objects.append({"name": f"DuneTuft{i + 1}", "position": [x, 0.02, z], "components": [
        {"$type": "MeshFilter"},
        {"$type": "MeshRenderer", "materials": ["Materials/grass_blades"], "cast_shadows": False},
        {"$type": "GrassCircle", "radius": r, "spacing": 0.5, "precision": 16}]})
objects.append(plane("TrailEast", [21, 0.02, 1.5], [1.6, 1, 16], "Materials/path", rot=82))
for i, (x, z) in enumerate([(24.5, -3.5), (28, 9), (30.5, -1), (22.5, 8.5), (32, 4.5)]):
    placed("Tree", f"Pine{i + 1}", x, z, scale=round(rng.uniform(0.9, 1.2), 2))
    keep(x, z, 2.2)
for i, (x, z) in enumerate([(20, 5.5), (25.5, 12), (19, -4.5)]):
    placed("Bush", f"DuneBush{i + 1}", x, z, scale=1.0)
    keep(x, z, 1.2)
placed("BerryShrub", "DuneBerries", 23.5, 5.2, rot=30)
keep(23.5, 5.2, 1.5)
objects.append({"template": "Templates/Shore/ScenePath", "name": "ToMeadow", "position": [29, 0, 1.5],
                "rotation": [0, 90, 0],
                "overrides": {"SceneExit": {"scene": "Meadow", "entry_index": 1},
                              "Arrival/SceneEntrance": {"index": 0}}})
keep(29, 1.5, 3.5)
keep(24, 1.5, 2.5)  # the arrival point stays clear

# Marram grass in clumps on the sand below the dune.
for i, (x, z, r) in enumerate([(16.5, -2.5, 0.9), (14.5, 9.5, 1.1), (11.5, 4.0, 0.7), (18.5, 11.5, 1.0),
                               (9.0, 10.5, 0.8), (-16.5, 9.5, 0.9), (-12.0, 11.0, 0.7)]):
    objects.append({"name": f"Marram{i + 1}", "position": [x, 0.02, z], "components": [
        {"$type": "MeshFilter"},
        {"$type": "MeshRenderer", "materials": ["Materials/grass_blades"], "cast_shadows": False},
        {"$type": "GrassCircle", "radius": r, "spacing": 0.35, "precision": 12}]})
    keep(x, z, r)

# A freshwater spring by the dune: the shore's drinking water.
objects.append({"name": "Spring", "position": [17.5, 0.03, 6.5], "scale": [2.6, 0.02, 2.0], "components": [
    {"$type": "UniqueID", "unique_id": "shore_Spring"},
    {"$type": "Selectable", "use_range": 2.5, "surface": True, "groups": ["Groups/water"],
     "actions": ["Actions/drink"]},
    {"$type": "ItemProvider", "item": "Items/water_bottle", "item_max": 10, "item_spawn_time": 0.5},
    {"$type": "MeshFilter", "primitive": "Cylinder"},
    {"$type": "MeshRenderer", "materials": ["Materials/water"], "cast_shadows": False},
    {"$type": "BoxCollider", "size": [1, 5, 1], "is_trigger": True}]})
keep(17.5, 6.5, 2.2)
for i, (dx, dz, s) in enumerate([(-1.7, -0.6, 0.5), (1.6, 0.9, 0.45), (0.3, 1.5, 0.35), (-1.0, 1.2, 0.3)]):
    objects.append({"name": f"SpringStone{i + 1}", "position": [17.5 + dx, 0.08, 6.5 + dz],
                    "scale": [s * 1.4, s * 0.7, s], "rotation": [0, i * 47, 0], "components": [
                        {"$type": "MeshFilter", "primitive": "Sphere"},
                        {"$type": "MeshRenderer", "materials": ["Materials/rock_dark"]}]})

# The headland to the west: big boulders on the sand and stacks out in the sea.
for i, (x, z, s) in enumerate([(-26, -6, 2.6), (-29, -1, 3.2), (-24, 3, 2.2), (-31, 5.5, 3.6), (-27.5, 9.5, 2.8),
                               (-33, -7, 3.0), (-22, -9.2, 1.8)]):
    placed("Shore/Boulder", f"Headland{i + 1}", x, z, scale=s, uid=False)
    keep(x, z, s * 1.3)
for i, (x, z, s) in enumerate([(-14, -17, 2.4), (-11.5, -19.5, 1.5), (6, -21, 2.8), (31, -16, 2.0)]):
    placed("Shore/Boulder", f"SeaStack{i + 1}", x, z, scale=s, uid=False, y=-0.3)

# Fishing spots just off the beach, where the character can cast from the sand; their ripples
# are white on the sea.
for i, x in enumerate([-8.0, 4.5, 14.0]):
    o = placed("FishingSpot", f"FishingSpot{i + 1}", x, WATERLINE - 1.3, rot=0, y=0.08)
    o["overrides"]["Ripples/MeshRenderer"] = {"materials": ["Materials/foam"]}

# A wrecked rowboat on the sand by the headland: planks of a hull lying on its side, solid.
objects.append({"name": "Wreck", "position": [-14.5, 0, -5.5], "rotation": [0, 62, 0], "components": [
    {"$type": "BoxCollider", "size": [1.6, 0.8, 3.8], "center": [0, 0.4, 0]}], "children": [
    {"name": "Keel", "position": [0.55, 0.32, 0], "rotation": [0, 0, 70], "scale": [0.16, 0.7, 3.8], "components": [
        {"$type": "MeshFilter", "primitive": "Box"}, {"$type": "MeshRenderer", "materials": ["Materials/driftwood_end"]}]},
    {"name": "Side", "position": [0.05, 0.5, 0], "rotation": [0, 0, 32], "scale": [0.08, 0.9, 3.5], "components": [
        {"$type": "MeshFilter", "primitive": "Box"}, {"$type": "MeshRenderer", "materials": ["Materials/plank"]}]},
    {"name": "Bottom", "position": [0.45, 0.12, 0], "rotation": [0, 0, 82], "scale": [0.08, 1.1, 3.3], "components": [
        {"$type": "MeshFilter", "primitive": "Box"}, {"$type": "MeshRenderer", "materials": ["Materials/plank"]}]},
    {"name": "Bow", "position": [0.3, 0.35, 1.85], "rotation": [0, 0, 40], "scale": [0.5, 0.5, 0.5], "components": [
        {"$type": "MeshFilter", "primitive": "Cone"}, {"$type": "MeshRenderer", "materials": ["Materials/driftwood_end"]}]},
    {"name": "Thwart", "position": [-0.2, 0.28, -0.4], "rotation": [0, 0, 12], "scale": [1.1, 0.06, 0.25], "components": [
        {"$type": "MeshFilter", "primitive": "Box"}, {"$type": "MeshRenderer", "materials": ["Materials/driftwood"]}]},
    {"name": "Oar", "position": [-1.1, 0.05, 0.9], "rotation": [0, 35, 90], "scale": [0.06, 1.2, 0.06], "components": [
        {"$type": "MeshFilter", "primitive": "Cylinder"}, {"$type": "MeshRenderer", "materials": ["Materials/driftwood"]}]},
]})
keep(-14.5, -5.5, 2.6)

# Rock pools under the headland.
for i, (x, z, r) in enumerate([(-20.5, -3.5, 1.3), (-21.5, 4.5, 0.9), (-18.8, -8.6, 1.0)]):
    objects.append({"name": f"RockPool{i + 1}", "position": [x, 0.015, z], "scale": [2 * r, 0.01, 1.6 * r],
                    "rotation": [0, i * 40, 0], "components": [
                        {"$type": "MeshFilter", "primitive": "Cylinder"},
                        {"$type": "MeshRenderer", "materials": ["Materials/water"], "cast_shadows": False}]})
    keep(x, z, r + 0.4)

# Darker sand where it lies damp or blown into drifts, and weed left by the tide.
for i in range(12):
    x, z = round(rng.uniform(-22, 20), 2), round(rng.uniform(WATERLINE + 3, 12), 2)
    r = round(rng.uniform(1.5, 3.5), 2)
    objects.append({"name": f"SandDrift{i + 1}", "position": [x, 0.003, z], "scale": [2 * r, 0.005, 1.3 * r],
                    "rotation": [0, round(rng.uniform(0, 180)), 0], "components": [
                        {"$type": "MeshFilter", "primitive": "Cylinder"},
                        {"$type": "MeshRenderer", "materials": ["Materials/sand_dark"], "cast_shadows": False}]})
for i in range(10):
    x, z = round(rng.uniform(-20, 22), 2), round(rng.uniform(WATERLINE + 1.4, WATERLINE + 2.4), 2)
    objects.append({"name": f"Weed{i + 1}", "position": [x, 0.02, z], "rotation": [0, round(rng.uniform(-30, 30)), 0],
                    "scale": [round(rng.uniform(0.8, 1.6), 2), 0.03, round(rng.uniform(0.2, 0.35), 2)],
                    "components": [{"$type": "MeshFilter", "primitive": "Sphere"},
                                   {"$type": "MeshRenderer", "materials": ["Materials/seaweed"], "cast_shadows": False}]})

# What the tide leaves: driftwood to chop, rocks to break, stones and flint to pick up, shells.
beach = (-19, 18, WATERLINE + 2.0, 11)
keep(0, 0, 3.0)  # the middle of the beach stays open
scatter("Shore/Driftwood", 7, beach, 2.0, (0.8, 1.25))
scatter("Rock", 6, (-20, 16, WATERLINE + 2.5, 12), 1.8, (0.7, 1.3), prefix="ShoreRock")
scatter("Items/Stone", 4, beach, 0.8, (1, 1), prefix="BeachStone")
scatter("Items/Flint", 5, beach, 0.8, (1, 1), prefix="Flint")
scatter("Items/Wood", 2, beach, 0.8, (1, 1), prefix="LooseWood")
scatter("Shore/Shells", 8, (-20, 18, WATERLINE + 0.8, 6), 0.9, (0.8, 1.3), uid=False, prefix="Shells")

# Crows picking over the tideline, and the roost that brings them back.
for i, (x, z) in enumerate([(-6, -6.5), (-4.8, -7.6), (-7.2, -8.0)]):
    placed("Creatures/Crow", f"Crow{i + 1}", x, z, rot=rng.randrange(360))
objects.append({"name": "CrowRoost", "position": [-6, 0, -7], "components": [
    {"$type": "Spawner", "spawn_prefabs": ["Templates/Creatures/Crow"], "spawn_max": 3, "spawn_interval": 4,
     "spawn_radius": 3}]})

# The character, camera and interface, as in the Meadow. Without an entrance to come through
# (a new game started here) the character stands by the trail.
objects += [
    {"name": "Player", "position": [22, 0, 1.5],
     "children": [{"template": "Templates/Character/Body", "name": "Body"}],
     "components": [
         {"$type": "CapsuleCollider", "center": [0, 0.95, 0], "radius": 0.35, "height": 1.9, "friction": 0},
         {"$type": "Rigidbody", "mass": 70, "lock_rotation_x": True, "lock_rotation_y": True,
          "lock_rotation_z": True},
         {"$type": "PlayerCharacter", "use_navmesh": True, "hit_sound": "Sounds/hurt",
          "attributes": ["Attributes/health", "Attributes/hunger", "Attributes/thirst", "Attributes/happiness"]},
         {"$type": "PlayerCharacterEquip"}, {"$type": "PlayerCharacterAnim"}]},
    {"name": "Camera", "position": [22, 11, 14.5], "rotation": [-40, 0, 0], "components": [
        {"$type": "Camera", "field_of_view": 45},
        {"$type": "TheCamera", "mode": "TopDown", "follow_offset": [0, 11, 13]}]},
    {"name": "Render", "components": [{"$type": "TheRender"}]},
    {"name": "Controls", "components": [{"$type": "PlayerControls"}, {"$type": "PlayerControlsMouse"}]},
    # The HUD's rewarded video refills this scene's character.
    {"name": "UI", "template": "UI/GameCanvas",
     "overrides": {"Ads/GoogleADSManager": {"PlayerCharacter": "Player"}}},
]


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    path = os.path.join(content, "Scenes", "Shore.json")
    with open(path, "w") as f:
        json.dump({"$type": "Scene", "objects": objects}, f, indent=1)
        f.write("\n")
    print(f"{len(objects)} objects in {path}")


if __name__ == "__main__":
    main()
