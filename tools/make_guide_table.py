#!/usr/bin/env python3
"""Writes the guide's text table from a text file of pages.

    tools/make_guide_table.py [pages.txt] [out]

Defaults: tools/guide/pages.txt and content/Tables/Data.bytes. Pages are separated by lines
holding only ---; lines starting with # are comments; leading and trailing blank lines of a
page are dropped. The table is a 32-bit little-endian count, then each page as a 7-bit-encoded
byte length and its UTF-8 bytes. Pages must be unique (the table is keyed by them)."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def pages_of(text):
    pages, lines = [], []
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if line.strip() == "---":
            pages.append("\n".join(lines).strip("\n"))
            lines = []
        else:
            lines.append(line.rstrip())
    if any(l.strip() for l in lines):
        pages.append("\n".join(lines).strip("\n"))
    return [p for p in pages if p.strip()]


def length_prefix(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def table_bytes(pages):
    out = bytearray(struct.pack("<i", len(pages)))
    for page in pages:
        data = page.encode("utf-8")
        out += length_prefix(len(data)) + data
    return bytes(out)


def main(argv):
    src = argv[1] if len(argv) > 1 else os.path.join(HERE, "guide", "pages.txt")
    dst = argv[2] if len(argv) > 2 else os.path.join(HERE, "..", "content", "Tables", "Data.bytes")
    with open(src, encoding="utf-8") as f:
        pages = pages_of(f.read())
    seen = set()
    for i, page in enumerate(pages):
        if page in seen:
            sys.exit(f"{src}: page {i + 1} repeats an earlier page")
        seen.add(page)
    os.makedirs(os.path.dirname(os.path.abspath(dst)), exist_ok=True)
    with open(dst, "wb") as f:
        f.write(table_bytes(pages))
    print(f"{dst}: {len(pages)} pages")


if __name__ == "__main__":
    main(sys.argv)
