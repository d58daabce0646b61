#!/usr/bin/env python3
"""Writes the default pack's creatures, made from primitives, formulas and synthesised sounds:
  Templates/Creatures/<Animal>.json   Rabbit, Deer, Boar, Wolf and Tortoise: body, Destructible,
                                      Animal and AnimalAnim, with a Model child whose Animator plays
  Anim/Creatures/<Animal>/*.json      the clips Idle, Walk, Run, Attack, Hit and Death and the
                                      controller that picks them ("Move" and "Run" flags, "Attack",
                                      "Damaged" and "Death" triggers)
  Templates/Creatures/Crow.json       the bird with its sitting model (pecks; "Death" lays it down)
  Anim/Creatures/Crow/*.json          and its flying model (flaps)
  Templates/Creatures/Feeder.json     a feeding trough that lures animals from farther than bait
  Sounds/<call>.wav                   the creatures' calls, bites and hurts
  Materials/<fur>.json                the colours they need beyond the shared ones
Each model stands on the ground at its origin with its front towards -z. Every clip keys every
joint, so no pose is left behind by the state before. A dead animal rolls onto its side.
Usage: tools/make_creatures.py [content dir]"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_sounds as snd  # noqa: E402
from anim_clips import keyed, r4, write  # noqa: E402

TAU = 2 * math.pi
KEYS_PER_SECOND = 20


def mesh(name, primitive, material, position, scale, rotation=(0, 0, 0)):
    return {"name": name, "position": [round(c, 4) for c in position], "rotation": list(rotation),
            "scale": list(scale),
            "components": [{"$type": "MeshFilter", "primitive": primitive},
                           {"$type": "MeshRenderer", "materials": ["Materials/" + material]}]}


class Body:
    """A jointed model: joints (parent, position in model space) and parts placed in model space,
    each carried by a joint. The root joint is "Pivot", on the ground under the body's centre."""

    def __init__(self, joints, parts):
        self.joints = {"Pivot": (None, (0.0, 0.0, 0.0))}
        self.joints.update(joints)
        self.parts = parts

    def world(self, name):
        return self.joints[name][1]

    def local(self, name):
        parent, pos = self.joints[name]
        if parent is None:
            return pos
        base = self.world(parent)
        return tuple(a - b for a, b in zip(pos, base))

    def path(self, name):
        parent = self.joints[name][0]
        return name if parent is None else self.path(parent) + "/" + name

    def obj(self, name):
        base = self.world(name)
        children = [mesh(n, prim, mat, tuple(a - b for a, b in zip(pos, base)), scale, rot)
                    for joint, n, prim, mat, pos, scale, rot in self.parts if joint == name]
        children += [self.obj(c) for c, (p, _) in self.joints.items() if p == name]
        return {"name": name, "position": [round(c, 4) for c in self.local(name)], "children": children}


def part(joint, name, primitive, material, position, scale, rotation=(0, 0, 0)):
    return (joint, name, primitive, material, position, scale, rotation)


def quadruped(height, length, width, fur, legs, head, extra_joints=(), extra_parts=(), body=None):
    """Four legs from hips at `height` spread over `length` and `width`, a body over them and a
    head joint at `head` (position) carrying what extra_parts give it."""
    hx, hz = width * 0.5, length * 0.5
    joints = {"Head": ("Pivot", head)}
    centre, scale = body or ((0, height + legs[1] * 0.35, 0), (width * 1.3, legs[1], length * 1.25))
    parts = [part("Pivot", "Body", "Sphere", fur, centre, scale)]
    for name, x, z in (("LegFL", -hx, -hz), ("LegFR", hx, -hz), ("LegBL", -hx, hz), ("LegBR", hx, hz)):
        joints[name] = ("Pivot", (x, height, z))
        parts.append(part(name, name + "Mesh", "Cylinder", legs[0], (x, height * 0.5, z), (legs[2], height, legs[2])))
    for j in extra_joints:
        joints[j[0]] = j[1]
    parts += list(extra_parts)
    return Body(joints, parts)


# ---- The animals ----

