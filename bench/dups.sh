#!/usr/bin/env bash
# Duplicate files benchmark: seekraft-cli dups --content beside jdupes -r, fdupes -r and
# rmlint on the same trees, warm cache, hyperfine medians measured side by side in one run,
# ratios printed (ours / peer). The peers only list: nothing is deleted.
#   bench/dups.sh [DUPS_TREE] [SOURCE_TREE]
# DUPS_TREE defaults to $BENCH_DUPS (the gen-dups corpus, made on first use), SOURCE_TREE to the
# kernel tree at $BENCH_LINUX (skipped with a note when absent). RUNS (default 5) sets the runs
# per command. See common.sh for the other variables.
set -euo pipefail
. "$(dirname "$0")/common.sh"
dups=${1:-$BENCH_DUPS}
runs=${RUNS:-5}
need hyperfine:hyperfine jdupes:jdupes fdupes:fdupes rmlint:rmlint
find_cli
[ "$dups" = "$BENCH_DUPS" ] && ensure_dups "$dups"
trees=("$dups")
if [ $# -ge 2 ]; then
    trees+=("$2")
elif linux_ready; then
    trees+=("$BENCH_LINUX")
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# rmlint writes its script into the current folder unless told otherwise: run it from $out.
cd "$out"
machine_line
for tree in "${trees[@]}"; do
    [ -d "$tree" ] || {
        echo "no tree at $tree" >&2
        continue
    }
    name=$(basename "$tree")
    echo "== $tree"
    # Like the peers: hidden files included, empty files left out (jdupes and rmlint ignore
    # them; fdupes is told so with -n). "ours" runs with the stored options (multi-threaded
    # walk, looking inside archives); the peers never look inside archives, so the same work
    # is --no-archives.
    o="dups --content --include-hidden --skip-empty --format tab"
    hyperfine --warmup 1 --runs "$runs" --output=pipe --style basic --export-json "$out/$name.json" \
        -n ours "$cli $o $tree" \
        -n ours-noarch "$cli $o --no-archives $tree" \
        -n ours-single-noarch "$cli $o --single --no-archives $tree" \
        -n jdupes "jdupes -r -q $tree" \
        -n fdupes "fdupes -r -n -q $tree" \
        -n rmlint "rmlint $tree -r -T df -o fdupes:$out/rmlint.txt"
    pairs=()
    for ours in ours ours-noarch ours-single-noarch; do
        for peer in jdupes fdupes rmlint; do pairs+=("$ours/$peer"); done
    done
    ratios "$out/$name.json" "${pairs[@]}"
    # The same groups: each group as the set of its distinct files (device and inode, as
    # jdupes also lists further hard-link names of a file in a group).
    "$cli" dups --content --include-hidden --skip-empty --no-archives --format json "$tree" >"$out/ours.json"
    jdupes -r -q "$tree" >"$out/jdupes.txt"
    python3 - "$out/ours.json" "$out/jdupes.txt" "$(manifest_value "$tree" groups || true)" <<'PY'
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
want = f", expected {sys.argv[3]} (manifest)" if sys.argv[3] else ""
print(f"  groups: ours {len(a)} ({files} distinct files), jdupes {len(b)}{want}:",
      "the same groups" if a == b else f"DIFFERENT ({len(a - b)} only ours, {len(b - a)} only jdupes)")
PY
done
machine_line
