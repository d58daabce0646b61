#!/usr/bin/env bash
# The same seed plays the same game: two runs print the same checks at the same frames.
set -euo pipefail
soak="$1"
a="$("$soak" --hours 3 --speed 10 --seed 42 --verbose)"
b="$("$soak" --hours 3 --speed 10 --seed 42 --verbose)"
if [ "$a" != "$b" ]; then
    diff <(echo "$a") <(echo "$b") | head -20
    echo "two runs of seed 42 differ"
    exit 1
fi
c="$("$soak" --hours 3 --speed 10 --seed 43 --verbose)"
[ "$a" != "$c" ] || { echo "seeds 42 and 43 played the same game"; exit 1; }
echo "$a" | tail -1