def rabbit_body():
    joints = {"Head": ("Pivot", (0, 0.36, -0.16)), "Tail": ("Pivot", (0, 0.3, 0.26)),
              "LegFL": ("Pivot", (-0.07, 0.14, -0.12)), "LegFR": ("Pivot", (0.07, 0.14, -0.12)),
              "LegBL": ("Pivot", (-0.11, 0.16, 0.1)), "LegBR": ("Pivot", (0.11, 0.16, 0.1))}
    parts = [part("Pivot", "Body", "Sphere", "fur_brown", (0, 0.25, 0.03), (0.34, 0.3, 0.48)),
             part("Head", "Face", "Sphere", "fur_brown", (0, 0.42, -0.22), (0.24, 0.22, 0.26)),
             part("Head", "EarL", "Capsule", "fur_brown", (-0.05, 0.62, -0.18), (0.06, 0.11, 0.035), (-10, 0, -12)),
             part("Head", "EarR", "Capsule", "fur_brown", (0.05, 0.62, -0.18), (0.06, 0.11, 0.035), (-10, 0, 12)),
             part("Head", "EyeL", "Sphere", "eye", (-0.09, 0.46, -0.31), (0.04, 0.04, 0.04)),
             part("Head", "EyeR", "Sphere", "eye", (0.09, 0.46, -0.31), (0.04, 0.04, 0.04)),
             part("Head", "Nose", "Sphere", "snout", (0, 0.41, -0.35), (0.04, 0.03, 0.03)),
             part("Tail", "Puff", "Sphere", "fur_light", (0, 0.3, 0.29), (0.12, 0.12, 0.12)),
             part("LegFL", "PawFL", "Capsule", "fur_brown", (-0.07, 0.06, -0.13), (0.06, 0.07, 0.06)),
             part("LegFR", "PawFR", "Capsule", "fur_brown", (0.07, 0.06, -0.13), (0.06, 0.07, 0.06)),
             part("LegBL", "FootBL", "Sphere", "fur_brown", (-0.12, 0.05, 0.08), (0.08, 0.07, 0.22)),
             part("LegBR", "FootBR", "Sphere", "fur_brown", (0.12, 0.05, 0.08), (0.08, 0.07, 0.22))]
    return Body(joints, parts)


def boar_body():
    head = [part("Head", "Skull", "Sphere", "fur_dark", (0, 0.52, -0.58), (0.42, 0.4, 0.46)),
            part("Head", "Snout", "Cylinder", "snout", (0, 0.46, -0.82), (0.2, 0.12, 0.18), (90, 0, 0)),
            part("Head", "TuskL", "Cone", "tusk", (-0.1, 0.42, -0.8), (0.05, 0.16, 0.05), (-30, 0, 0)),
            part("Head", "TuskR", "Cone", "tusk", (0.1, 0.42, -0.8), (0.05, 0.16, 0.05), (-30, 0, 0)),
            part("Head", "EarL", "Cone", "fur_dark", (-0.13, 0.74, -0.56), (0.1, 0.14, 0.06)),
            part("Head", "EarR", "Cone", "fur_dark", (0.13, 0.74, -0.56), (0.1, 0.14, 0.06)),
            part("Head", "EyeL", "Sphere", "eye", (-0.14, 0.58, -0.76), (0.05, 0.05, 0.05)),
            part("Head", "EyeR", "Sphere", "eye", (0.14, 0.58, -0.76), (0.05, 0.05, 0.05)),
            part("Pivot", "Mane", "Sphere", "fur_dark", (0, 0.66, -0.22), (0.4, 0.34, 0.5))]
    return quadruped(0.28, 0.64, 0.4, "fur_dark", ("fur_dark", 0.6, 0.13), (0, 0.55, -0.42), extra_parts=head,
                     body=((0, 0.5, 0.02), (0.66, 0.6, 1.15)))


def deer_body():
    head = [part("Neck", "NeckMesh", "Capsule", "fur_tan", (0, 1.12, -0.5), (0.16, 0.28, 0.16), (25, 0, 0)),
            part("Head", "Skull", "Sphere", "fur_tan", (0, 1.36, -0.62), (0.2, 0.2, 0.34)),
            part("Head", "Muzzle", "Sphere", "fur_dark", (0, 1.32, -0.78), (0.1, 0.09, 0.1)),
            part("Head", "EyeL", "Sphere", "eye", (-0.09, 1.41, -0.66), (0.04, 0.04, 0.04)),
            part("Head", "EyeR", "Sphere", "eye", (0.09, 1.41, -0.66), (0.04, 0.04, 0.04)),
            part("Head", "EarL", "Capsule", "fur_tan", (-0.13, 1.48, -0.55), (0.05, 0.1, 0.03), (0, 0, 50)),
            part("Head", "EarR", "Capsule", "fur_tan", (0.13, 1.48, -0.55), (0.05, 0.1, 0.03), (0, 0, -50)),
            part("Head", "AntlerL", "Cylinder", "antler", (-0.08, 1.6, -0.56), (0.03, 0.16, 0.03), (0, 0, 20)),
            part("Head", "AntlerR", "Cylinder", "antler", (0.08, 1.6, -0.56), (0.03, 0.16, 0.03), (0, 0, -20)),
            part("Head", "TineL", "Cylinder", "antler", (-0.16, 1.72, -0.6), (0.025, 0.1, 0.025), (-30, 0, 50)),
            part("Head", "TineR", "Cylinder", "antler", (0.16, 1.72, -0.6), (0.025, 0.1, 0.025), (-30, 0, -50)),
            part("Tail", "Flag", "Sphere", "fur_light", (0, 0.92, 0.48), (0.1, 0.14, 0.08))]
    joints = [("Neck", ("Pivot", (0, 0.95, -0.4))), ("Head", ("Neck", (0, 1.25, -0.55))),
              ("Tail", ("Pivot", (0, 0.92, 0.44)))]
    body = quadruped(0.62, 0.72, 0.26, "fur_tan", ("fur_tan", 0.42, 0.08), (0, 1.25, -0.55), joints, head)
    return body


