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
    # them; fdupes is told so with -n). "ours" runs with the stored options (multi-threaded
    # walk, looking inside archives); the peers never look inside archives, so the same work
    # is --no-archives.
    o="dups --content --include-hidden --skip-empty --format tab"
    hyperfine --warmup 1 --runs 5 --output=pipe --style basic --export-json "$out/$name.json" \
        -n ours "$cli $o $tree" \
        -n ours-noarch "$cli $o --no-archives $tree" \
        -n ours-single-noarch "$cli $o --single --no-archives $tree" \
        -n jdupes "jdupes -r -q $tree" \
        -n fdupes "fdupes -r -n -q $tree" \
        -n rmlint "rmlint $tree -r -T df -o fdupes:$out/rmlint.txt"
    python3 - "$out/$name.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
for ours in ("ours", "ours-noarch", "ours-single-noarch"):
    for peer in ("jdupes", "fdupes", "rmlint"):
        print(f"{ours} / {peer}: {r[ours] / r[peer]:.2f}  ({r[ours]:.3f} s / {r[peer]:.3f} s)")
PY
    # The same groups: each group as the set of its distinct files (device and inode, as
    # jdupes also lists further hard-link names of a file in a group).
    "$cli" dups --content --include-hidden --skip-empty --format json "$tree" > "$out/ours.json"
    jdupes -r -q "$tree" > "$out/jdupes.txt"
    python3 - "$out/ours.json" "$out/jdupes.txt" <<'PY'
import json, os, sys
def ident(p):
    st = os.lstat(p)
    return (st.st_dev, st.st_ino)
ours = {}
for line in open(sys.argv[1], encoding="utf-8", errors="surrogateescape"):
    r = json.loads(line)
    ours.setdefault(r["group"], set()).add(ident(r["folder"] + r["name"]))
jd, cur = [], set()
for line in open(sys.argv[2], encoding="utf-8", errors="surrogateescape"):
    line = line.rstrip("\n")
    if line:
        cur.add(ident(line))
    elif cur:
        jd.append(cur)
        cur = set()
if cur:
    jd.append(cur)
a = {frozenset(g) for g in ours.values() if len(g) > 1}
b = {frozenset(g) for g in jd if len(g) > 1}
files = sum(len(g) for g in a)
print(f"groups: ours {len(a)} ({files} distinct files), jdupes {len(b)}:",
      "the same groups" if a == b else f"DIFFERENT ({len(a - b)} only ours, {len(b - a)} only jdupes)")
PY
done
