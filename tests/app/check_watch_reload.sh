#!/usr/bin/env bash
# A --watch run sees an edit of an item file and reloads the content; prints how long it took
# (the watcher looks every quarter of a second).
set -u
tarnwick=$1 content=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
cp -r "$content" "$work/content"
"$tarnwick" --headless --watch --verbose --content "$work/content" --data-dir "$work/data" > "$work/log.txt" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
for _ in $(seq 100); do
  grep -q "watching the content for changes" "$work/log.txt" && break
  sleep 0.1
done
start=$(date +%s.%N)
sed -i 's/"title": "Wood"/"title": "Oak log"/' "$work/content/Items/wood.json"
for _ in $(seq 100); do
  if grep -q "content reloaded" "$work/log.txt"; then
    echo "reloaded $(awk "BEGIN { print $(date +%s.%N) - $start }") s after the edit"
    exit 0
  fi
  sleep 0.1
done
cat "$work/log.txt"
echo "expected 'content reloaded' after the edit"
exit 1