def wolf_body():
    head = [part("Head", "Skull", "Sphere", "fur_grey", (0, 0.7, -0.52), (0.28, 0.26, 0.3)),
            part("Head", "Muzzle", "Box", "fur_grey", (0, 0.64, -0.7), (0.13, 0.11, 0.22)),
            part("Head", "Nose", "Sphere", "eye", (0, 0.67, -0.81), (0.06, 0.05, 0.05)),
            part("Head", "EyeL", "Sphere", "eye_amber", (-0.08, 0.75, -0.63), (0.04, 0.04, 0.04)),
            part("Head", "EyeR", "Sphere", "eye_amber", (0.08, 0.75, -0.63), (0.04, 0.04, 0.04)),
            part("Head", "EarL", "Cone", "fur_grey", (-0.08, 0.88, -0.48), (0.08, 0.14, 0.05)),
            part("Head", "EarR", "Cone", "fur_grey", (0.08, 0.88, -0.48), (0.08, 0.14, 0.05)),
            part("Pivot", "Ruff", "Sphere", "fur_light", (0, 0.6, -0.3), (0.3, 0.3, 0.3)),
            part("Tail", "Brush", "Capsule", "fur_grey", (0, 0.5, 0.52), (0.1, 0.22, 0.1), (-55, 0, 0))]
    joints = [("Tail", ("Pivot", (0, 0.58, 0.4)))]
    return quadruped(0.4, 0.66, 0.24, "fur_grey", ("fur_grey", 0.34, 0.08), (0, 0.62, -0.38), joints, head)


def tortoise_body():
    joints = {"Head": ("Pivot", (0, 0.14, -0.24)),
              "LegFL": ("Pivot", (-0.16, 0.1, -0.14)), "LegFR": ("Pivot", (0.16, 0.1, -0.14)),
              "LegBL": ("Pivot", (-0.16, 0.1, 0.14)), "LegBR": ("Pivot", (0.16, 0.1, 0.14))}
    parts = [part("Pivot", "Shell", "Sphere", "tortoise_shell", (0, 0.16, 0), (0.5, 0.3, 0.6)),
             part("Pivot", "Rim", "Cylinder", "shell_dark", (0, 0.1, 0), (0.52, 0.03, 0.6)),
             part("Pivot", "Plate", "Sphere", "shell_dark", (0, 0.28, 0), (0.26, 0.08, 0.32)),
             part("Head", "Neck", "Capsule", "scales", (0, 0.14, -0.3), (0.09, 0.1, 0.09), (80, 0, 0)),
             part("Head", "Face", "Sphere", "scales", (0, 0.16, -0.4), (0.12, 0.1, 0.14)),
             part("Head", "EyeL", "Sphere", "eye", (-0.05, 0.19, -0.45), (0.025, 0.025, 0.025)),
             part("Head", "EyeR", "Sphere", "eye", (0.05, 0.19, -0.45), (0.025, 0.025, 0.025))]
    for name, x, z in (("LegFL", -0.17, -0.16), ("LegFR", 0.17, -0.16), ("LegBL", -0.17, 0.16), ("LegBR", 0.17, 0.16)):
        parts.append(part(name, name + "Mesh", "Sphere", "scales", (x, 0.05, z), (0.1, 0.1, 0.12)))
    return Body(joints, parts)


# ---- Clips: each a function of time giving joint rotations (Euler degrees, "Pivot@" its
# position); joints left out rest. ----

def legs(swing, t, period, lift=0.0):
    s = math.sin(TAU * t / period)
    return {"LegFL": (swing * s, 0, 0), "LegBR": (swing * s, 0, 0),
            "LegFR": (-swing * s, 0, 0), "LegBL": (-swing * s, 0, 0),
            "Pivot@": (0, lift * abs(s), 0)}


