#!/usr/bin/env bash
# An item whose world template lacks Item, Selectable or UniqueID fails the check, naming the
# item's file and what its template lacks.
set -u
tarnwick=$1
content=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$content" "$tmp/content"
printf '{"$type": "Template", "components": [{"$type": "UniqueID"}, {"$type": "Item", "data": "Items/pebble"}]}\n' \
  > "$tmp/content/Templates/Pebble.json"
printf '{\n  "$type": "ItemData",\n  "id": "pebble",\n  "item_prefab": "Templates/Pebble"\n}\n' \
  > "$tmp/content/Items/pebble.json"
out=$("$tarnwick" --check-content --content "$tmp/content" 2>&1)
rc=$?
echo "$out"
if [ $rc -eq 0 ]; then echo "expected a non-zero exit"; exit 1; fi
if ! grep -q "Items/pebble.json:4: item_prefab 'Templates/Pebble' makes an object without Selectable" <<<"$out"; then
  echo "expected an error naming the item file and the missing Selectable"; exit 1
fi
exit 0
