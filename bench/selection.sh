#!/usr/bin/env bash
# The result list's bulk selections over a list of N records (default ten million, about 8 GB
# of spill file in WORK_DIR): invert, select all, clear, and the selections that read every
# record. Prints seconds per command.
#   bench/selection.sh [RECORDS] [WORK_DIR]     (defaults: 10000000, /var/tmp)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-10000000}
work=$(mktemp -d "${2:-/var/tmp}/skr-selbench-XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ ! -f "$here/build/libseekraft_core.a" ]; then
    cmake -S "$here" -B "$here/build" -G Ninja -DSEEKRAFT_GUI=OFF >/dev/null
fi
cmake --build "$here/build" -j8 >/dev/null
g++ -std=c++20 -O2 -I"$here" "$here/bench/selection_bench.cpp" "$here/build/libseekraft_core.a" \
    $(pkg-config --libs libarchive) -lpthread -o "$work/selection_bench"
"$work/selection_bench" "$n" "$work"
