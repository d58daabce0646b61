#!/usr/bin/env python3
"""Writes a small skinned, animated glTF 2.0 model (buffer embedded as a data URI): a square bar
two units tall on two joints, "Root" at its foot and "Tip" one unit up, with one animation "Bend"
that slides the root two units along x and turns the tip 90 degrees about z over one second.
The lower half follows the root, the middle ring both joints equally, the upper half the tip.
Usage: tools/make_skinned_model.py [output.gltf]   (default tests/engine/data/skinned_bar.gltf)"""
import base64
import json
import math
import os
import struct
import sys

HALF = 0.1
RINGS = [0.0, 0.5, 1.0, 1.5, 2.0]


def weights_for(y):
    if y < 0.75:
        return (1.0, 0.0)
    if y < 1.25:
        return (0.5, 0.5)
    return (0.0, 1.0)


def build():
    pos, nrm, joints, weights, idx = [], [], [], [], []
    corners = [(HALF, HALF), (-HALF, HALF), (-HALF, -HALF), (HALF, -HALF)]
    for y in RINGS:
        w_root, w_tip = weights_for(y)
        for x, z in corners:
            pos.append((x, y, z))
            n = math.hypot(x, z)
            nrm.append((x / n, 0.0, z / n))
            joints.append((0, 1, 0, 0))
            weights.append((w_root, w_tip, 0.0, 0.0))
    for r in range(len(RINGS) - 1):
        for c in range(4):
            a, b = r * 4 + c, r * 4 + (c + 1) % 4
            idx += [a, b, b + 4, a, b + 4, a + 4]
    return pos, nrm, joints, weights, idx


def quat_z(degrees):
    h = math.radians(degrees) / 2
    return (0.0, 0.0, math.sin(h), math.cos(h))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "tests", "engine", "data", "skinned_bar.gltf")
    pos, nrm, joints, weights, idx = build()
    times = [0.0, 0.5, 1.0]
    root_t = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 0.0)]
    tip_r = [quat_z(0), quat_z(45), quat_z(90)]
    # Inverse bind matrices, column-major: the root at the origin, the tip one unit up.
    ibm = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
           1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1]

    blob = b""
    views, accessors = [], []

    def add(data, count, type_name, component, target=None, minmax=None):
        nonlocal blob
        while len(blob) % 4:
            blob += b"\0"
        view = {"buffer": 0, "byteOffset": len(blob), "byteLength": len(data)}
        if target:
            view["target"] = target
        blob += data
        views.append(view)
        acc = {"bufferView": len(views) - 1, "componentType": component, "count": count, "type": type_name}
        if minmax:
            acc["min"], acc["max"] = minmax
        accessors.append(acc)
        return len(accessors) - 1

    flat = lambda rows: [v for row in rows for v in row]
    FLOAT, USHORT, UINT = 5126, 5123, 5125
    xs, ys, zs = zip(*pos)
    a_pos = add(struct.pack("<%df" % (3 * len(pos)), *flat(pos)), len(pos), "VEC3", FLOAT, 34962,
                ([min(xs), min(ys), min(zs)], [max(xs), max(ys), max(zs)]))
    a_nrm = add(struct.pack("<%df" % (3 * len(nrm)), *flat(nrm)), len(nrm), "VEC3", FLOAT, 34962)
    a_jnt = add(struct.pack("<%dH" % (4 * len(joints)), *flat(joints)), len(joints), "VEC4", USHORT, 34962)
    a_wgt = add(struct.pack("<%df" % (4 * len(weights)), *flat(weights)), len(weights), "VEC4", FLOAT, 34962)
    a_idx = add(struct.pack("<%dI" % len(idx), *idx), len(idx), "SCALAR", UINT, 34963)
    a_ibm = add(struct.pack("<32f", *ibm), 2, "MAT4", FLOAT)
    a_time = add(struct.pack("<3f", *times), 3, "SCALAR", FLOAT, None, ([0.0], [1.0]))
    a_root = add(struct.pack("<9f", *flat(root_t)), 3, "VEC3", FLOAT)
    a_tip = add(struct.pack("<12f", *flat(tip_r)), 3, "VEC4", FLOAT)

    doc = {
        "asset": {"version": "2.0", "generator": "tools/make_skinned_model.py"},
        "scene": 0,
        "scenes": [{"nodes": [0, 2]}],
        "nodes": [
            {"name": "Root", "children": [1]},
            {"name": "Tip", "translation": [0, 1, 0]},
            {"name": "Bar", "mesh": 0, "skin": 0},
        ],
        "skins": [{"joints": [0, 1], "inverseBindMatrices": a_ibm, "skeleton": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": a_pos, "NORMAL": a_nrm, "JOINTS_0": a_jnt,
                                                   "WEIGHTS_0": a_wgt}, "indices": a_idx, "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [0.9, 0.6, 0.3, 1.0]}}],
        "animations": [{"name": "Bend",
                        "samplers": [{"input": a_time, "output": a_root, "interpolation": "LINEAR"},
                                     {"input": a_time, "output": a_tip, "interpolation": "LINEAR"}],
                        "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}},
                                     {"sampler": 1, "target": {"node": 1, "path": "rotation"}}]}],
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode()}],
        "bufferViews": views,
        "accessors": accessors,
    }
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
