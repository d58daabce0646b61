#!/usr/bin/env bash
# The game started from another folder without --content finds its pack: in the build tree next
# to the executable, and after `cmake --install` in the installed data folder.
set -euo pipefail
exe=$1 build=$2 work=$3 configured_data=$4
rm -rf "$work"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"

"$exe" --headless --frames 30 --seed 1 --verbose --data-dir "$work/data-build" > build.log 2>&1 ||
    { cat build.log; echo "FAIL: the build tree's game does not run from another folder"; exit 1; }
grep -q "^content .*content$" build.log || { cat build.log; echo "FAIL: no content line"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" > install.log
"$work/prefix/bin/tarnwick" --headless --frames 30 --seed 1 --verbose --data-dir "$work/data-installed" \
    > installed.log 2>&1 || { cat installed.log; echo "FAIL: the installed game does not run"; exit 1; }
grep -qx "content $work/prefix/share/tarnwick/content" installed.log ||
    { cat installed.log; echo "FAIL: the installed game did not use the installed content"; exit 1; }
grep -q "^day 1, 06:0" installed.log || { cat installed.log; echo "FAIL: no day clock"; exit 1; }

# A copy of the executable with no pack anywhere near says where it looked and fails.
# (Unless the prefix the game was built for holds an installed pack.)
if [ ! -d "$configured_data/content" ]; then
    mkdir -p "$work/lonely"
    cp "$work/prefix/bin/tarnwick" "$work/lonely/"
    if "$work/lonely/tarnwick" --headless --frames 1 --data-dir "$work/data-lonely" > lonely.log 2>&1; then
        cat lonely.log; echo "FAIL: ran without content"; exit 1
    fi
    grep -q "no content folder found" lonely.log || { cat lonely.log; echo "FAIL: no message"; exit 1; }
fi
echo "ok"
