#!/usr/bin/env bash
# Largest-files benchmark: seekraft-cli large against find | sort | tail on the same tree, warm
# cache, hyperfine medians measured side by side in one run, ratios printed (ours / peer).
# "ours" looks inside archives as the option's default says (find does not); "ours-no-archives"
# does the same work as find.
#   bench/large.sh [TREE] [N]
# TREE defaults to $BENCH_TREE (the gen-tree corpus, made on first use), N to 10. RUNS (default
# 5) sets the runs per command. See common.sh for the other variables.
set -euo pipefail
. "$(dirname "$0")/common.sh"
tree=${1:-$BENCH_TREE}
n=${2:-10}
runs=${RUNS:-5}
need hyperfine:hyperfine
find_cli
[ "$tree" = "$BENCH_TREE" ] && ensure_tree "$tree"
[ -d "$tree" ] || { echo "no tree at $tree" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
machine_line
hyperfine --warmup 1 --runs "$runs" --output=pipe --style basic --export-json "$out/large.json" \
    -n ours "$cli large --threads -n $n --format tab $tree" \
    -n ours-no-archives "$cli large --threads --no-archives -n $n --format tab $tree" \
    -n find-sort "find $tree -type f -printf '%s %p\n' | sort -n | tail -$n"
ratios "$out/large.json" ours/find-sort ours-no-archives/find-sort
# The same sizes, largest first (names may differ where sizes tie).
"$cli" large --threads --no-archives -n "$n" --format json "$tree" |
    sed -n 's/.*"size":\([0-9]*\).*/\1/p' >"$out/ours"
find "$tree" -type f -printf '%s\n' | sort -rn | awk -v n="$n" 'NR <= n' >"$out/find"
if cmp -s "$out/ours" "$out/find"; then
    echo "  sizes: the same $(wc -l <"$out/ours") as find"
else
    echo "  sizes: DIFFERENT from find's"
    paste "$out/ours" "$out/find"
fi
machine_line
