#!/usr/bin/env bash
# A scripted run writes the player record at exit in the save tool's JSON format: the tool packs
# it into a save file, and the character's position is the one the click walked it to.
set -u
tarnwick=$1
save_tool=$2
content=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '1.0 move 900 360\n1.0 click 0\n' > "$tmp/walk.txt"
"$tarnwick" --headless --frames 300 --seed 3 --content "$content" --data-dir "$tmp/data" \
  --script "$tmp/walk.txt" --dump-state "$tmp/state.json" --verbose || exit 1
"$save_tool" pack "$tmp/state.json" "$tmp/state.data" || { echo "the dump does not pack"; exit 1; }
grep -q '"current_scene": "Meadow"' "$tmp/state.json" || { echo "no scene in the dump"; exit 1; }
python3 - "$tmp/state.json" <<'PY' || exit 1
import json, sys
d = json.load(open(sys.argv[1]))
x = d["current_pos"][0]
if not x > 2.0:
    sys.exit("the click did not walk the character: x = %s" % x)
health = [a for a in d["attributes"] if a["key"] == "Health"]
if not health or not 0 < health[0]["value"] <= 100:
    sys.exit("no health in the dump")
PY
exit 0
