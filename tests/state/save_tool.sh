#!/usr/bin/env bash
# tarnwick-save as a player would use it: dump a save, edit the JSON, pack it, dump it again;
# bad input gives a message and exit code 1.
set -u
tool="$1"
fixture="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$tool" dump "$fixture" > "$work/a.json" || fail "dump of the formatter's file"
grep -q '"filename": "interop"' "$work/a.json" || fail "dump lacks the filename"
grep -q '"key": "Health"' "$work/a.json" || fail "dump lacks enumeration names"
"$tool" pack "$work/a.json" "$work/b.data" || fail "pack"
"$tool" dump "$work/b.data" > "$work/b.json" || fail "dump of the packed file"
cmp -s "$work/a.json" "$work/b.json" || { diff "$work/a.json" "$work/b.json"; fail "dump, pack, dump changed the record"; }

# A repair: change one value in the JSON and pack it.
sed 's/"day": 12/"day": 13/' "$work/a.json" > "$work/c.json"
"$tool" pack "$work/c.json" "$work/c.data" || fail "pack of the edited JSON"
"$tool" dump "$work/c.data" | grep -q '"day": 13' || fail "the edit did not survive"

expect_refusal() {  # expected message, then the arguments
    local message="$1"; shift
    local out; out="$("$tool" "$@" 2>&1)"; local rc=$?
    [ $rc -eq 1 ] || fail "exit code $rc for: $*"
    echo "$out" | grep -q -- "$message" || fail "no \"$message\" in: $out"
}
printf 'not a save' > "$work/garbage.data"
printf '{"day": "many"}' > "$work/bad_type.json"
printf '{"dayz": 1}' > "$work/unknown.json"
printf '{"inventory": [{"key": 1, "value": {"item_id": "a", "quantity": 1.5}}]}' > "$work/bad_item.json"
printf '{"last_save": "yesterday"}' > "$work/bad_date.json"
printf '{ nope' > "$work/broken.json"
printf '{"day": 18446744073709551617}' > "$work/huge_int.json"
printf '{"day": 1, "day": 2}' > "$work/duplicate.json"
printf '{"day_time": 1e309}' > "$work/infinite.json"
printf '{"day_time": 1e39}' > "$work/huge_float.json"
{ printf '%.0s[' {1..100000}; printf '%.0s]' {1..100000}; } > "$work/deep.json"
expect_refusal "no header record" dump "$work/garbage.data"
expect_refusal "cannot read" dump "$work/missing.data"
expect_refusal "day: expected a 32-bit whole number" pack "$work/bad_type.json" "$work/x.data"
expect_refusal 'unknown key "dayz"' pack "$work/unknown.json" "$work/x.data"
expect_refusal "inventory\[0\].value.quantity" pack "$work/bad_item.json" "$work/x.data"
expect_refusal "last_save" pack "$work/bad_date.json" "$work/x.data"
expect_refusal "parse" pack "$work/broken.json" "$work/x.data"
expect_refusal "day: expected a 32-bit whole number" pack "$work/huge_int.json" "$work/x.data"
expect_refusal 'duplicate key "day"' pack "$work/duplicate.json" "$work/x.data"
expect_refusal "day_time: number out of range" pack "$work/infinite.json" "$work/x.data"
expect_refusal "day_time: number out of the range of a float" pack "$work/huge_float.json" "$work/x.data"
expect_refusal "nesting too deep" pack "$work/deep.json" "$work/x.data"
expect_refusal "usage" frobnicate
[ ! -e "$work/x.data" ] || fail "a refused pack wrote a file"
echo "ok"
