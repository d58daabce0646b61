#!/usr/bin/env bash
# Runs the save file fuzzer for a while from our seed saves; any finding fails the test (the
# fuzzer then leaves the input as crash-* / leak-* / timeout-* in the work folder). Inputs reach
# max_len bytes (1 MiB by default), far past the seeds, which alone would cap them at their size.
set -euo pipefail
fuzzer="$1" seeds="$2" work="$3" seconds="${4:-60}" max_len="${5:-1048576}"
if [ ! -x "$fuzzer" ]; then
    echo "the fuzzer $fuzzer was not built: it needs clang with libFuzzer (Debian clang, libclang-rt-14-dev)"
    exit 1
fi
mkdir -p "$work/corpus"
cd "$work"
exec "$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus "$seeds"
