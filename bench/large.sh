#!/usr/bin/env bash
# Largest-files benchmark: seekraft-cli large against find | sort | tail on the same tree, warm
# cache, one run, ratio printed (ours / peer).
#   bench/large.sh [TREE] [N]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-${BENCH_TREE:-/var/tmp/seekraft-bench/tree}}
n=${2:-10}
[ -d "$tree" ] || { mkdir -p "$(dirname "$tree")"; "$here/../shared/bench/gen-tree" "$tree"; }
cli=$here/build/seekraft-cli
out=$(mktemp -d)
hyperfine --warmup 1 --runs 5 --output=pipe --style basic --export-json "$out/large.json" \
    -n ours "$cli large -n $n --format tab $tree" \
    -n find-sort "find $tree -type f -printf '%s %p\n' | sort -n | tail -$n"
python3 - "$out/large.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
print(f"ours / find|sort: {r['ours'] / r['find-sort']:.2f}  ({r['ours']:.3f} s / {r['find-sort']:.3f} s)")
PY
rm -rf "$out"
