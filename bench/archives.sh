#!/usr/bin/env bash
# Archive listing benchmark: a file search over a tree of 1,000 ZIP archives of 100 entries
# each (every entry matches, so all 100,000 are found) against `bsdtar -tvf` over the same
# archives, warm cache, hyperfine medians measured side by side in one run, ratios printed
# (ours / peer; ours-single / ours-no-archives is what listing the archives costs).
#   bench/archives.sh [TREE]
# TREE defaults to $BENCH_ARCHIVES, made on first use (about 10 s). RUNS (default 5) sets the
# runs per command. See common.sh for the other variables.
set -euo pipefail
. "$(dirname "$0")/common.sh"
tree=${1:-$BENCH_ARCHIVES}
runs=${RUNS:-5}
need hyperfine:hyperfine bsdtar:libarchive-tools
find_cli
[ "$tree" = "$BENCH_ARCHIVES" ] && ensure_archives "$tree"
[ -d "$tree" ] || { echo "no tree at $tree" >&2; exit 2; }
machine_line
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
hyperfine --warmup 1 --runs "$runs" --output=pipe --style basic --export-json "$out/arch.json" \
    -n ours-single "$cli find --single --archives --format tab -m '*.txt' $tree" \
    -n ours-threads "$cli find --threads --archives --format tab -m '*.txt' $tree" \
    -n ours-no-archives "$cli find --single --no-archives --format tab -m '*.zip' $tree" \
    -n bsdtar "find $tree -name '*.zip' -exec bsdtar -tvf {} ';'"
ratios "$out/arch.json" ours-single/bsdtar ours-threads/bsdtar ours-single/ours-no-archives
printf '%8d  entries found by us\n' "$("$cli" find --single --archives --format json -m '*.txt' "$tree" | grep -c '"kind":6')"
printf '%8d  entries listed by bsdtar\n' "$(find "$tree" -name '*.zip' -exec bsdtar -tf {} ';' | grep -c '\.txt$')"
machine_line
