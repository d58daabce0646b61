#!/usr/bin/env bash
# A headless start loads no window, display, sound or text library: SDL and what it brings are
# loaded only when a window or the sound device opens, the font and shaping libraries and what
# they bring only when text is first laid out.
set -u
tarnwick=$1
content=$2
data=$3
rm -rf "$data"
out=$(LD_DEBUG=libs "$tarnwick" --headless --frames 1 --seed 1 --content "$content" --data-dir "$data" 2>&1)
rc=$?
if [ $rc -ne 0 ]; then echo "$out" | tail -20; echo "the headless run failed ($rc)"; exit 1; fi
loaded=$(grep -oE "calling init: [^ ]+" <<<"$out" | sed 's/calling init: //' | sort -u)
bad=$(grep -E "libSDL2|libX11|libwayland|libpulse|libasound|libfluidsynth|libfreetype|libharfbuzz|libfribidi|libfontconfig|libglib" <<<"$loaded")
if [ -n "$bad" ]; then echo "a headless start loaded:"; echo "$bad"; exit 1; fi
echo "$(wc -l <<<"$loaded") libraries loaded"
exit 0
