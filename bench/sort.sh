#!/usr/bin/env bash
# The record sorter against the I/O floor: one million found-file records (804 MB) sorted by
# order 2 (name, folder, size) and order 11 (size, name), against `cp` of the same file to a new
# file. "file" sorts the file of records as the sorter's call interface does; "list" sorts a
# record list as a search leaves it (5000 records in memory, the rest in its spill file, on
# disk) with RecordList::Sort, which also writes out the block, replaces the spill file and
# reloads.
# Every sort runs right after a cp of its input (REPEAT times each, the page cache warm); every
# run writes a new file, deleted before the next. Printed are the median seconds of the sort
# and of its cp runs, the median of the ratios sort / cp of each pair, the peak private memory
# (sampled every millisecond) and the maximum resident set, which also counts the pages of the
# mapped input (page cache, not memory of the sorter).
#   bench/sort.sh [RECORDS] [WORK_DIR] [REPEAT]     (defaults: 1000000, /var/tmp, 5)
# SORT_MIB=N sets the sorter's memory limit in MiB (default 64).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
work=$(mktemp -d "${2:-/var/tmp}/skr-sortbench-XXXXXX")
repeat=${3:-5}
mib=${SORT_MIB:-0}
trap 'rm -rf "$work"' EXIT

if [ ! -f "$here/build/libseekraft_core.a" ]; then
    cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSEEKRAFT_GUI=OFF >/dev/null
    cmake --build "$here/build" -j6 >/dev/null
fi
g++ -std=c++20 -O2 -I"$here" "$here/bench/sort_bench.cpp" "$here/build/libseekraft_core.a" \
    $(pkg-config --libs libarchive) -lpthread -o "$work/sort_bench"

"$work/sort_bench" gen "$work/records" "$n"
bytes=$(stat -c %s "$work/records")
mkdir "$work/lists"
echo "records: $n ($((bytes / 1000000)) MB), work folder: $work, $repeat runs each"
cat "$work/records" >/dev/null # warm the cache the same way for every run

secs() { local t0 t1; t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N); awk "BEGIN { print $t1 - $t0 }"; }
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A times cps ratios info
add() { # what sort_seconds cp_seconds
    times[$1]="${times[$1]:-} $2"
    cps[$1]="${cps[$1]:-} $3"
    ratios[$1]="${ratios[$1]:-} $(awk "BEGIN { printf \"%.2f\", $2 / $3 }")"
}
for _ in $(seq "$repeat"); do
    for order in 2 11; do
        # Each sort right after cp of its input, so that both meet the same state of the system.
        c=$(secs cp "$work/records" "$work/copy")
        rm -f "$work/copy" "$work/sorted"
        read -r status one rss_kb priv_kb recs runs passes < \
            <("$work/sort_bench" sort "$work/records" "$work/sorted" "$order" "$mib")
        [ "$status" = ok ] || { echo "sort by order $order failed"; exit 1; }
        rm -f "$work/sorted" # no output of one run is left dirty in the cache for the next
        add "file$order" "$one" "$c"
        info[file$order]="$((priv_kb / 1024)) MB private, $((rss_kb / 1024)) MB resident ($runs runs, $passes merge passes)"
    done
    for order in 2 11; do
        read -r status one rss_kb priv_kb c < \
            <("$work/sort_bench" list "$work/lists" "$n" "$order" "$mib")
        [ "$status" = ok ] || { echo "list sort by order $order failed"; exit 1; }
        add "list$order" "$one" "$c"
        info[list$order]="$((priv_kb / 1024)) MB private, $((rss_kb / 1024)) MB resident"
    done
done
for order in 2 11; do
    "$work/sort_bench" sort "$work/records" "$work/sorted" "$order" "$mib" >/dev/null
    "$work/sort_bench" check "$work/sorted" "$order" || { echo "order $order: wrong result"; exit 1; }
    rm -f "$work/sorted"
done
for what in file2 file11 list2 list11; do
    printf "%-14s %6.3f s, cp %6.3f s, ratio %5s   %s\n    ratios:%s\n" \
        "${what%%[0-9]*} order ${what##*[a-z]}" "$(echo "${times[$what]}" | median)" \
        "$(echo "${cps[$what]}" | median)" "$(echo "${ratios[$what]}" | median)" "${info[$what]}" \
        "${ratios[$what]}"
done
