#!/usr/bin/env bash
# A copy of the content pack with one broken file must fail the check with file:line.
set -u
tarnwick=$1
content=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$content" "$tmp/content"
printf '{\n  "$type": "ProjectSettings",\n  "title": 3\n}\n' > "$tmp/content/Broken.json"
out=$("$tarnwick" --check-content --content "$tmp/content" 2>&1)
rc=$?
echo "$out"
if [ $rc -eq 0 ]; then echo "expected a non-zero exit"; exit 1; fi
if ! grep -q "Broken.json:3: field 'title': expected a string" <<<"$out"; then
  echo "expected an error naming Broken.json:3"; exit 1
fi
exit 0