class Gait:
    """How one animal moves: its clip formulas and their lengths."""

    def __init__(self, walk, run, walk_period, run_period, attack_length, head_down=0.0, hop=False,
                 width=0.2, attack_lunge=0.15):
        self.walk, self.run = walk, run
        self.walk_period, self.run_period = walk_period, run_period
        self.attack_length = attack_length
        self.head_down = head_down  # the head's pitch while running (a boar's charge)
        self.hop = hop
        self.width = width  # half the body's width: how high it lies on its side
        self.attack_lunge = attack_lunge

    def idle(self, t):
        b = math.sin(TAU * t / 2.0)
        return {"Pivot@": (0, 0.004 * (1 + b), 0), "Head": (4 * math.sin(TAU * t / 4.0) - 2, 6 * math.sin(TAU * t / 8.0), 0),
                "Tail": (0, 8 * math.sin(TAU * t / 1.0), 0)}

    def moving(self, t, period, swing, height, head):
        if self.hop:
            # Both hind feet push off together; the body arcs forward and lands nose first.
            p = (t / period) % 1.0
            air = max(0.0, math.sin(math.pi * min(1.0, p / 0.6)))
            kick = math.sin(TAU * p)
            return {"Pivot@": (0, height * air, 0), "Pivot": (-12 * kick * air, 0, 0),
                    "LegBL": (-50 * air, 0, 0), "LegBR": (-50 * air, 0, 0),
                    "LegFL": (30 * air, 0, 0), "LegFR": (30 * air, 0, 0), "Head": (6 * kick, 0, 0)}
        out = legs(swing, t, period, height)
        out["Head"] = (head + 3 * math.sin(TAU * t / period * 2), 0, 0)
        out["Tail"] = (0, 12 * math.sin(TAU * t / period), 0)
        return out

    def walk_pose(self, t):
        return self.moving(t, self.walk_period, self.walk[0], self.walk[1], 0.0)

    def run_pose(self, t):
        return self.moving(t, self.run_period, self.run[0], self.run[1], self.head_down)

    def attack(self, t):
        # Wound up by 0.4 s, strikes at 0.5 s (the animals' wind-up), back by the clip's end.
        end = self.attack_length
        lunge = keyed([(0, 0.0), (0.4, 0.08), (0.5, -self.attack_lunge), (end * 0.8, 0.0), (end, 0.0)], t)
        head = keyed([(0, 0.0), (0.4, 18.0), (0.5, -28.0), (end * 0.8, 0.0), (end, 0.0)], t)
        crouch = keyed([(0, 0.0), (0.4, -0.03), (0.5, 0.0), (end, 0.0)], t)
        return {"Pivot@": (0, crouch, lunge), "Head": (head, 0, 0),
                "LegFL": (keyed([(0, 0.0), (0.5, -20.0), (end, 0.0)], t), 0, 0),
                "LegFR": (keyed([(0, 0.0), (0.5, -20.0), (end, 0.0)], t), 0, 0)}

    def hit(self, t):
        flinch = keyed([(0, 0.0), (0.08, 1.0), (0.4, 0.0)], t)
        return {"Pivot": (10 * flinch, 0, 6 * flinch), "Pivot@": (0, 0, 0.06 * flinch), "Head": (18 * flinch, 0, 0)}

    def death(self, t):
        fall = keyed([(0, 0.0), (0.25, 0.2), (0.8, 1.0)], t)
        limp = keyed([(0, 0.0), (0.8, 1.0)], t)
        return {"Pivot": (0, 0, 90 * fall), "Pivot@": (0.0, self.width * fall, 0),
                "Head": (-25 * limp, 0, 0), "Tail": (0, 0, 0),
                "LegFL": (-20 * limp, 0, 0), "LegFR": (-25 * limp, 0, 0),
                "LegBL": (25 * limp, 0, 0), "LegBR": (20 * limp, 0, 0)}


def clip(body, formula, length, loop):
    steps = max(2, int(round(length * KEYS_PER_SECOND)))
    times = [length * i / steps for i in range(steps + 1)]
    frames = [formula(t) for t in times]
    tracks = [{"path": "Pivot", "property": "LocalPosition",
               "keys": [{"time": r4(t), "value": [r4(c) for c in f.get("Pivot@", (0, 0, 0))]}
                        for t, f in zip(times, frames)]}]
    for name in body.joints:
        tracks.append({"path": body.path(name), "property": "LocalRotation",
                       "keys": [{"time": r4(t), "value": [r4(c) for c in f.get(name, (0, 0, 0))]}
                                for t, f in zip(times, frames)]})
    return {"$type": "AnimationClip", "length": length, "loop": loop, "tracks": tracks}


