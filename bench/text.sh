#!/usr/bin/env bash
# Text search benchmark: seekraft-cli text (fixed text, case-insensitive, found lines with line
# numbers) beside ripgrep on the same tree, warm cache, hyperfine medians measured side by side
# in one run, ratios printed (ours / peer; at most 1.0 is the goal against rg).
#   bench/text.sh [TREE FREQUENT RARE]...
# Without arguments: Debian's linux-source-6.1 (mutex_lock, heisenbug) and the gen-tree corpus
# (the text patterns of its manifest). RUNS (default 5) sets the runs per command.
# The walk runs on one thread; plain files are searched on helper threads ("ours", by the
# machine) or on the walk's thread ("ours-1", SKR_TEXT_THREADS=0, set beside rg -j1). rg does
# not look inside archives: "-na" runs are ours with --no-archives, the same work ("ours" looks
# inside, as stored by default; on gen-tree that opens 55,000 fake archives on the walk).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
if [ $# -eq 0 ]; then
    set -- "${BENCH_LINUX:-/work/benchdata/linux/linux-source-6.1}" mutex_lock heisenbug \
        "${BENCH_TREE:-/work/benchdata/tree}" mutex_lock heisenbug
fi
command -v hyperfine >/dev/null && command -v rg >/dev/null || {
    echo "needs: apt-get install hyperfine ripgrep" >&2
    exit 2
}
cli=${SKR_CLI:-$here/build/seekraft-cli}
[ -x "$cli" ] || cmake --build "$here/build"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
nproc_=$(nproc)
echo "machine: $nproc_ cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
    "load $(cut -d' ' -f1-3 /proc/loadavg)"
while [ $# -ge 3 ]; do
    tree=$1 frequent=$2 rare=$3
    shift 3
    [ -d "$tree" ] || {
        echo "no tree at $tree" >&2
        continue
    }
    for pat in "$frequent" "$rare"; do
        echo "== $(basename "$tree"): $pat"
        json=$out/$(basename "$tree")-$pat.json
        # hyperfine runs each command's runs in a block: a change of load between blocks shows
        # in the ratios, so compare runs at a steady load.
        hyperfine -N --warmup 1 --runs "$runs" --output=pipe --style none --export-json "$json" \
            -n ours "$cli text --text $pat --line --line-numbers $tree" \
            -n ours-na "$cli text --no-archives --text $pat --line --line-numbers $tree" \
            -n rg "rg -uu -F -i -n $pat $tree" \
            -n ours-1-na \
            "env SKR_TEXT_THREADS=0 $cli text --no-archives --text $pat --line --line-numbers $tree" \
            -n rg-j1 "rg -uu -j1 -F -i -n $pat $tree" >/dev/null 2>&1
        python3 - "$json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
for ours, peer in (("ours-na", "rg"), ("ours", "rg"), ("ours-1-na", "rg-j1")):
    print(f"  {ours:9s} / {peer:5s}: {r[ours] / r[peer]:5.2f}  ({r[ours]:.3f} s / {r[peer]:.3f} s)")
PY
        # The same lines are found: ours lists each file's record before its lines.
        printf '  lines: ours %s, rg %s\n' \
            "$("$cli" text --text "$pat" --line --line-numbers --format json "$tree" |
                grep -c '"kind":3' || true)" \
            "$(rg -uu -F -i -n "$pat" "$tree" | wc -l)"
    done
done
