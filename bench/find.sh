#!/usr/bin/env bash
# File search benchmark: seekraft-cli find beside GNU find -printf, fd and the physical floor
# (walkfloor: list and lstat every entry, on one thread and on one per core) on the same tree,
# warm cache, hyperfine medians measured side by side in one run, ratios printed (ours / peer).
#   bench/find.sh [TREE] [MASK]
# TREE defaults to $BENCH_TREE (the gen-tree corpus, made on first use); MASK to *.c.
# RUNS (default 7) sets the runs per command; SKR_READ_AHEAD=N the helper threads that read
# folders ahead of the walks of a run (0: none). See common.sh for the other variables.
set -euo pipefail
. "$(dirname "$0")/common.sh"
tree=${1:-$BENCH_TREE}
mask=${2:-*.c}
runs=${RUNS:-7}
need hyperfine:hyperfine fdfind:fd-find cc:gcc
find_cli
[ "$tree" = "$BENCH_TREE" ] && ensure_tree "$tree"
[ -d "$tree" ] || { echo "no tree at $tree" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
build_walkfloor "$out/walkfloor"
cores=$(nproc)
machine_line
# Like the peers' runs: hidden entries included, links not followed; ours never hides empty
# files here (--keep-empty), and "-archives" also lists the entries inside archives.
opts="--no-archives --keep-empty --include-hidden --format tab -m '$mask'"
hyperfine --warmup 1 --runs "$runs" --output=pipe --style basic --export-json "$out/find.json" \
    -n ours-threads "$cli find --threads $opts $tree" \
    -n ours-single "$cli find --single $opts $tree" \
    -n ours-threads-archives "$cli find --threads --archives --keep-empty --include-hidden --format tab -m '$mask' $tree" \
    -n find "find $tree -iname '$mask' -printf '%s %T@ %p\n'" \
    -n fd "fdfind -uu --glob '$mask' $tree" \
    -n floor "$out/walkfloor -t $cores $tree" \
    -n floor-1 "$out/walkfloor -t 1 $tree"
ratios "$out/find.json" ours-threads/find ours-threads/fd ours-threads/floor \
    ours-single/find ours-single/fd ours-single/floor-1 \
    ours-threads-archives/fd ours-threads-archives/floor
# The same entries are found (ours as JSON: one line a record).
want=$([ "$mask" = '*.c' ] && manifest_value "$tree" match_c_nocase || true)
[ -n "$want" ] && printf '%8d  expected (manifest)\n' "$want"
for c in "$cli find --threads ${opts/--format tab/--format json} $tree" \
    "find $tree -iname '$mask' -printf '%s %T@ %p\n'" "fdfind -uu --glob '$mask' $tree"; do
    printf '%8d  %s\n' "$(eval "$c" | wc -l)" "$c"
done
machine_line
