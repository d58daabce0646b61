#!/usr/bin/env bash
# The default pack packed into one .zip by the pack tool plays and checks like the folder.
set -eu
tarnwick=$1 source=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
python3 "$source/tools/pack_content.py" --content "$source/content" --out "$work/content.zip"
"$tarnwick" --check-content --content "$work/content.zip"
out=$("$tarnwick" --headless --frames 600 --seed 1 --verbose --content "$work/content.zip" --data-dir "$work/data" 2>&1)
echo "$out"
grep -q "scene Meadow" <<<"$out" || { echo "expected the Meadow to play from the pack"; exit 1; }
grep -q "day 1, 06:04" <<<"$out" || { echo "expected 600 frames of play"; exit 1; }
