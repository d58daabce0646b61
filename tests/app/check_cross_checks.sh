#!/usr/bin/env bash
# A copy of the pack with ammunition that cannot fly, an item with no ground model and a
# character without health: the check names each with file and line.
set -u
tarnwick=$1
content=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$content" "$tmp/content"
sed -i 's|"projectile_prefab": "Templates/Projectiles/Arrow",||' "$tmp/content/Items/arrow.json"
printf '{\n  "$type": "ItemData",\n  "id": "pebble"\n}\n' > "$tmp/content/Items/pebble.json"
sed -i 's|"Attributes/health",||' "$tmp/content/Scenes/Meadow.json"
out=$("$tarnwick" --check-content --content "$tmp/content" 2>&1)
rc=$?
echo "$out"
if [ $rc -eq 0 ]; then echo "expected a non-zero exit"; exit 1; fi
for want in "Items/arrow.json:[0-9]*: item 'arrow' is ammunition of 'bow' but its projectile_prefab carries no Projectile" \
            "Items/pebble.json:3: item 'pebble' has no item_prefab" \
            "Scenes/Meadow.json:[0-9]*: the PlayerCharacter's attributes have no Health"; do
  if ! grep -q "$want" <<<"$out"; then echo "expected: $want"; exit 1; fi
done
exit 0