def controller(folder):
    """Idle, Walk and Run by the "Move" and "Run" flags; Attack and Hit play once and return; Death
    ends it all."""
    params = [{"name": n, "type": "Bool"} for n in ("Move", "Run")]
    params += [{"name": n, "type": "Trigger"} for n in ("Attack", "Damaged", "Death")]
    states = [{"name": n, "clip": "Anim/Creatures/%s/%s" % (folder, n)} for n in ("Idle", "Walk", "Run", "Attack", "Hit")]
    states.append({"name": "Death", "clip": "Anim/Creatures/%s/Death" % folder, "terminal": True})

    def when(*conds):
        return [{"parameter": p, "mode": m} for p, m in conds]

    fade = 0.12
    transitions = [
        {"from": "Idle", "to": "Run", "conditions": when(("Run", "If")), "duration": fade},
        {"from": "Idle", "to": "Walk", "conditions": when(("Move", "If")), "duration": fade},
        {"from": "Walk", "to": "Run", "conditions": when(("Run", "If")), "duration": fade},
        {"from": "Walk", "to": "Idle", "conditions": when(("Move", "IfNot")), "duration": fade},
        {"from": "Run", "to": "Walk", "conditions": when(("Move", "If"), ("Run", "IfNot")), "duration": fade},
        {"from": "Run", "to": "Idle", "conditions": when(("Move", "IfNot")), "duration": fade},
        {"from": "Attack", "to": "Idle", "has_exit_time": True, "exit_time": 1, "duration": 0.1},
        {"from": "Hit", "to": "Idle", "has_exit_time": True, "exit_time": 1, "duration": 0.1},
    ]
    # A bite or a flinch starts at once (no fade), so it lines up with the hit it shows.
    any_state = [{"to": "Death", "conditions": when(("Death", "If"))},
                 {"to": "Attack", "conditions": when(("Attack", "If")), "can_transition_to_self": True},
                 {"to": "Hit", "conditions": when(("Damaged", "If")), "can_transition_to_self": True}]
    return {"$type": "AnimatorController", "parameters": params, "entry": "Idle", "states": states,
            "transitions": transitions, "any_state_transitions": any_state}


def destructible(hp, loots, hit_range, sound, armor=0, loots_random=None):
    d = {"$type": "Destructible", "hp": hp, "armor": armor, "loots": loots, "shake_on_hit": False,
         "attack_melee_only": False, "hit_range": hit_range, "hit_sound": sound, "death_sound": sound}
    if loots_random:
        d["loots_random"] = loots_random
    return d


def animal_template(name, body, collider, mass, use_range, destruct, settings):
    animal = {"$type": "Animal"}
    animal.update(settings)
    model = {"name": "Model",
             "components": [{"$type": "Animator", "controller": "Anim/Creatures/%s/Controller" % name}],
             "children": [body.obj("Pivot")]}
    return {"$type": "Template", "name": name,
            "components": [{"$type": "UniqueID"}, {"$type": "Selectable", "use_range": use_range}, destruct,
                           {"$type": "Rigidbody", "mass": mass, "lock_rotation_x": True, "lock_rotation_y": True,
                            "lock_rotation_z": True},
                           collider, animal, {"$type": "AnimalAnim"}],
            "children": [model]}


