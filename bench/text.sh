#!/usr/bin/env bash
# Text search benchmark: seekraft-cli text (fixed text, case-insensitive, found lines with line
# numbers) beside ripgrep and grep -r on the same tree, warm cache, hyperfine medians measured
# side by side in one run, ratios printed (ours / peer; at most 1.0 is the goal against rg).
#   bench/text.sh [TREE FREQUENT RARE]...
# Without arguments: the kernel tree at $BENCH_LINUX (skipped with a note when absent) and the
# gen-tree corpus at $BENCH_TREE (made on first use), both with mutex_lock and heisenbug.
# RUNS (default 5) sets the runs per command; GREP=0 leaves grep -r out (it is slow).
# The walk runs on one thread; plain files are searched on helper threads ("ours", by the
# machine) or on the walk's thread ("ours-1", SKR_TEXT_THREADS=0, set beside rg -j1). rg does
# not look inside archives: "-na" runs are ours with --no-archives, the same work ("ours" looks
# inside, as stored by default; on gen-tree that opens its fake .zip files on the walk).
set -euo pipefail
. "$(dirname "$0")/common.sh"
runs=${RUNS:-5}
need hyperfine:hyperfine rg:ripgrep
find_cli
if [ $# -eq 0 ]; then
    ensure_tree "$BENCH_TREE"
    if linux_ready; then set -- "$BENCH_LINUX" mutex_lock heisenbug; fi
    set -- "$@" "$BENCH_TREE" mutex_lock heisenbug
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
machine_line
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
        peers=(-n rg "rg -uu -F -i -n $pat $tree" -n rg-j1 "rg -uu -j1 -F -i -n $pat $tree")
        pairs=(ours-na/rg ours/rg ours-1-na/rg-j1)
        if [ "${GREP:-1}" != 0 ]; then
            peers+=(-n grep "grep -r -F -i -n $pat $tree")
            pairs+=(ours-na/grep)
        fi
        # hyperfine runs each command's runs in a block: a change of load between blocks shows
        # in the ratios, so compare runs at a steady load.
        hyperfine -N --warmup 1 --runs "$runs" --output=pipe --style none --export-json "$json" \
            -n ours "$cli text --text $pat --line --line-numbers $tree" \
            -n ours-na "$cli text --no-archives --text $pat --line --line-numbers $tree" \
            -n ours-1-na \
            "env SKR_TEXT_THREADS=0 $cli text --no-archives --text $pat --line --line-numbers $tree" \
            "${peers[@]}" >/dev/null 2>&1
        ratios "$json" "${pairs[@]}"
        # The same lines are found: ours lists each file's record before its lines.
        want=$(manifest_value "$tree" "text_${pat}_lines" || true)
        printf '  lines: ours %s, rg %s%s\n' \
            "$("$cli" text --no-archives --text "$pat" --line --line-numbers --format json "$tree" |
                grep -c '"kind":3' || true)" \
            "$(rg -uu -F -i -n "$pat" "$tree" | wc -l)" "${want:+, expected $want (manifest)}"
    done
done
machine_line
