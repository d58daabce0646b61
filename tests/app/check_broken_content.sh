#!/usr/bin/env bash
# A copy of the content pack with broken files must fail the check with file:line.
set -u
tarnwick=$1
content=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$content" "$tmp/content"
printf '{\n  "$type": "ProjectSettings",\n  "title": 3\n}\n' > "$tmp/content/Broken.json"
# A picture whose pixel data is damaged behind a sound header: a run decodes it only when it is
# drawn, the check decodes it at once.
png="$tmp/content/UI/Hud/broken.png"
cp "$content/UI/Hud/atlas.png" "$png"
at=$(grep -obUa "IDAT" "$png" | head -1 | cut -d: -f1)
printf '\xff\xff\xff\xff\xff\xff\xff\xff' | dd of="$png" bs=1 seek=$((at + 6)) conv=notrunc status=none
out=$("$tarnwick" --check-content --content "$tmp/content" 2>&1)
rc=$?
echo "$out"
if [ $rc -eq 0 ]; then echo "expected a non-zero exit"; exit 1; fi
if ! grep -q "Broken.json:3: field 'title': expected a string" <<<"$out"; then
  echo "expected an error naming Broken.json:3"; exit 1
fi
if ! grep -q "broken.png:0: cannot decode the image" <<<"$out"; then
  echo "expected an error naming broken.png"; exit 1
fi
exit 0
