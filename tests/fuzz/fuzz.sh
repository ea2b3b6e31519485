#!/usr/bin/env bash
# Runs one fuzz target for a while: fuzz.sh PROGRAM SECONDS [OUTDIR]. The seeds of
# tests/fuzz/corpus/<name> are read but never written; new inputs go to OUTDIR/corpus (a
# temporary folder, removed afterwards, when no OUTDIR is given), and a crashing, leaking or
# hanging input to OUTDIR (else the current folder) as crash-*, leak-* or timeout-*. Exits
# non-zero on any finding.
set -euo pipefail
program=$1 seconds=$2
name=$(basename "$program")
name=${name#fuzz_}
seeds=$(cd "$(dirname "$0")" && pwd)/corpus/$name
if [ -n "${3:-}" ]; then
    out=$3
    mkdir -p "$out/corpus"
    findings=$out
else
    findings=$PWD
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
    mkdir -p "$out/corpus"
fi
# Leaks are found by LeakSanitizer at the end of each input; an input that takes more than 10 s
# is a hang; 2 GiB of memory is the most an input may take.
"$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$out/corpus" "$seeds"
