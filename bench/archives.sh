#!/usr/bin/env bash
# Archive listing benchmark: a file search over a tree of 1,000 ZIP archives of 100 entries
# each (every entry matches, so all 100,000 are found) against `bsdtar -tvf` over the same
# archives, warm cache, one run, ratios printed (ours / peer).
#   bench/archives.sh [TREE]
# TREE defaults to /var/tmp/seekraft-bench/archives, made on first use (about 10 s).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${1:-${BENCH_ARCHIVES:-/var/tmp/seekraft-bench/archives}}
command -v hyperfine >/dev/null && command -v bsdtar >/dev/null && command -v zip >/dev/null || {
    echo "needs: apt-get install hyperfine libarchive-tools zip" >&2; exit 2; }
if [ ! -d "$tree" ]; then
    # 100 entry files of 100 B to 10 KB in three folders, zipped into ten folders of 100 archives;
    # one entry per archive differs, so no two archives are alike.
    stage=$(mktemp -d)
    mkdir -p "$stage/src/a" "$stage/src/b/c"
    for k in $(seq 0 99); do
        case $((k % 3)) in 0) d=src;; 1) d=src/a;; *) d=src/b/c;; esac
        head -c $((100 + k * 100)) /dev/zero | tr '\0' 'x' > "$stage/$d/entry$k.txt"
    done
    mkdir -p "$tree"
    for i in $(seq 0 999); do
        dir="$tree/d$((i / 100))"
        mkdir -p "$dir"
        echo "archive $i" > "$stage/src/entry0.txt"
        (cd "$stage/src" && zip -q -r -X "$dir/archive$i.zip" .)
    done
    rm -rf "$stage"
fi
cli=$here/build/seekraft-cli
[ -x "$cli" ] || cmake --build "$here/build"
out=$(mktemp -d)
hyperfine --warmup 1 --runs 5 --output=pipe --style basic --export-json "$out/arch.json" \
    -n ours-single "$cli find --single --archives --format tab -m '*.txt' $tree" \
    -n ours-threads "$cli find --threads --archives --format tab -m '*.txt' $tree" \
    -n ours-no-archives "$cli find --single --no-archives --format tab -m '*.zip' $tree" \
    -n bsdtar "find $tree -name '*.zip' -exec bsdtar -tvf {} ';'"
python3 - "$out/arch.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
for ours in ("ours-single", "ours-threads"):
    print(f"{ours} / bsdtar: {r[ours] / r['bsdtar']:.2f}  ({r[ours]:.3f} s / {r['bsdtar']:.3f} s)")
print(f"listing cost: ours-single / ours-no-archives: {r['ours-single'] / r['ours-no-archives']:.1f}"
      f"  ({r['ours-single']:.3f} s / {r['ours-no-archives']:.3f} s)")
PY
printf '%8d  entries found by us\n' "$("$cli" find --single --archives --format json -m '*.txt' "$tree" | grep -c '"kind":6')"
printf '%8d  entries listed by bsdtar\n' "$(find "$tree" -name '*.zip' -exec bsdtar -tf {} ';' | grep -c '\.txt$')"
rm -rf "$out"
