#!/usr/bin/env bash
# Text search benchmark: seekraft-cli text (case-insensitive, found lines with line numbers)
# beside ripgrep and grep -r on the same tree, warm cache, one run, ratios printed (ours / peer).
#   bench/text.sh [TREE] [FREQUENT] [RARE]
# TREE defaults to Debian's linux-source-6.1 unpacked under /work/benchdata/linux.
# The walk runs on one thread; plain files are searched on helper threads (SKR_TEXT_THREADS=0: none).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-${BENCH_LINUX:-/work/benchdata/linux/linux-source-6.1}}
frequent=${2:-mutex_lock}
rare=${3:-heisenbug}
[ -d "$tree" ] || { echo "no tree at $tree (unpack linux-source-6.1 there)" >&2; exit 2; }
command -v hyperfine >/dev/null && command -v rg >/dev/null || {
    echo "needs: apt-get install hyperfine ripgrep" >&2; exit 2; }
cli=$here/build/seekraft-cli
[ -x "$cli" ] || cmake --build "$here/build"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for pat in "$frequent" "$rare"; do
    echo "== $pat"
    hyperfine --warmup 1 --runs 3 --output=pipe --style basic --export-json "$out/$pat.json" \
        -n ours "$cli text --text $pat --line --line-numbers $tree" \
        -n ours-fast "$cli text --text $pat --fast $tree" \
        -n rg "rg -uu -F -i -n $pat $tree" \
        -n rg-j1 "rg -uu -j1 -F -i -n $pat $tree" \
        -n grep "grep -rFin $pat $tree" >/dev/null
    python3 - "$out/$pat.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
for ours in ("ours", "ours-fast"):
    for peer in ("rg", "rg-j1", "grep"):
        print(f"  {ours:9s} / {peer:5s}: {r[ours] / r[peer]:5.2f}  ({r[ours]:.3f} s / {r[peer]:.3f} s)")
PY
    # The same lines are found: ours lists each file's record before its lines.
    printf '  lines: ours %s, rg %s, grep %s\n' \
        "$("$cli" text --text "$pat" --line --line-numbers --format json "$tree" | grep -c '"kind":3' || true)" \
        "$(rg -uu -F -i -n "$pat" "$tree" | wc -l)" "$(grep -rFin "$pat" "$tree" | wc -l)"
done
