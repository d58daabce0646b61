#!/usr/bin/env bash
# The HUD and the guide render offscreen at phone sizes (portrait and landscape) and at desktop
# size; the pictures are left in the output folder to be looked at.
set -euo pipefail
tarnwick="$1" content="$2" out="$3"
mkdir -p "$out"
for scene in Meadow Guide GuidePictures; do
    for size in 1920x1080 1080x2400 2400x1080; do
        png="$out/${scene}_${size}.png"
        line=$(SDL_VIDEODRIVER=offscreen "$tarnwick" --scene "$scene" --size "$size" --screenshot "$png" \
               --frames 40 --seed 1 --content "$content" --data-dir "$out/data-$scene-$size")
        echo "$line"
        grep -q "(${size})" <<<"$line" || { echo "$png was not written at $size"; exit 1; }
        [ -s "$png" ] || { echo "$png is empty"; exit 1; }
    done
done
