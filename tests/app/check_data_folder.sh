#!/usr/bin/env bash
# One game per data folder: a temporary file a crashed run left is removed at the next start,
# and a second copy on a folder another holds says so and plays without saving.
set -u
tarnwick=$1
content=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
data="$tmp/data"
mkdir -p "$data"
printf 'half a save' > "$data/player.data.4242-0.tmp"
printf 'a save' > "$data/keep.data"
"$tarnwick" --headless --frames 5 --content "$content" --data-dir "$data" || fail "the first run"
[ ! -e "$data/player.data.4242-0.tmp" ] || fail "the stale temporary file is still there"
[ -e "$data/keep.data" ] || fail "a save file went with it"

# Another process holds the folder: the game runs, says so, and writes nothing.
printf 'half a save' > "$data/other.data.4243-0.tmp"
before=$(ls -A "$data" | sort)
out=$(flock "$data/.lock" "$tarnwick" --headless --frames 5 --content "$content" --data-dir "$data" 2>&1)
rc=$?
echo "$out"
[ $rc -eq 0 ] || fail "the second copy did not play (exit $rc)"
grep -q "is in use by another copy of the game: playing without saving" <<<"$out" || fail "the second copy did not say so"
[ "$(ls -A "$data" | sort)" = "$before" ] || fail "the second copy changed the folder"
echo ok
