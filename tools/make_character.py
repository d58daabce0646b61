#!/usr/bin/env python3
"""Writes the player character's body and its animations, made from primitives and formulas:
  Templates/Character/Body.json   a little figure (pelvis, spine, chest, head with eyes and hair,
                                  arms with hands, legs with feet) with attachment points for both
                                  hands, the head, the body, both feet and the back, and its Animator
  Anim/Character/*.json           the clips (Idle, Move, Attack, Shoot, Take, Build, Dig, Water,
                                  Damaged, Death, Sleep, Fish) and the controller that plays them
  Templates/Equipped/*.json       the models of equipped items, each with its EquipItem
Every clip keys every joint, so no pose is left behind by the state before. The Attack swing
strikes at 0.7 s, the default wind-up, and ends at 1.4 s with the default wind-out.
Usage: tools/make_character.py [content dir]"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from anim_clips import ease, keyed, r4, write  # noqa: E402

# Joints: name -> (parent, rest local position). Rotations rest at zero.
JOINTS = {
    "Pelvis": (None, (0.0, 0.86, 0.0)),
    "Spine": ("Pelvis", (0.0, 0.1, 0.0)),
    "Chest": ("Spine", (0.0, 0.26, 0.0)),
    "Head": ("Chest", (0.0, 0.4, 0.0)),
    # The character faces -z, so its right is +x. The right side first: an item for either hand
    # (side Default) goes to the right one.
    "ArmR": ("Chest", (0.29, 0.14, 0.0)),
    "ForearmR": ("ArmR", (0.0, -0.28, 0.0)),
    "HandR": ("ForearmR", (0.0, -0.26, 0.0)),
    "ArmL": ("Chest", (-0.29, 0.14, 0.0)),
    "ForearmL": ("ArmL", (0.0, -0.28, 0.0)),
    "HandL": ("ForearmL", (0.0, -0.26, 0.0)),
    "LegR": ("Pelvis", (0.13, -0.06, 0.0)),
    "ShinR": ("LegR", (0.0, -0.38, 0.0)),
    "FootR": ("ShinR", (0.0, -0.36, 0.0)),
    "LegL": ("Pelvis", (-0.13, -0.06, 0.0)),
    "ShinL": ("LegL", (0.0, -0.38, 0.0)),
    "FootL": ("ShinL", (0.0, -0.36, 0.0)),
}


def path(name):
    parent = JOINTS[name][0]
    return name if parent is None else path(parent) + "/" + name


def mesh(name, primitive, material, position=(0, 0, 0), scale=(1, 1, 1), rotation=(0, 0, 0)):
    return {"name": name, "position": list(position), "rotation": list(rotation), "scale": list(scale),
            "components": [{"$type": "MeshFilter", "primitive": primitive},
                           {"$type": "MeshRenderer", "materials": ["Materials/" + material]}]}


def attach(name, slot, side, position=(0, 0, 0), rotation=(0, 0, 0)):
    return {"name": name, "position": list(position), "rotation": list(rotation),
            "components": [{"$type": "EquipAttach", "slot": slot, "side": side}]}


# What each joint carries: its meshes and attachment points (front is -z).
DRESS = {
    "Pelvis": [mesh("Hips", "Sphere", "trousers", (0, 0.02, 0), (0.44, 0.3, 0.32))],
    "Spine": [mesh("Belly", "Sphere", "shirt", (0, 0.1, 0), (0.46, 0.36, 0.34))],
    "Chest": [mesh("Torso", "Sphere", "shirt", (0, 0.04, 0), (0.56, 0.44, 0.38)),
              attach("AttachBody", "Body", "Default", (0, 0.0, 0)),
              # Carried across the back, pointing down and a little to the side.
              attach("AttachBack", "Slot5", "Default", (0, 0.05, 0.22), (180, 0, -20))],
    "Head": [mesh("Face", "Sphere", "skin", (0, 0.16, 0), (0.46, 0.44, 0.42)),
             mesh("Hair", "Sphere", "hair", (0, 0.24, 0.04), (0.48, 0.34, 0.44)),
             mesh("EyeL", "Sphere", "eye", (-0.09, 0.18, -0.2), (0.07, 0.09, 0.04)),
             mesh("EyeR", "Sphere", "eye", (0.09, 0.18, -0.2), (0.07, 0.09, 0.04)),
             mesh("Nose", "Sphere", "skin", (0, 0.12, -0.22), (0.07, 0.06, 0.06)),
             attach("AttachHead", "Head", "Default", (0, 0.34, 0))],
    "ArmL": [mesh("UpperArmL", "Capsule", "shirt", (0, -0.13, 0), (0.13, 0.17, 0.13))],
    "ForearmL": [mesh("LowerArmL", "Capsule", "skin", (0, -0.12, 0), (0.11, 0.15, 0.11))],
    # Hand items hang from the fist pointing forward (their +y along the character's front).
    "HandL": [mesh("FistL", "Sphere", "skin", (0, -0.04, 0), (0.12, 0.13, 0.12)),
              attach("AttachHandL", "Hand", "Left", (0, -0.06, 0), (-90, 0, 0))],
    "ArmR": [mesh("UpperArmR", "Capsule", "shirt", (0, -0.13, 0), (0.13, 0.17, 0.13))],
    "ForearmR": [mesh("LowerArmR", "Capsule", "skin", (0, -0.12, 0), (0.11, 0.15, 0.11))],
    "HandR": [mesh("FistR", "Sphere", "skin", (0, -0.04, 0), (0.12, 0.13, 0.12)),
              attach("AttachHandR", "Hand", "Right", (0, -0.06, 0), (-90, 0, 0))],
    "LegL": [mesh("ThighL", "Capsule", "trousers", (0, -0.18, 0), (0.17, 0.22, 0.17))],
    "ShinL": [mesh("CalfL", "Capsule", "trousers", (0, -0.17, 0), (0.14, 0.2, 0.14))],
    "FootL": [mesh("ShoeL", "Sphere", "bark", (0, -0.04, -0.05), (0.14, 0.09, 0.24)),
              attach("AttachFootL", "Feet", "Left", (0, -0.04, -0.04))],
    "LegR": [mesh("ThighR", "Capsule", "trousers", (0, -0.18, 0), (0.17, 0.22, 0.17))],
    "ShinR": [mesh("CalfR", "Capsule", "trousers", (0, -0.17, 0), (0.14, 0.2, 0.14))],
    "FootR": [mesh("ShoeR", "Sphere", "bark", (0, -0.04, -0.05), (0.14, 0.09, 0.24)),
              attach("AttachFootR", "Feet", "Right", (0, -0.04, -0.04))],
}


def joint_object(name):
    children = [joint_object(c) for c, (p, _) in JOINTS.items() if p == name]
    return {"name": name, "position": list(JOINTS[name][1]), "children": DRESS.get(name, []) + children}


def body_template():
    return {"$type": "Template", "name": "Body",
            "components": [{"$type": "Animator", "controller": "Anim/Character/Controller"},
                           {"$type": "PlayAudioAnim", "channel": "footstep", "volume": 0.35}],
            "children": [joint_object("Pelvis")]}


# ---- Clips: each a function of time giving joint rotations (Euler degrees) and the pelvis's
# position; joints left out rest at zero.

REST_Y = JOINTS["Pelvis"][1][1]
TAU = 2 * math.pi


def idle(t):
    b = math.sin(TAU * t / 2.0)
    return {"Pelvis@": (0, REST_Y + 0.008 * b, 0), "Spine": (1.5 * b, 0, 0), "Head": (-1.5 * b, -3 * math.sin(TAU * t / 4), 0),
            "ArmL": (2 * b, 0, -6), "ArmR": (2 * b, 0, 6), "ForearmL": (-8, 0, 0), "ForearmR": (-8, 0, 0)}


def move(t):
    s = math.sin(TAU * t / 0.6)
    return {"Pelvis@": (0, REST_Y + 0.035 * abs(s), 0), "Spine": (6, 0, 0), "Chest": (0, -8 * s, 0),
            "Head": (-4, 6 * s, 0),
            "LegL": (32 * s, 0, 0), "LegR": (-32 * s, 0, 0),
            "ShinL": (-max(0.0, -s) * 45 - 8, 0, 0), "ShinR": (-max(0.0, s) * 45 - 8, 0, 0),
            "ArmL": (-28 * s, 0, -8), "ArmR": (28 * s, 0, 8), "ForearmL": (-25, 0, 0), "ForearmR": (-25, 0, 0)}


def attack(t):
    # Raised behind the head by 0.55 s, down through the strike at 0.7 s, back to rest by 1.4 s.
    arm = keyed([(0, 0.0), (0.55, -165.0), (0.7, 35.0), (0.9, 20.0), (1.4, 0.0)], t)
    fore = keyed([(0, 0.0), (0.55, -35.0), (0.7, 0.0), (1.4, 0.0)], t)
    twist = keyed([(0, 0.0), (0.55, -20.0), (0.7, 18.0), (1.4, 0.0)], t)
    lean = keyed([(0, 0.0), (0.55, -8.0), (0.7, 14.0), (1.4, 0.0)], t)
    return {"Spine": (lean, 0, 0), "Chest": (0, twist, 0), "ArmR": (arm, 0, 10), "ForearmR": (fore, 0, 0),
            "ArmL": (keyed([(0, 0.0), (0.55, 25.0), (0.7, -20.0), (1.4, 0.0)], t), 0, -10),
            "LegL": (keyed([(0, 0.0), (0.6, 18.0), (1.4, 0.0)], t), 0, 0),
            "LegR": (keyed([(0, 0.0), (0.6, -12.0), (1.4, 0.0)], t), 0, 0)}


def shoot(t):
    aim = keyed([(0, 0.0), (0.35, 85.0), (1.1, 85.0), (1.4, 0.0)], t)
    pull = keyed([(0, 0.0), (0.35, 70.0), (0.68, 60.0), (0.72, 85.0), (1.1, 85.0), (1.4, 0.0)], t)
    fore = keyed([(0, 0.0), (0.35, -70.0), (0.68, -110.0), (0.72, -10.0), (1.4, 0.0)], t)
    return {"Chest": (0, keyed([(0, 0.0), (0.35, 25.0), (1.1, 25.0), (1.4, 0.0)], t), 0),
            "ArmL": (aim, 0, 0), "ArmR": (pull, 0, 0), "ForearmR": (fore, 0, 0), "Head": (0, -20 * ease(t / 0.35) * (1 - ease((t - 1.1) / 0.3)), 0)}


def take(t):
    bend = keyed([(0, 0.0), (0.25, 38.0), (0.5, 0.0)], t)
    return {"Spine": (bend * 0.6, 0, 0), "Chest": (bend * 0.5, 0, 0), "Head": (-bend * 0.3, 0, 0),
            "ArmR": (bend * 1.3, 0, 5), "ArmL": (bend * 0.6, 0, -5),
            "LegL": (bend * 0.5, 0, 0), "LegR": (bend * 0.5, 0, 0), "ShinL": (-bend * 0.8, 0, 0), "ShinR": (-bend * 0.8, 0, 0),
            "Pelvis@": (0, REST_Y - 0.1 * bend / 38.0, 0)}


def build(t):
    hammer = keyed([(0, 0.0), (0.2, -70.0), (0.35, 30.0), (0.55, -70.0), (0.7, 30.0), (1.0, 0.0)], t)
    return {"Spine": (12 * math.sin(math.pi * min(t, 1.0)), 0, 0), "ArmR": (hammer + 30, 0, 8), "ForearmR": (-40, 0, 0),
            "ArmL": (35, 0, -12), "ForearmL": (-30, 0, 0)}


def dig(t):
    push = keyed([(0, 0.0), (0.3, 20.0), (0.55, 70.0), (0.8, 30.0), (1.0, 0.0)], t)
    return {"Spine": (push * 0.4, 0, 0), "ArmR": (push + 10, 0, 6), "ArmL": (push + 10, 0, -6),
            "ForearmR": (-20, 0, 0), "ForearmL": (-20, 0, 0), "LegL": (push * 0.3, 0, 0), "ShinL": (-push * 0.4, 0, 0)}


def water(t):
    pour = keyed([(0, 0.0), (0.3, 60.0), (0.8, 60.0), (1.0, 0.0)], t)
    return {"ArmR": (pour, 0, 10), "ForearmR": (-pour * 0.3, 0, 0), "HandR": (0, 0, pour * 0.8), "Spine": (pour * 0.15, 0, 0)}


def damaged(t):
    hit = keyed([(0, 0.0), (0.1, 1.0), (0.4, 0.0)], t)
    return {"Spine": (-14 * hit, 0, 0), "Chest": (-8 * hit, 0, 0), "Head": (-16 * hit, 0, 0),
            "ArmL": (-20 * hit, 0, -25 * hit), "ArmR": (-20 * hit, 0, 25 * hit)}


def death(t):
    fall = keyed([(0, 0.0), (0.3, 0.25), (1.2, 1.0)], t)
    return {"Pelvis@": (0, REST_Y - (REST_Y - 0.2) * fall, 0.1 * fall), "Pelvis": (-88 * fall, 0, 0),
            "Head": (-10 * fall, -15 * fall, 0), "ArmL": (-40 * fall, 0, -60 * fall), "ArmR": (-40 * fall, 0, 60 * fall),
            "LegL": (10 * fall, 0, -8 * fall), "LegR": (5 * fall, 0, 8 * fall)}


def sleep(t):
    b = math.sin(TAU * t / 3.0)
    return {"Pelvis@": (0, 0.22, 0), "Pelvis": (-90, 0, 0), "Chest": (1.5 * b, 0, 0), "Head": (-10, 0, -15),
            "ArmL": (-10, 0, -25), "ArmR": (-10, 0, 25), "ForearmL": (-60, 0, 0), "ForearmR": (-60, 0, 0),
            "LegL": (20, 0, 0), "ShinL": (-30, 0, 0), "LegR": (15, 0, 0), "ShinR": (-25, 0, 0)}


def fish(t):
    b = math.sin(TAU * t / 2.0)
    return {"ArmR": (55 + 4 * b, 0, 4), "ForearmR": (-15, 0, 0), "ArmL": (50 + 3 * b, 0, -8), "ForearmL": (-40, 0, 0),
            "Spine": (4, 0, 0), "Head": (8, 0, 0)}


# name: (formula, length, loop, events)
CLIPS = {
    "Idle": (idle, 4.0, True, []),
    # Each foot down plays a step on the body's own audio channel (PlayAudioAnim).
    "Move": (move, 0.6, True, [(0.15, "PlaySound", "Sounds/footstep"), (0.45, "PlaySound", "Sounds/footstep")]),
    "Attack": (attack, 1.4, False, []),
    "Shoot": (shoot, 1.4, False, []),
    "Take": (take, 0.5, False, []),
    "Build": (build, 1.0, False, []),
    "Dig": (dig, 1.0, False, []),
    "Water": (water, 1.0, False, []),
    "Damaged": (damaged, 0.4, False, []),
    "Death": (death, 1.2, False, []),
    "Sleep": (sleep, 3.0, True, []),
    "Fish": (fish, 2.0, True, []),
}
KEYS_PER_SECOND = 20


def clip(formula, length, loop, events):
    steps = max(2, int(round(length * KEYS_PER_SECOND)))
    times = [length * i / steps for i in range(steps + 1)]
    frames = [formula(t) for t in times]
    tracks = [{"path": "Pelvis", "property": "LocalPosition",
               "keys": [{"time": r4(t), "value": [r4(c) for c in f.get("Pelvis@", JOINTS["Pelvis"][1])]}
                        for t, f in zip(times, frames)]}]
    for name in JOINTS:
        tracks.append({"path": path(name), "property": "LocalRotation",
                       "keys": [{"time": r4(t), "value": [r4(c) for c in f.get(name, (0, 0, 0))]}
                                for t, f in zip(times, frames)]})
    out = {"$type": "AnimationClip", "length": length, "loop": loop, "tracks": tracks}
    if events:
        out["events"] = [{"time": t, "method": m, "sound": snd} for t, m, snd in events]
    return out


ONE_SHOTS = ["Attack", "Shoot", "Take", "Build", "Dig", "Water", "Damaged"]


def controller():
    params = [{"name": n, "type": "Bool"} for n in ("Move", "Sleep", "Fish")]
    params += [{"name": n, "type": "Trigger"} for n in ONE_SHOTS + ["Death"]]
    states = [{"name": n, "clip": "Anim/Character/" + n} for n in ["Idle", "Move", "Sleep", "Fish"] + ONE_SHOTS]
    states.append({"name": "Death", "clip": "Anim/Character/Death", "terminal": True})

    def when(p, mode="If"):
        return [{"parameter": p, "mode": mode}]

    transitions = []
    for flag in ("Move", "Sleep", "Fish"):
        transitions.append({"from": "Idle", "to": flag, "conditions": when(flag), "duration": 0.15})
        transitions.append({"from": flag, "to": "Idle", "conditions": when(flag, "IfNot"), "duration": 0.15})
    for shot in ONE_SHOTS:
        transitions.append({"from": shot, "to": "Idle", "has_exit_time": True, "exit_time": 1, "duration": 0.1})
    any_state = [{"to": "Death", "conditions": when("Death")}]
    # A one-shot starts at once (no fade), so its timing matches the action it shows.
    any_state += [{"to": s, "conditions": when(s), "can_transition_to_self": True} for s in ONE_SHOTS]
    return {"$type": "AnimatorController", "parameters": params, "entry": "Idle", "states": states,
            "transitions": transitions, "any_state_transitions": any_state}


def part(name, primitive, material, position, scale, rotation=(0, 0, 0)):
    return mesh(name, primitive, material, position, scale, rotation)


def equipped(name, item, children, **settings):
    comp = {"$type": "EquipItem", "data": "Items/" + item}
    comp.update(settings)
    return {"$type": "Template", "name": name, "components": [comp], "children": children}


def with_anim_fx(doc, anim, fx, position, emitter):
    """Adds a particle emitter child that the equipped item runs while the character plays `anim`."""
    doc["components"].append({"$type": "ItemAnimFX", "anim": anim, "fx": fx})
    doc["children"].append({"name": fx, "position": list(position),
                            "components": [dict({"$type": "ParticleEmitter"}, **emitter)]})
    return doc


# Hand items: the grip at the origin, the tool along +y.
EQUIPPED = {
    "Axe": equipped("Axe", "axe", [part("Handle", "Cylinder", "plank", (0, 0.2, 0), (0.05, 0.3, 0.05)),
                                   part("Blade", "Box", "rock_dark", (0, 0.44, -0.08), (0.03, 0.14, 0.18))]),
    # Earth thrown while digging.
    "Shovel": with_anim_fx(
        equipped("Shovel", "shovel", [part("Handle", "Cylinder", "plank", (0, 0.25, 0), (0.045, 0.4, 0.045)),
                                      part("Blade", "Box", "rock_dark", (0, 0.72, 0), (0.16, 0.2, 0.03))]),
        "Dig", "Earth", (0, -0.1, 0),
        dict(rate=30, lifetime=0.8, lifetime_random=0.4, speed=2.2, speed_random=0.5, spread=45,
             acceleration=[0, -8, 0], drag=0.5, size_start=0.1, size_end=0.06,
              color_start=[0.42, 0.3, 0.18, 1], color_end=[0.4, 0.3, 0.2, 0], max_particles=60)),
    "FishingRod": equipped("FishingRod", "fishing_rod",
                           [part("Rod", "Cylinder", "plank", (0, 0.55, 0), (0.03, 0.7, 0.03)),
                            part("Line", "Cylinder", "canvas", (0, 1.15, -0.1), (0.006, 0.2, 0.006), (30, 0, 0))]),
    # Water poured from the spout while watering.
    "WateringCan": with_anim_fx(
        equipped("WateringCan", "watering_can",
                 [part("Can", "Cylinder", "rock", (0, 0.02, -0.12), (0.18, 0.12, 0.18), (90, 0, 0)),
                  part("Spout", "Cylinder", "rock", (0, 0.1, -0.3), (0.04, 0.14, 0.04), (40, 0, 0))]),
        "Water", "Pour", (0, 0.05, -0.3),
        dict(rate=45, lifetime=0.7, lifetime_random=0.3, speed=1.6, speed_random=0.3, direction=[0, -0.3, -1], spread=12,
             acceleration=[0, -9, 0], size_start=0.07, size_end=0.04, color_start=[0.55, 0.75, 1, 0.9], color_end=[0.6, 0.8, 1, 0], max_particles=80)),
    "Spear": equipped("Spear", "spear", [part("Shaft", "Cylinder", "plank", (0, 0.35, 0), (0.04, 0.75, 0.04)),
                                         part("Tip", "Cone", "rock_dark", (0, 1.15, 0), (0.07, 0.12, 0.07))],
                      attack_windup=0.6, attack_windout=0.6),
    "Club": equipped("Club", "club", [part("Shaft", "Cylinder", "bark", (0, 0.22, 0), (0.06, 0.3, 0.06)),
                                      part("Knob", "Sphere", "bark", (0, 0.5, 0), (0.14, 0.18, 0.14))],
                     attack_windup=0.8, attack_windout=0.8),
    "StoneKnife": equipped("StoneKnife", "stone_knife",
                           [part("Grip", "Cylinder", "plank", (0, 0.06, 0), (0.035, 0.08, 0.035)),
                            part("Blade", "Box", "rock", (0, 0.2, 0), (0.02, 0.16, 0.05))],
                           attack_windup=0.5, attack_windout=0.5),
    "Bow": equipped("Bow", "bow", [part("Limb", "Cylinder", "bark", (0, 0.1, 0), (0.03, 0.45, 0.03), (0, 0, 0)),
                                   part("String", "Cylinder", "canvas", (0, 0.1, 0.08), (0.005, 0.44, 0.005))],
                    attack_ranged_anim="Shoot"),
    "BarkHat": equipped("BarkHat", "bark_hat", [part("Brim", "Cylinder", "bark", (0, 0.0, 0), (0.6, 0.02, 0.6)),
                                                part("Crown", "Sphere", "bark", (0, 0.04, 0), (0.36, 0.2, 0.36))]),
    "BarkVest": equipped("BarkVest", "bark_vest", [part("Vest", "Sphere", "bark", (0, 0.02, 0), (0.6, 0.46, 0.42))]),
    # A pair: each half goes to its own foot.
    "Sandals": equipped("Sandals", "sandals",
                        [part("SandalL", "Box", "bark", (0, -0.04, -0.02), (0.16, 0.03, 0.27)),
                         part("SandalR", "Box", "bark", (0, -0.04, -0.02), (0.16, 0.03, 0.27))],
                        child_left="SandalL", child_right="SandalR"),
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    write(root, "Templates/Character/Body.json", body_template())
    for name, (formula, length, loop, events) in CLIPS.items():
        write(root, "Anim/Character/%s.json" % name, clip(formula, length, loop, events))
    write(root, "Anim/Character/Controller.json", controller())
    # Only the models of items the pack has.
    for name, doc in EQUIPPED.items():
        item = doc["components"][0]["data"]
        if os.path.exists(os.path.join(root, item + ".json")):
            write(root, "Templates/Equipped/%s.json" % name, doc)
    write(root, "Materials/eye.json", {"$type": "Material", "color": "#2b1d16"})
    write(root, "Materials/hair.json", {"$type": "Material", "color": "#6b4026"})


if __name__ == "__main__":
    main()
