#!/usr/bin/env python3
"""Writes the default pack's small glTF 2.0 models (buffers embedded as data URIs), built from
simple shapes: a fallen log with cut ends and a mushroom. Usage: tools/make_models.py [content dir]."""
import base64
import json
import math
import os
import struct
import sys


def lathe(profile, segments, axis="y", downwards=False):
    """Rings of (radius, height, normal_out, normal_up) turned around an axis, listed bottom to
    top (or top to bottom when downwards)."""
    pos, nrm, idx = [], [], []
    for r, h, no, nu in profile:
        for s in range(segments + 1):
            a = 2 * math.pi * s / segments
            c, d = math.cos(a), -math.sin(a)
            p = (c * r, h, d * r)
            n = (c * no, nu, d * no)
            if axis == "x":  # lying along x: (y, x, z) -> (x, y, z)
                p = (p[1], p[0], p[2])
                n = (n[1], n[0], n[2])
            pos.append(p)
            nrm.append(n)
    row = segments + 1
    for i in range(len(profile) - 1):
        for s in range(segments):
            a = i * row + s
            b, c, d = a + 1, a + row, a + row + 1
            up = (axis == "y") != downwards
            idx += [a, b, d, a, d, c] if up else [a, d, b, a, c, d]
    return pos, nrm, idx


def disc(center, radius, normal, segments, axis):
    pos, nrm, idx = [center], [normal], []
    for s in range(segments + 1):
        a = 2 * math.pi * s / segments
        c, d = math.cos(a) * radius, -math.sin(a) * radius
        if axis == "x":
            pos.append((center[0], c, d))
        else:
            pos.append((c, center[1], d))
        nrm.append(normal)
    for s in range(segments):
        a, b = 1 + s, 2 + s
        facing = normal[0] if axis == "x" else normal[1]
        idx += [0, b, a] if facing > 0 else [0, a, b]
    return pos, nrm, idx


def model(path, parts):
    """parts: list of (positions, normals, indices, rgba)."""
    blob = b""
    views, accessors, prims, materials = [], [], [], []
    for pos, nrm, idx, color in parts:
        def add(data, target):
            nonlocal blob
            while len(blob) % 4:
                blob += b"\0"
            views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
            blob += data
            return len(views) - 1
        pv = add(b"".join(struct.pack("<3f", *p) for p in pos), 34962)
        nv = add(b"".join(struct.pack("<3f", *n) for n in nrm), 34962)
        iv = add(b"".join(struct.pack("<H", i) for i in idx), 34963)
        lo = [min(p[k] for p in pos) for k in range(3)]
        hi = [max(p[k] for p in pos) for k in range(3)]
        accessors += [
            {"bufferView": pv, "componentType": 5126, "count": len(pos), "type": "VEC3", "min": lo, "max": hi},
            {"bufferView": nv, "componentType": 5126, "count": len(nrm), "type": "VEC3"},
            {"bufferView": iv, "componentType": 5123, "count": len(idx), "type": "SCALAR"},
        ]
        a = len(accessors) - 3
        materials.append({"pbrMetallicRoughness": {"baseColorFactor": color, "metallicFactor": 0}})
        prims.append({"attributes": {"POSITION": a, "NORMAL": a + 1}, "indices": a + 2,
                      "material": len(materials) - 1})
    doc = {
        "asset": {"version": "2.0", "generator": "tools/make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": prims}],
        "materials": materials,
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode()}],
        "bufferViews": views,
        "accessors": accessors,
    }
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    print(path)


def log_model(root):
    seg, r, half = 14, 0.28, 1.1
    bark = lathe([(r, -half, 1, 0), (r * 1.05, 0, 1, 0), (r, half, 1, 0)], seg, axis="x")
    # Lathe around x puts the rings' height on x; lift the log so it rests on the ground.
    lift = lambda part: ([(p[0], p[1] + r, p[2]) for p in part[0]], part[1], part[2])
    bark = lift(bark)
    ends = [lift(disc((half, 0, 0), r, (1, 0, 0), seg, "x")), lift(disc((-half, 0, 0), r, (-1, 0, 0), seg, "x"))]
    pos, nrm, idx = [], [], []
    for p, n, i in ends:
        base = len(pos)
        pos += p
        nrm += n
        idx += [k + base for k in i]
    model(os.path.join(root, "Models", "log.gltf"),
          [(*bark, [0.42, 0.27, 0.16, 1]), (pos, nrm, idx, [0.86, 0.72, 0.5, 1])])


def mushroom_model(root):
    seg = 16
    stem = lathe([(0.07, 0.0, 1, 0), (0.06, 0.22, 1, 0)], seg)
    cap_rings = []
    for k in range(7):
        phi = (math.pi / 2) * k / 6
        cap_rings.append((0.2 * math.sin(phi) + 0.001, 0.2 + 0.14 * math.cos(phi), math.sin(phi), math.cos(phi)))
    cap_rings.append((0.2, 0.19, 0, -1))
    cap = lathe(cap_rings, seg, downwards=True)
    model(os.path.join(root, "Models", "mushroom.gltf"),
          [(*stem, [0.93, 0.9, 0.82, 1]), (*cap, [0.8, 0.2, 0.16, 1])])


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else "content"
    log_model(root)
    mushroom_model(root)
