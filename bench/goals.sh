#!/usr/bin/env bash
# The speed goals in one run: each function beside the peer a user would pick instead, side by
# side in one hyperfine run per group (warm cache, output through a pipe, medians), the ratios
# printed (ours / peer), with the machine's cores and load before and after each group.
#   bench/goals.sh
# CORES=0,1 pins ours and every peer to those processors (taskset) for the two-core figures.
# RUNS (default 7) sets the runs per command; WINDOW_RUNS (default 5) the window's searches.
# Corpora (see common.sh): K the kernel tree, T and T400 (gen-tree, 1,000,000 and 400,000
# entries), D (gen-dups), and one ZIP archive each of 1,250 to 10,000 entries; the generated
# ones are made on first use.
#
# The groups and the goals they are read against:
#   find K       --threads / --single <= 1.1 and --threads / fd <= 0.5 (the gap between workers
#                applies only where the folders lie on a rotational disk or a network file
#                system, and is waited only while the disk reads: see the "gap" line)
#   find T400    / fd <= 0.7 on two cores
#   text K       / rg <= 1.0
#   dups D, K    / jdupes -r <= 0.5 (<= 0.7 on two cores), stored options
#   large T      / find | sort | tail <= 0.2 on two cores
#   archives     text and dups --archives on one ZIP: linear in the entries, 10,000 entries
#                / bsdtar -xf <= 2
#   window T     the window's search / seekraft-cli find <= 1.2
set -euo pipefail
. "$(dirname "$0")/common.sh"
runs=${RUNS:-7}
window_runs=${WINDOW_RUNS:-5}
need hyperfine:hyperfine fdfind:fd-find rg:ripgrep jdupes:jdupes bsdtar:libarchive-tools \
    taskset:util-linux
find_cli
ensure_tree "$BENCH_TREE"
ensure_tree "$BENCH_TREE400" 400000
ensure_dups "$BENCH_DUPS"
ensure_entry_zips "$BENCH_ZIPS"
linux_ready || exit 2
K=$BENCH_LINUX

pin=""
[ -n "${CORES:-}" ] && pin="taskset -c $CORES "
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# group NAME RATIO... -- HYPERFINE-ARGUMENTS: one side-by-side run, then its ratios.
group() {
    local name=$1 pairs=()
    shift
    while [ "$1" != "--" ]; do
        pairs+=("$1")
        shift
    done
    shift
    echo "== $name"
    hyperfine --warmup 1 --runs "$runs" --output=pipe --style none --export-json "$out/$name.json" \
        "$@" >/dev/null 2>"$out/$name.err" || {
        cat "$out/$name.err" >&2
        exit 1
    }
    ratios "$out/$name.json" "${pairs[@]}"
    echo "   load $(cut -d' ' -f1-3 /proc/loadavg)"
}

machine_line
echo "processors: ${CORES:-all $(nproc)} (taskset on both sides when pinned)"
gap=no
"$cli" find --single -m '*.c' --format tab "$K" >/dev/null # warms the cache
python3 - "$K" <<'PY' && gap=yes
import os, sys
# The gap applies when the kernel tree's disk says it is rotational.
dev = os.stat(sys.argv[1]).st_dev
path = "/sys/dev/block/%d:%d" % (os.major(dev), os.minor(dev))
real = os.path.realpath(path)
for f in (real + "/queue/rotational", real + "/../queue/rotational"):
    if os.path.exists(f):
        sys.exit(0 if open(f).read().strip() == "1" else 1)
sys.exit(1)
PY
# As the peers: no archive entries, hidden and empty files kept, links not followed.
find="find --no-archives --keep-empty --include-hidden --format tab -m '*.c'"
# The gap is waited only while the disk reads: a warm run's workers tell how they started.
gaps=$(eval "SKR_SHOW_GAPS=1 $pin$cli $find --threads $K" 2>&1 >/dev/null | sed -n 's/.*workers: //p')
echo "gap: $gap (the kernel tree's disk says it is rotational); warm run: ${gaps:-no gap}"
group find-K ours-threads/ours-single ours-threads/fd ours-single/fd -- \
    -n ours-threads "$pin$cli $find --threads $K" \
    -n ours-single "$pin$cli $find --single $K" \
    -n fd "${pin}fdfind -uu --glob '*.c' $K"

group find-T400 ours-threads/fd ours-single/fd -- \
    -n ours-threads "$pin$cli $find --threads $BENCH_TREE400" \
    -n ours-single "$pin$cli $find --single $BENCH_TREE400" \
    -n fd "${pin}fdfind -uu --glob '*.c' $BENCH_TREE400"

group text-K ours/rg ours-rare/rg-rare -- \
    -n ours "$pin$cli text --no-archives --text mutex_lock --line --line-numbers --format tab $K" \
    -n rg "${pin}rg -uu -F -i -n mutex_lock $K" \
    -n ours-rare "$pin$cli text --no-archives --text heisenbug --line --line-numbers --format tab $K" \
    -n rg-rare "${pin}rg -uu -F -i -n heisenbug $K"

dups="dups --content --include-hidden --skip-empty --format tab"
group dups ours-D/jdupes-D ours-K/jdupes-K -- \
    -n ours-D "$pin$cli $dups $BENCH_DUPS" \
    -n jdupes-D "${pin}jdupes -r -q $BENCH_DUPS" \
    -n ours-K "$pin$cli $dups $K" \
    -n jdupes-K "${pin}jdupes -r -q $K"

group large-T ours/find-sort ours-no-archives/find-sort -- \
    -n ours "$pin$cli large --threads -n 10 --format tab $BENCH_TREE" \
    -n ours-no-archives "$pin$cli large --threads --no-archives -n 10 --format tab $BENCH_TREE" \
    -n find-sort "${pin}find $BENCH_TREE -type f -printf '%s %p\n' | sort -n | tail -10"

x=$out/extracted
zips=()
for n in 1250 2500 5000 10000; do
    zips+=(-n "text-$n" "$pin$cli text --archives --text needle --format tab $BENCH_ZIPS/$n")
done
group archives text-10000/bsdtar dups-10000/bsdtar find-10000/bsdtar text-5000/text-2500 \
    text-10000/text-5000 -- "${zips[@]}" \
    -n dups-10000 "$pin$cli dups --archives --keep-empty --format tab $BENCH_ZIPS/10000" \
    -n find-10000 "$pin$cli find --archives --format tab $BENCH_ZIPS/10000" \
    -n bsdtar --prepare "rm -rf $x && mkdir $x" \
    "${pin}bsdtar -xf $BENCH_ZIPS/10000/entries.10000.zip -C $x"

echo "== window-T (the window's search from \"Search\" to the whole list, and seekraft-cli find)"
bench_program resultpage_bench 2>/dev/null
mkdir -p "$out/config" "$out/cache"
XDG_CONFIG_HOME="$out/config" XDG_CACHE_HOME="$out/cache" QT_QPA_OFFSCREEN_NO_GLX=1 \
    $pin"$prog" "$BENCH_TREE" "$cli" "$window_runs" 2>/dev/null | tail -1
echo "   load $(cut -d' ' -f1-3 /proc/loadavg)"
machine_line
