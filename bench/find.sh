#!/usr/bin/env bash
# File search benchmark: seekraft-cli find beside find -printf and fd on the same tree, warm
# cache, one run, ratios printed (ours / peer).
#   bench/find.sh [TREE] [MASK]
# TREE defaults to a gen-tree tree of one million entries, made on first use.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-${BENCH_TREE:-/var/tmp/seekraft-bench/tree}}
mask=${2:-*.c}
shared=$here/../shared/bench
if [ ! -d "$tree" ]; then
    mkdir -p "$(dirname "$tree")"
    "$shared/gen-tree" "$tree"
fi
command -v hyperfine >/dev/null && command -v fdfind >/dev/null || {
    echo "needs: apt-get install hyperfine fd-find" >&2; exit 2; }
cli=$here/build/seekraft-cli
[ -x "$cli" ] || cmake --build "$here/build"
out=$(mktemp -d)
hyperfine --warmup 1 --runs 5 --output=pipe --style basic --export-json "$out/find.json" \
    -n ours-single "$cli find --single --no-archives --keep-empty --include-hidden --format tab -m '$mask' $tree" \
    -n ours-threads "$cli find --threads --no-archives --keep-empty --include-hidden --format tab -m '$mask' $tree" \
    -n ours-single-archives "$cli find --single --archives --keep-empty --include-hidden --format tab -m '$mask' $tree" \
    -n find "find $tree -iname '$mask' -printf '%s %T@ %p\n'" \
    -n fd "fdfind -uu --glob '$mask' $tree"
python3 - "$out/find.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
for ours in ("ours-single", "ours-threads", "ours-single-archives"):
    for peer in ("find", "fd"):
        print(f"{ours} / {peer}: {r[ours] / r[peer]:.2f}  ({r[ours]:.3f} s / {r[peer]:.3f} s)")
PY
for c in "$cli find --single --keep-empty --include-hidden --format tab -m '$mask' $tree" \
         "find $tree -iname '$mask' -printf '%s %T@ %p\n'" "fdfind -uu --glob '$mask' $tree"; do
    printf '%8d  %s\n' "$(eval "$c" | wc -l)" "$c"
done
rm -rf "$out"