def animals():
    """name: (body, gait, template settings)."""
    capsule = {"$type": "CapsuleCollider", "direction": "Z", "friction": 0}
    return {
        # Timid and quick: hops away from the character.
        "Rabbit": (rabbit_body(), Gait((0, 0.07), (0, 0.14), 0.45, 0.3, 1.0, hop=True, width=0.17),
                   dict(collider={"$type": "SphereCollider", "center": [0, 0.25, 0], "radius": 0.25, "friction": 0},
                        mass=3, use_range=1.2,
                        destruct=destructible(12, ["Items/raw_meat"], 0.4, "Sounds/squeak"),
                        settings={"behavior": "Escape", "wander_speed": 1.2, "run_speed": 6, "wander_range": 6,
                                  "wander_interval": 6, "detect_range": 6, "detect_angle": 300,
                                  "detect_360_range": 2, "alerted_duration": 0.3, "detect_duration": 2})),
        # Sees the character from far off and bounds away.
        "Deer": (deer_body(), Gait((24, 0.02), (40, 0.1), 0.9, 0.45, 1.0, head_down=0.0, width=0.2),
                 dict(collider={"$type": "BoxCollider", "center": [0, 0.72, 0], "size": [0.42, 1.44, 1.0], "friction": 0},
                      mass=50, use_range=2,
                      destruct=destructible(30, ["Items/raw_meat", "Items/raw_meat", "Items/hide"], 0.6,
                                            "Sounds/bleat"),
                      settings={"behavior": "Escape", "wander_speed": 1.3, "run_speed": 7.5, "wander_range": 8,
                                "wander_interval": 9, "detect_range": 12, "detect_angle": 320,
                                "detect_360_range": 4, "alerted_duration": 0.4, "detect_duration": 3})),
        # Charges head down and bites when in reach.
        "Boar": (boar_body(), Gait((22, 0.015), (38, 0.05), 0.7, 0.34, 1.0, head_down=-16.0, width=0.34),
                 dict(collider=dict(capsule, center=[0, 0.37, 0], radius=0.36, height=1.3), mass=60, use_range=1.8,
                      destruct=destructible(45, ["Items/raw_meat", "Items/raw_meat", "Items/hide"], 0.7,
                                            "Sounds/grunt", armor=1),
                      settings={"behavior": "Aggressive", "wander_speed": 1.1, "run_speed": 4.2, "wander_range": 5,
                                "wander_interval": 8, "detect_range": 7, "detect_angle": 220,
                                "detect_360_range": 2, "alerted_duration": 0.8, "attack_range": 1.5,
                                "attack_cooldown": 2, "attack_windup": 0.5, "attack_duration": 1,
                                "attack_damage": 8, "attack_audio": "Sounds/grunt", "detect_duration": 3})),
        # Hunts the character down from a long way and keeps at it.
        "Wolf": (wolf_body(), Gait((26, 0.015), (42, 0.06), 0.6, 0.32, 1.0, head_down=-8.0, width=0.22,
                                   attack_lunge=0.3),
                 dict(collider={"$type": "BoxCollider", "center": [0, 0.45, 0], "size": [0.36, 0.9, 1.1], "friction": 0},
                      mass=35, use_range=1.8,
                      destruct=destructible(35, ["Items/raw_meat", "Items/hide"], 0.55, "Sounds/yelp"),
                      settings={"behavior": "Aggressive", "wander_speed": 1.4, "run_speed": 5.2, "wander_range": 7,
                                "wander_interval": 7, "detect_range": 10, "detect_angle": 260,
                                "detect_360_range": 3, "alerted_duration": 0.5, "attack_range": 1.4,
                                "attack_cooldown": 1.5, "attack_windup": 0.5, "attack_duration": 1,
                                "attack_damage": 6, "attack_audio": "Sounds/growl", "detect_duration": 6})),
        # Pays the character no attention at all.
        "Tortoise": (tortoise_body(), Gait((18, 0.0), (22, 0.0), 1.6, 1.2, 1.0, width=0.26),
                     dict(collider={"$type": "BoxCollider", "center": [0, 0.17, 0], "size": [0.52, 0.34, 0.64],
                                    "friction": 0},
                          mass=20, use_range=1.4,
                          destruct=destructible(25, ["Items/raw_meat"], 0.4, "Sounds/hiss", armor=3),
                          settings={"behavior": "None", "wander_speed": 0.3, "run_speed": 0.5, "wander_range": 3,
                                    "wander_interval": 15})),
    }


# ---- The crow ----

def crow_parts(prefix_joint):
    return [part(prefix_joint, "Body", "Sphere", "crow", (0, 0.2, 0.02), (0.2, 0.19, 0.34)),
            part("Head", "Skull", "Sphere", "crow", (0, 0.33, -0.14), (0.14, 0.14, 0.14)),
            part("Head", "Beak", "Cone", "beak", (0, 0.32, -0.24), (0.05, 0.1, 0.05), (-90, 0, 0)),
            part("Head", "EyeL", "Sphere", "eye_amber", (-0.055, 0.35, -0.19), (0.025, 0.025, 0.025)),
            part("Head", "EyeR", "Sphere", "eye_amber", (0.055, 0.35, -0.19), (0.025, 0.025, 0.025)),
            part(prefix_joint, "Tail", "Box", "crow", (0, 0.22, 0.22), (0.1, 0.02, 0.16), (-15, 0, 0))]


def crow_sit_body():
    joints = {"Head": ("Pivot", (0, 0.28, -0.1))}
    parts = crow_parts("Pivot") + [
        part("Pivot", "WingFoldL", "Sphere", "crow", (-0.09, 0.22, 0.04), (0.05, 0.14, 0.3)),
        part("Pivot", "WingFoldR", "Sphere", "crow", (0.09, 0.22, 0.04), (0.05, 0.14, 0.3)),
        part("Pivot", "LegL", "Cylinder", "beak", (-0.04, 0.05, 0), (0.02, 0.05, 0.02)),
        part("Pivot", "LegR", "Cylinder", "beak", (0.04, 0.05, 0), (0.02, 0.05, 0.02))]
    return Body(joints, parts)


