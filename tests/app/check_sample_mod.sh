#!/usr/bin/env bash
# The sample mod of the README: its checked-in .zip is what the pack tool makes of its folder, and
# the default pack packed, alone and with the mod over it, checks without a single error.
set -eu
tarnwick=$1 source=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
python3 "$source/tools/pack_content.py" --content "$source/mods/sample" --out "$work/sample.zip" >/dev/null
cmp "$work/sample.zip" "$source/mods/sample.zip" || { echo "mods/sample.zip is stale: run tools/regenerate.sh"; exit 1; }
python3 "$source/tools/pack_content.py" --content "$source/content" --out "$work/content.zip" >/dev/null
for mounts in "$work/content.zip" "$work/content.zip --content $source/mods/sample.zip"; do
    # shellcheck disable=SC2086
    out=$("$tarnwick" --check-content --content $mounts 2>&1)
    echo "$out"
    [ "$(grep -cv '^[0-9]* assets, 0 errors$' <<<"$out")" -eq 0 ] || { echo "errors with --content $mounts"; exit 1; }
done
