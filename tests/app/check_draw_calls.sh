#!/usr/bin/env bash
# The first scene renders in at most 150 draw calls: batching of identical mesh and material pairs.
set -euo pipefail
tarnwick="$1" content="$2" out="$3"
mkdir -p "$out"
line=$(SDL_VIDEODRIVER=offscreen "$tarnwick" --screenshot "$out/stats.png" --frames 30 --stats --seed 1 \
       --content "$content" --data-dir "$out/data" | grep '^stats last')
echo "$line"
calls=$(sed -E 's/.*draw calls ([0-9]+),.*/\1/' <<<"$line")
objects=$(sed -E 's/.*objects ([0-9]+).*/\1/' <<<"$line")
[ "$calls" -le 150 ] || { echo "too many draw calls: $calls"; exit 1; }
[ "$objects" -gt "$calls" ] || { echo "nothing was batched: $objects objects in $calls calls"; exit 1; }