def crow_fly_body():
    joints = {"Head": ("Pivot", (0, 0.28, -0.1)), "WingL": ("Pivot", (-0.08, 0.24, 0)),
              "WingR": ("Pivot", (0.08, 0.24, 0))}
    parts = crow_parts("Pivot") + [
        part("WingL", "FeathersL", "Box", "crow", (-0.29, 0.24, 0.02), (0.44, 0.02, 0.2)),
        part("WingR", "FeathersR", "Box", "crow", (0.29, 0.24, 0.02), (0.44, 0.02, 0.2))]
    return Body(joints, parts)


def crow_peck(t):
    # Looks about, then pecks at the ground twice in its 3 s.
    peck = keyed([(0, 0.0), (1.6, 0.0), (1.75, -55.0), (1.9, 0.0), (2.05, -55.0), (2.2, 0.0), (3.0, 0.0)], t)
    look = 25 * math.sin(TAU * t / 3.0)
    return {"Head": (peck, look if peck == 0.0 else 0.0, 0), "Pivot": (-peck * 0.2, 0, 0)}


def crow_death(t):
    fall = keyed([(0, 0.0), (0.6, 1.0)], t)
    return {"Pivot": (0, 0, 90 * fall), "Pivot@": (0, 0.1 * fall, 0), "Head": (-30 * fall, 0, 0)}


def crow_flap(t):
    s = math.sin(TAU * t / 0.3)
    return {"WingL": (0, 0, -40 * s), "WingR": (0, 0, 40 * s), "Pivot@": (0, -0.02 * s, 0)}


