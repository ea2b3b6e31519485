#!/usr/bin/env bash
# The window program over a large search: a multi-threaded file search with mask "*" from the
# "Search Files" page on Qt's offscreen platform, then the "Found Files" page shows the list,
# scrolls to its end and jumps through it. Prints the times and the peak resident memory.
#   bench/resultpage.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:?usage: bench/resultpage.sh FOLDER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --build "$here/build" -j 6 >/dev/null
g++ -std=c++20 -O2 -fPIC -I"$here" $(pkg-config --cflags Qt6Widgets Qt6PrintSupport) \
    -DQT_NO_KEYWORDS "$here/bench/resultpage_bench.cpp" "$here/build/ui/libseekraft_gui.a" \
    "$here/build/libseekraft_core.a" $(pkg-config --libs Qt6Widgets Qt6PrintSupport libarchive) \
    -ldl -lpthread -o "$work/resultpage_bench"
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" \
    QT_QPA_OFFSCREEN_NO_GLX=1 "$work/resultpage_bench" "$folder"
