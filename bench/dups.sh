#!/usr/bin/env bash
# Duplicate files benchmark: seekraft-cli dups --content beside jdupes -r, fdupes -r and
# rmlint on the same trees, warm cache, one run, ratios printed (ours / peer).
#   bench/dups.sh [DUPS_TREE] [SOURCE_TREE]
# DUPS_TREE defaults to a gen-dups corpus (made on first use), SOURCE_TREE to the Linux source
# tree of the file search benchmark. The peers only list: nothing is deleted.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dups=${1:-${BENCH_DUPS:-/var/tmp/seekraft-bench/dups}}
src=${2:-${BENCH_SOURCE:-/work/benchdata/linux/linux-source-6.1}}
shared=$here/../shared/bench
if [ ! -d "$dups" ]; then
    mkdir -p "$(dirname "$dups")"
    "$shared/gen-dups" "$dups"
fi
for t in hyperfine jdupes fdupes rmlint; do
    command -v $t >/dev/null || { echo "needs: apt-get install hyperfine jdupes fdupes rmlint" >&2; exit 2; }
done
cli=$here/build/seekraft-cli
[ -x "$cli" ] || cmake --build "$here/build"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# rmlint writes its script into the current folder unless told otherwise: run it from $out.
cd "$out"
trees=("$dups")
[ -d "$src" ] && trees+=("$src")
for tree in "${trees[@]}"; do
    name=$(basename "$tree")
    echo "== $tree"
    # Like the peers: hidden files included, empty files left out (jdupes and rmlint ignore
    # them; fdupes is told so with -n).
    hyperfine --warmup 1 --runs 5 --output=pipe --style basic --export-json "$out/$name.json" \
        -n ours "$cli dups --content --include-hidden --skip-empty --format tab $tree" \
        -n ours-single "$cli dups --content --single --include-hidden --skip-empty --format tab $tree" \
        -n jdupes "jdupes -r -q $tree" \
        -n fdupes "fdupes -r -n -q $tree" \
        -n rmlint "rmlint $tree -r -T df -o fdupes:$out/rmlint.txt"
    python3 - "$out/$name.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
for ours in ("ours", "ours-single"):
    for peer in ("jdupes", "fdupes", "rmlint"):
        print(f"{ours} / {peer}: {r[ours] / r[peer]:.2f}  ({r[ours]:.3f} s / {r[peer]:.3f} s)")
PY
    # What each found: groups and files (ours: blank-line separated groups after the header).
    ours_groups=$("$cli" dups --content --include-hidden --skip-empty --format tab "$tree" |
        tr -d '\r' | awk 'NR>1' | awk 'BEGIN{RS=""}{g++; f+=NF?split($0,a,"\n"):0}END{print g" groups, "f" files"}')
    jd=$(jdupes -r -q "$tree" | awk 'BEGIN{RS=""}{g++; f+=split($0,a,"\n")}END{print g" groups, "f" files"}')
    echo "found: ours $ours_groups; jdupes $jd"
done