def crow_template():
    sit, fly = crow_sit_body(), crow_fly_body()
    sit_model = {"name": "Sit", "components": [{"$type": "Animator", "controller": "Anim/Creatures/Crow/SitController"}],
                 "children": [sit.obj("Pivot")]}
    fly_model = {"name": "Fly", "active": False,
                 "components": [{"$type": "Animator", "controller": "Anim/Creatures/Crow/FlyController"}],
                 "children": [fly.obj("Pivot")]}
    return {"$type": "Template", "name": "Crow",
            "components": [{"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 1.2},
                           destructible(6, ["Items/feather"], 0.3, "Sounds/caw",
                                        loots_random=[{"item": "Items/raw_meat", "probability": 0.3}]),
                           {"$type": "SphereCollider", "center": [0, 0.2, 0], "radius": 0.22, "is_trigger": True},
                           {"$type": "Bird", "sit_model": "Sit", "fly_model": "Fly", "fly_speed": 8,
                            "wander_radius": 8, "fly_duration": 15, "sit_duration": 35, "detect_range": 6,
                            "detect_angle": 360, "detect_360_range": 2, "alerted_duration": 0.3,
                            "ground_layer": 512}],
            "children": [sit_model, fly_model]}, sit, fly


def crow_controllers():
    sit = {"$type": "AnimatorController", "parameters": [{"name": "Death", "type": "Trigger"}], "entry": "Idle",
           "states": [{"name": "Idle", "clip": "Anim/Creatures/Crow/Peck"},
                      {"name": "Death", "clip": "Anim/Creatures/Crow/Death", "terminal": True}],
           "any_state_transitions": [{"to": "Death", "conditions": [{"parameter": "Death", "mode": "If"}]}]}
    fly = {"$type": "AnimatorController", "entry": "Flap",
           "states": [{"name": "Flap", "clip": "Anim/Creatures/Crow/Flap"}]}
    return sit, fly


# ---- The feeder: a trough of grain on two trestles ----

def feeder_template():
    parts = [mesh("TrestleL", "Box", "plank", (-0.5, 0.2, 0), (0.06, 0.4, 0.5)),
             mesh("TrestleR", "Box", "plank", (0.5, 0.2, 0), (0.06, 0.4, 0.5)),
             mesh("Trough", "Box", "plank", (0, 0.44, 0), (1.2, 0.1, 0.46)),
             mesh("SideF", "Box", "plank", (0, 0.52, -0.21), (1.2, 0.14, 0.04)),
             mesh("SideB", "Box", "plank", (0, 0.52, 0.21), (1.2, 0.14, 0.04)),
             mesh("Grain", "Box", "grain", (0, 0.53, 0), (1.1, 0.06, 0.38)),
             mesh("Heap", "Sphere", "grain", (0.15, 0.57, 0), (0.5, 0.12, 0.3)),
             mesh("Carrot", "Cone", "carrot", (-0.3, 0.6, 0), (0.06, 0.2, 0.06), (0, 0, 80))]
    return {"$type": "Template", "name": "Feeder",
            "components": [{"$type": "UniqueID"}, {"$type": "Selectable", "use_range": 1.6},
                           {"$type": "BoxCollider", "center": [0, 0.3, 0], "size": [1.2, 0.6, 0.5]},
                           {"$type": "Lure", "range": 15}],
            "children": parts}


MATERIALS = {"fur_tan": "#b5834f", "fur_grey": "#7c7f86", "antler": "#d9c7a0", "eye_amber": "#d8a020",
             "tortoise_shell": "#6b7a3a", "shell_dark": "#4a4f28", "scales": "#8c9460", "grain": "#e0c070"}


# ---- Sounds ----

def sounds(root):
    snd.rng.seed(31)
    path = os.path.join(root, "Sounds")
    # A rabbit's squeal: a high, quick, falling chirp.
    snd.write(os.path.join(path, "squeak.wav"), snd.tone(1500, 0.18, decay=0.06, harmonics=(1, 0.3), glide=-2.0))
    # A deer's bleat: a wavering nasal call.
    bleat = [s * (1 + 0.4 * math.sin(TAU * 14 * i / snd.RATE))
             for i, s in enumerate(snd.tone(420, 0.45, attack=0.03, decay=0.2, harmonics=(1, 0.7, 0.5, 0.3)))]
    snd.write(os.path.join(path, "bleat.wav"), bleat)
    # A boar's grunt: low pulses over rough noise.
    grunt = snd.mix(*[snd.delay(snd.tone(95, 0.12, attack=0.01, decay=0.05, harmonics=(1, 0.8, 0.6, 0.4)), k * 0.11)
                      for k in range(3)], snd.noise(0.4, attack=0.01, decay=0.15, lowpass=0.2))
    snd.write(os.path.join(path, "grunt.wav"), grunt)
    # A wolf's growl and its yelp when hurt.
    growl = [s * (0.6 + 0.4 * math.sin(TAU * 23 * i / snd.RATE))
             for i, s in enumerate(snd.mix(snd.tone(110, 0.6, attack=0.05, decay=0.35, harmonics=(1, 0.7, 0.5, 0.4, 0.3)),
                                           snd.noise(0.6, attack=0.05, decay=0.3, lowpass=0.15)))]
    snd.write(os.path.join(path, "growl.wav"), growl)
    snd.write(os.path.join(path, "yelp.wav"), snd.tone(900, 0.25, attack=0.01, decay=0.09, harmonics=(1, 0.5, 0.2), glide=-1.5))
    # A tortoise's hiss: breathy noise.
    snd.write(os.path.join(path, "hiss.wav"), snd.noise(0.5, attack=0.04, decay=0.2, lowpass=0.9))
    # A crow's caw: a harsh, falling call, twice.
    caw = snd.tone(620, 0.22, attack=0.01, decay=0.1, harmonics=(1, 0.9, 0.8, 0.6, 0.5), glide=-0.8)
    snd.write(os.path.join(path, "caw.wav"), snd.mix(caw, snd.delay(caw, 0.28)))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    for name, (body, gait, t) in animals().items():
        write(root, "Templates/Creatures/%s.json" % name,
              animal_template(name, body, t["collider"], t["mass"], t["use_range"], t["destruct"], t["settings"]))
        folder = "Anim/Creatures/%s/" % name
        clips = {"Idle": (gait.idle, 4.0, True), "Walk": (gait.walk_pose, gait.walk_period * 2, True),
                 "Run": (gait.run_pose, gait.run_period * 2, True), "Attack": (gait.attack, gait.attack_length, False),
                 "Hit": (gait.hit, 0.4, False), "Death": (gait.death, 0.8, False)}
        for clip_name, (formula, length, loop) in clips.items():
            write(root, folder + clip_name + ".json", clip(body, formula, length, loop))
        write(root, folder + "Controller.json", controller(name))
    crow, sit, fly = crow_template()
    write(root, "Templates/Creatures/Crow.json", crow)
    write(root, "Anim/Creatures/Crow/Peck.json", clip(sit, crow_peck, 3.0, True))
    write(root, "Anim/Creatures/Crow/Death.json", clip(sit, crow_death, 0.6, False))
    write(root, "Anim/Creatures/Crow/Flap.json", clip(fly, crow_flap, 0.3, True))
    sit_ctrl, fly_ctrl = crow_controllers()
    write(root, "Anim/Creatures/Crow/SitController.json", sit_ctrl)
    write(root, "Anim/Creatures/Crow/FlyController.json", fly_ctrl)
    write(root, "Templates/Creatures/Feeder.json", feeder_template())
    for name, colour in MATERIALS.items():
        write(root, "Materials/%s.json" % name, {"$type": "Material", "color": colour})
    sounds(root)


if __name__ == "__main__":
    random.seed(0)
    main()
