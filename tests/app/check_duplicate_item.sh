#!/usr/bin/env bash
# A second item with an id already taken fails the check, naming both files.
set -u
tarnwick=$1
content=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$content" "$tmp/content"
printf '{\n  "$type": "ItemData",\n  "id": "wood",\n  "title": "Old wood"\n}\n' > "$tmp/content/Items/wood_old.json"
out=$("$tarnwick" --check-content --content "$tmp/content" 2>&1)
rc=$?
echo "$out"
if [ $rc -eq 0 ]; then echo "expected a non-zero exit"; exit 1; fi
if ! grep -q "Items/wood_old.json:3: item id 'wood' is already used by .*Items/wood.json" <<<"$out"; then
  echo "expected an error naming both files"; exit 1
fi
exit 0
