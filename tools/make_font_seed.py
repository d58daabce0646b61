#!/usr/bin/env python3
"""Writes a tiny TrueType font of our own (a few box-shaped glyphs for Latin, Hebrew and Arabic
letters) as the seed of the font loader fuzzer: fuzz/font_corpus/tiny.ttf. Usage:
    tools/make_font_seed.py [OUT]"""
import struct
import sys

UPEM = 1000


def box(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


# (code point or None, advance, contours)
GLYPHS = [
    (None, 500, [box(50, 0, 450, 700), list(reversed(box(100, 50, 400, 650)))]),  # .notdef
    (0x20, 300, []),
    (0x41, 600, [[(50, 0), (300, 700), (550, 0)]]),                              # A
    (0x4F, 700, [box(50, 0, 650, 700), list(reversed(box(150, 100, 550, 600)))]),  # O
    (0x5D0, 600, [box(80, 0, 520, 500)]),                                        # alef (Hebrew)
    (0x627, 250, [box(90, 0, 160, 700)]),                                        # alef (Arabic)
    (0xFFFD, 700, [[(350, -100), (650, 300), (350, 700), (50, 300)]]),
]


def glyph_data(contours):
    if not contours:
        return b""
    pts = [p for c in contours for p in c]
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    out += bytes([1] * len(pts))  # every point on the curve, long coordinates
    px = py = 0
    for x, _ in pts:
        out += struct.pack(">h", x - px)
        px = x
    for _, y in pts:
        out += struct.pack(">h", y - py)
        py = y
    if len(out) % 2:
        out += b"\0"
    return out


def cmap_table():
    chars = sorted((cp, gid) for gid, (cp, _, _) in enumerate(GLYPHS) if cp is not None)
    segs = [(cp, cp, (gid - cp) & 0xFFFF) for cp, gid in chars] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segs)
    sr = 2 ** (n.bit_length() - 1) * 2
    sub = struct.pack(">HHHHHHH", 4, 0, 0, n * 2, sr, (sr // 2).bit_length() - 1, n * 2 - sr)
    sub += b"".join(struct.pack(">H", e) for _, e, _ in segs) + b"\0\0"
    sub += b"".join(struct.pack(">H", s) for s, _, _ in segs)
    sub += b"".join(struct.pack(">H", d) for _, _, d in segs)
    sub += b"\0\0" * n
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def build():
    glyf, loca = b"", [0]
    for _, _, contours in GLYPHS:
        glyf += glyph_data(contours)
        loca.append(len(glyf))
    pts = [p for _, _, cs in GLYPHS for c in cs for p in c]
    xmin, ymin = min(p[0] for p in pts), min(p[1] for p in pts)
    xmax, ymax = max(p[0] for p in pts), max(p[1] for p in pts)
    n = len(GLYPHS)
    tables = {
        b"cmap": cmap_table(),
        b"glyf": glyf,
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0x000B, UPEM, 0, 0,
                             xmin, ymin, xmax, ymax, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x10000, 800, -200, 0, max(a for _, a, _ in GLYPHS), 0, 0,
                             xmax, 1, 0, 0, 0, 0, 0, 0, 0, n),
        b"hmtx": b"".join(struct.pack(">Hh", a, 0) for _, a, _ in GLYPHS),
        b"loca": b"".join(struct.pack(">H", o // 2) for o in loca),
        b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x10000, n, 16, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
        b"name": struct.pack(">HHH", 0, 0, 6),
        b"post": struct.pack(">IIhhIIIII", 0x30000, 0, -100, 50, 0, 0, 0, 0, 0),
    }
    tags = sorted(tables)
    count = len(tags)
    sr = 2 ** (count.bit_length() - 1) * 16
    head = struct.pack(">IHHHH", 0x10000, count, sr, (sr // 16).bit_length() - 1, count * 16 - sr)
    offset = 12 + 16 * count
    records, body = b"", b""
    for tag in tags:
        data = tables[tag]
        records += tag + struct.pack(">III", checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(head + records + body)
    head_at = font.find(b"head")
    head_offset = struct.unpack(">I", font[head_at + 8:head_at + 12])[0]
    adjust = (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF
    font[head_offset + 8:head_offset + 12] = struct.pack(">I", adjust)
    return bytes(font)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "fuzz/font_corpus/tiny.ttf"
    with open(out, "wb") as f:
        f.write(build())
