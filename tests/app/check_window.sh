#!/usr/bin/env bash
# The real windowed game (a visible window, the frame clock, the sound device) on a virtual X
# display: it must open its window and draw frames with something in them.
set -euo pipefail
exe=$1 content=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
# No display or sound card is needed: Xvfb draws with Mesa's software renderer, SDL's dummy
# audio driver takes the sound.
status=0
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
    "$exe" --frames 120 --stats --seed 1 --content "$content" --data-dir "$work/data" > "$work/log" 2>&1 ||
    status=$?
cat "$work/log"
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status"; exit 1; }
line=$(grep "^stats last frame 120:" "$work/log") || { echo "FAIL: no stats of the last frame"; exit 1; }
calls=$(sed -E 's/.* draw calls ([0-9]+),.*/\1/' <<<"$line")
triangles=$(sed -E 's/.* triangles ([0-9]+),.*/\1/' <<<"$line")
[ "$calls" -gt 0 ] && [ "$triangles" -gt 0 ] || { echo "FAIL: an empty frame"; exit 1; }
echo "ok: $calls draw calls, $triangles triangles"
