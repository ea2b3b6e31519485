#!/usr/bin/env bash
# The record sorter against the I/O floor: one million found-file records (804 MB) sorted by
# order 2 (name, folder, size) and order 11 (size, name), each against `cp` of the same file to
# a new file. The three run in turn REPEAT times (the page cache warm, every output a new file);
# printed are the median seconds, the ratio sort / cp of the medians, the sorter's peak private
# memory (sampled) and its maximum resident set, which also counts the pages of the mapped input.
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
echo "records: $n ($((bytes / 1000000)) MB), work folder: $work, $repeat runs each"
cat "$work/records" >/dev/null # warm the cache the same way for every run

secs() { local t0 t1; t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N); awk "BEGIN { print $t1 - $t0 }"; }
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cp_times="" t2="" t11="" info2="" info11=""
for _ in $(seq "$repeat"); do
    cp_times="$cp_times $(secs cp "$work/records" "$work/copy")"
    rm -f "$work/copy"
    for order in 2 11; do
        rm -f "$work/sorted"
        read -r status one rss_kb priv_kb recs runs passes < \
            <("$work/sort_bench" sort "$work/records" "$work/sorted" "$order" "$mib")
        [ "$status" = ok ] || { echo "sort by order $order failed"; exit 1; }
        rm -f "$work/sorted" # no output of one run is left dirty in the cache for the next
        info="$((priv_kb / 1024)) MB private, $((rss_kb / 1024)) MB resident ($runs runs, $passes merge passes)"
        if [ "$order" = 2 ]; then t2="$t2 $one" info2=$info; else t11="$t11 $one" info11=$info; fi
    done
done
for order in 2 11; do
    "$work/sort_bench" sort "$work/records" "$work/sorted" "$order" "$mib" >/dev/null
    "$work/sort_bench" check "$work/sorted" "$order" || { echo "order $order: wrong result"; exit 1; }
    rm -f "$work/sorted"
done
cp_med=$(echo "$cp_times" | median)
printf "%-16s %7.3f s   (runs:%s)\n" "cp (I/O floor)" "$cp_med" "$cp_times"
for order in 2 11; do
    if [ "$order" = 2 ]; then all=$t2 info=$info2; else all=$t11 info=$info11; fi
    med=$(echo "$all" | median)
    ratio=$(awk "BEGIN { printf \"%.2f\", $med / $cp_med }")
    printf "%-16s %7.3f s   ratio %5s   %s   (runs:%s)\n" "sort order $order" "$med" "$ratio" \
        "$info" "$all"
done
