#!/usr/bin/env bash
# Regular expressions on the kernel tree: results against the peers (oracle) and speed.
#   bench/regex.sh [oracle|speed|all] [TREE]
# oracle: for each text pattern below, the files and line numbers of
#   seekraft-cli text --regex P --line-numbers     equal those of   rg -uu -n -e P
#   (--case-free patterns with -i, without --case), and for each name pattern the paths of
#   seekraft-cli find --regex P                     equal those of   fdfind -uu -i P
#   (files, links and other entries that are no folders, as find lists them).
#   rg leaves out files it takes for binary (a zero byte in the first block); ours searches them
#   as text, so rg also runs with -a, and a difference that only -a removes is reported as such.
# speed: hyperfine, ours and rg side by side in one run for each text pattern (RUNS, default 5),
#   and the plain text search (--text mutex_lock) against its own figure beside it.
# TREE defaults to $BENCH_LINUX.
set -euo pipefail
. "$(dirname "$0")/common.sh"
what=${1:-all}
tree=${2:-$BENCH_LINUX}
runs=${RUNS:-5}
need rg:ripgrep fdfind:fd-find hyperfine:hyperfine python3:python3
find_cli
[ -d "$tree" ] || {
    echo "no tree at $tree" >&2
    exit 2
}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
opts=(--no-archives --include-hidden --include-system --keep-empty)

# Pattern and whether it matches case (c) or not (i).
text_patterns=('mutex_(un)?lock\(' c '\bstruct\s+\w+_ops\b' c '[A-Z]{4,}_MAX\b' c
               '^#include\s+<linux/' c '(?i)heisen\w+' c 'spin_lock(_irq)?' i
               'zz_no_such_symbol_q[0-9]+' c)
name_patterns=('^Kconfig' '\.(rs|S)$' 'mutex' '^[a-z]+_[0-9]+\.c$' 'no_such_name_[0-9]{9}')

# Our text search as "path:line" lines, sorted.
ours_lines() {
    { "$cli" text "${opts[@]}" --regex "$1" ${2:+--case} --line-numbers --format json "$tree" ||
        true; } |
        python3 -c '
import json, sys
path = None
for l in sys.stdin:
    r = json.loads(l)
    if r["kind"] == 3:
        print(path + ":" + r["line"].split(":", 1)[0])
    else:
        path = r["folder"] + r["name"]
' | LC_ALL=C sort
}
rg_lines() {
    { rg -uu -n --no-heading --with-filename $3 ${2:--i} -e "$1" "$tree" 2>/dev/null || true; } |
        python3 -c '
import sys
for l in sys.stdin.buffer:
    p, n, _ = l.split(b":", 2)
    sys.stdout.buffer.write(p + b":" + n + b"\n")
' | LC_ALL=C sort
}

oracle() {
    local i p c ok=0 bad=0
    echo "== text: seekraft-cli text --regex P --line-numbers  vs  rg -uu -n -e P"
    for ((i = 0; i < ${#text_patterns[@]}; i += 2)); do
        p=${text_patterns[i]} c=${text_patterns[i + 1]}
        local cs=""
        [ "$c" = c ] && cs=1
        ours_lines "$p" "$cs" >"$out/ours"
        rg_lines "$p" "${cs:+-s}" "" >"$out/rg"
        rg_lines "$p" "${cs:+-s}" -a >"$out/rga"
        local n_o n_r n_a
        n_o=$(wc -l <"$out/ours") n_r=$(wc -l <"$out/rg") n_a=$(wc -l <"$out/rga")
        if cmp -s "$out/ours" "$out/rg"; then
            printf '  equal     %-28s %7d lines in %5d files\n' "$p" "$n_o" \
                "$(cut -d: -f1 "$out/ours" | uniq | wc -l)"
            ok=$((ok + 1))
        elif cmp -s "$out/ours" "$out/rga"; then
            printf '  equal -a  %-28s %7d lines (rg without -a: %d; it skips binary files:%s)\n' \
                "$p" "$n_o" "$n_r" "$(comm -23 "$out/ours" "$out/rg" | cut -d: -f1 | uniq |
                    sed "s|^$tree/| |" | head -3 | tr '\n' ' ')"
            ok=$((ok + 1))
        else
            printf '  DIFFERENT %-28s ours %d, rg %d, rg -a %d lines\n' "$p" "$n_o" "$n_r" "$n_a"
            diff "$out/ours" "$out/rga" | head -5 | sed 's/^/    /'
            bad=$((bad + 1))
        fi
    done
    echo "== names: seekraft-cli find --regex P  vs  fdfind -uu -i P (no folders)"
    for p in "${name_patterns[@]}"; do
        { "$cli" find "${opts[@]}" --regex "$p" --format json "$tree" || true; } |
            python3 -c '
import json, sys
for l in sys.stdin:
    r = json.loads(l)
    print((r["folder"] + r["name"]).rstrip("/"))
' | LC_ALL=C sort >"$out/ours"
        { fdfind -uu -i -t f -t l -t s -t p -a "$p" "$tree" || true; } | LC_ALL=C sort >"$out/fd"
        if cmp -s "$out/ours" "$out/fd"; then
            printf '  equal     %-28s %7d names\n' "$p" "$(wc -l <"$out/ours")"
            ok=$((ok + 1))
        else
            printf '  DIFFERENT %-28s ours %d, fd %d\n' "$p" "$(wc -l <"$out/ours")" \
                "$(wc -l <"$out/fd")"
            diff "$out/ours" "$out/fd" | head -5 | sed 's/^/    /'
            bad=$((bad + 1))
        fi
    done
    echo "oracle: $ok equal, $bad different"
}

speed() {
    local i p c
    machine_line
    for ((i = 0; i < ${#text_patterns[@]}; i += 2)); do
        p=${text_patterns[i]} c=${text_patterns[i + 1]}
        local ours="$cli text ${opts[*]} --regex '$p' --line-numbers" peer="rg -uu -n -e '$p'"
        [ "$c" = c ] && ours+=" --case" || peer+=" -i"
        echo "== $p"
        hyperfine -N -i --warmup 1 --runs "$runs" --output=pipe --style none \
            --export-json "$out/t.json" -n ours "$ours $tree" -n rg "$peer $tree" >/dev/null 2>&1
        ratios "$out/t.json" ours/rg
    done
    echo "== plain text, no regular expression: --text mutex_lock (see bench/text.sh)"
    hyperfine -N --warmup 1 --runs "$runs" --output=pipe --style none --export-json "$out/p.json" \
        -n ours "$cli text ${opts[*]} --text mutex_lock --line --line-numbers $tree" \
        -n rg "rg -uu -F -i -n mutex_lock $tree" >/dev/null 2>&1
    ratios "$out/p.json" ours/rg
    machine_line
}

case $what in
oracle) oracle ;;
speed) speed ;;
*)
    oracle
    speed
    ;;
esac
