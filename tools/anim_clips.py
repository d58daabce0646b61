"""What the generators of animated content share: eased keyframe curves and writing assets,
with an animation clip written one track per line."""
import json
import os


def ease(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def keyed(points, t):
    """Piecewise eased interpolation through (time, value) points; values are numbers or tuples."""
    if t <= points[0][0]:
        return points[0][1]
    for (t0, v0), (t1, v1) in zip(points, points[1:]):
        if t <= t1:
            f = ease((t - t0) / (t1 - t0)) if t1 > t0 else 1.0
            if isinstance(v0, tuple):
                return tuple(a + (b - a) * f for a, b in zip(v0, v1))
            return v0 + (v1 - v0) * f
    return points[-1][1]


def r4(v):
    return round(v, 4)


def write(root, rel, doc):
    p = os.path.join(root, rel)
    os.makedirs(os.path.dirname(p), exist_ok=True)
    with open(p, "w") as f:
        if doc.get("$type") == "AnimationClip":
            # One track per line: errors still name the track, and the files stay small.
            head = {k: v for k, v in doc.items() if k != "tracks"}
            f.write("{\n")
            for k, v in head.items():
                f.write(" %s: %s,\n" % (json.dumps(k), json.dumps(v)))
            f.write(' "tracks": [\n')
            f.write(",\n".join("  " + json.dumps(t, separators=(",", ":")) for t in doc["tracks"]))
            f.write("\n ]\n}\n")
        else:
            json.dump(doc, f, indent=1)
            f.write("\n")
