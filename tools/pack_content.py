#!/usr/bin/env python3
"""Packs a content folder into one .zip pack that `tarnwick --content PACK.zip` plays.

    tools/pack_content.py [--content DIR] [--out FILE.zip]

Entries are the folder's files by their path inside it ('Items/wood.json'), sorted, deflated,
with a fixed timestamp, so the same folder always gives the same pack. Names starting with '.'
and symbolic links are left out, as the game leaves them out of a folder.
"""
import argparse
import os
import sys
import zipfile

FIXED_TIME = (2020, 1, 1, 0, 0, 0)


def files_of(root):
    out = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.')
                         and not os.path.islink(os.path.join(folder, d)))
        for name in names:
            path = os.path.join(folder, name)
            if name.startswith('.') or os.path.islink(path) or not os.path.isfile(path):
                continue
            out.append(os.path.relpath(path, root).replace(os.sep, '/'))
    return sorted(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--content', default=os.path.join(here, '..', 'content'))
    parser.add_argument('--out', default='content.zip')
    args = parser.parse_args()
    if not os.path.isdir(args.content):
        print(f'pack_content: {args.content}: not a folder', file=sys.stderr)
        return 1
    names = files_of(args.content)
    tmp = args.out + '.tmp'
    with zipfile.ZipFile(tmp, 'w', zipfile.ZIP_DEFLATED, allowZip64=False) as pack:
        for name in names:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            with open(os.path.join(args.content, name), 'rb') as f:
                pack.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, args.out)
    print(f'{args.out}: {len(names)} files')
    return 0


if __name__ == '__main__':
    sys.exit(main())
