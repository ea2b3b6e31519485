#!/usr/bin/env bash
# File search benchmark: seekraft-cli find beside find -printf, fd and the physical floor
# (walkfloor: list and stat every entry on 15 threads) on the same tree, warm cache, one run,
# ratios printed (ours / peer).
#   bench/find.sh [TREE] [MASK]
# TREE defaults to a gen-tree tree of one million entries, made on first use.
# SKR_READ_AHEAD=N sets the helper threads that read folders ahead of the walks of a run (0: none).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-${BENCH_TREE:-/var/tmp/seekraft-bench/tree}}
mask=${2:-*.c}
shared=${SKR_SHARED:-$here/../shared}/bench
if [ ! -d "$tree" ]; then
    mkdir -p "$(dirname "$tree")"
    "$shared/gen-tree" "$tree"
fi
command -v hyperfine >/dev/null && command -v fdfind >/dev/null || {
    echo "needs: apt-get install hyperfine fd-find" >&2; exit 2; }
cli=$here/build/seekraft-cli
[ -x "$cli" ] || cmake --build "$here/build"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cc -O2 -pthread -o "$out/walkfloor" "$shared/walkfloor.c"
opts="--no-archives --keep-empty --include-hidden --format tab -m '$mask'"
hyperfine --warmup 1 --runs 7 --output=pipe --style basic --export-json "$out/find.json" \
    -n ours-threads "$cli find --threads $opts $tree" \
    -n ours-single "$cli find --single $opts $tree" \
    -n ours-threads-archives "$cli find --threads --archives --keep-empty --include-hidden --format tab -m '$mask' $tree" \
    -n find "find $tree -iname '$mask' -printf '%s %T@ %p\n'" \
    -n fd "fdfind -uu --glob '$mask' $tree" \
    -n floor "$out/walkfloor -t 15 $tree"
python3 - "$out/find.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
for ours in ("ours-threads", "ours-single", "ours-threads-archives"):
    for peer in ("find", "fd", "floor"):
        print(f"{ours} / {peer}: {r[ours] / r[peer]:.2f}  ({r[ours]:.3f} s / {r[peer]:.3f} s)")
PY
for c in "$cli find --threads $opts $tree" \
         "find $tree -iname '$mask' -printf '%s %T@ %p\n'" "fdfind -uu --glob '$mask' $tree"; do
    printf '%8d  %s\n' "$(eval "$c" | wc -l)" "$c"
done
