#!/usr/bin/env bash
# The record sorter against the I/O floor: one million found-file records (804 MB) sorted by
# order 2 (name, folder, size) and order 11 (size, name), each against `cp` of the same file.
# Prints seconds (best of three runs, the page cache warm), the ratio sort / cp and the sorter's
# peak memory (maximum resident set of the sorting process).
#   bench/sort.sh [RECORDS] [WORK_DIR]     (defaults: 1000000, /var/tmp)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
work=$(mktemp -d "${2:-/var/tmp}/skr-sortbench-XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ ! -f "$here/build/libseekraft_core.a" ]; then
    cmake -S "$here" -B "$here/build" -G Ninja -DSEEKRAFT_GUI=OFF >/dev/null
    cmake --build "$here/build" -j8 >/dev/null
fi
g++ -std=c++20 -O2 -I"$here" "$here/bench/sort_bench.cpp" "$here/build/libseekraft_core.a" \
    $(pkg-config --libs libarchive) -lpthread -o "$work/sort_bench"

"$work/sort_bench" gen "$work/records" "$n"
bytes=$(stat -c %s "$work/records")
echo "records: $n ($((bytes / 1000000)) MB), work folder: $work"
cat "$work/records" >/dev/null # warm the cache the same way for every run

secs() { local t0 t1; t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N); awk "BEGIN { print $t1 - $t0 }"; }
min() { echo "$1 $2" | awk '{ print ($1 < $2) ? $1 : $2 }'; }
cp_time=999999
for _ in 1 2 3; do
    cp_time=$(min "$cp_time" "$(secs cp "$work/records" "$work/copy")")
    rm -f "$work/copy"
done
printf "%-28s %8.3f s\n" "cp (I/O floor)" "$cp_time"

for order in 2 11; do
    t=999999
    for _ in 1 2 3; do
        read -r status one rss_kb recs runs passes < <("$work/sort_bench" sort "$work/records" "$work/sorted" "$order")
        [ "$status" = ok ] || { echo "sort by order $order failed"; exit 1; }
        t=$(min "$t" "$one")
    done
    "$work/sort_bench" check "$work/sorted" "$order" || { echo "order $order: wrong result"; exit 1; }
    rm -f "$work/sorted"
    ratio=$(awk "BEGIN { printf \"%.2f\", $t / $cp_time }")
    printf "%-28s %8.3f s  ratio %5s  peak memory %d MB  (%s runs, %s merge pass)\n" \
        "sort order $order" "$t" "$ratio" $((rss_kb / 1024)) "$runs" "$passes"
done
