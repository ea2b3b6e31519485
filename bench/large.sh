#!/usr/bin/env bash
# Largest-files benchmark: seekraft-cli large against find | sort | tail on the same tree, warm
# cache, one run, ratios printed (ours / peer). "ours" looks inside archives as the option's
# default says (find does not); "ours-no-archives" does the same work as find.
#   bench/large.sh [TREE] [N]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-${BENCH_TREE:-/var/tmp/seekraft-bench/tree}}
n=${2:-10}
shared=${SKR_SHARED:-$here/../shared}/bench
[ -d "$tree" ] || { mkdir -p "$(dirname "$tree")"; "$shared/gen-tree" "$tree"; }
cli=$here/build/seekraft-cli
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
hyperfine --warmup 1 --runs 5 --output=pipe --style basic --export-json "$out/large.json" \
    -n ours "$cli large --threads -n $n --format tab $tree" \
    -n ours-no-archives "$cli large --threads --no-archives -n $n --format tab $tree" \
    -n find-sort "find $tree -type f -printf '%s %p\n' | sort -n | tail -$n"
python3 - "$out/large.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
for ours in ("ours", "ours-no-archives"):
    print(f"{ours} / find|sort: {r[ours] / r['find-sort']:.2f}  ({r[ours]:.3f} s / {r['find-sort']:.3f} s)")
PY
