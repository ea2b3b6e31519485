#!/usr/bin/env bash
# The window program over a large search: a multi-threaded file search with mask "*" from the
# "Search Files" page on Qt's offscreen platform, then the "Found Files" page shows the list,
# scrolls to its end and jumps through it. Prints the times and the peak resident memory.
# With RUNS, the window's search is timed RUNS times in turn with `seekraft-cli find` of the
# same criteria instead, and the ratio window / command line printed.
#   bench/resultpage.sh FOLDER [RUNS]
set -euo pipefail
folder=${1:?usage: bench/resultpage.sh FOLDER [RUNS]}
runs=${2:-}
# A folder the page refuses would leave the program waiting at its message.
[ -d "$folder" ] || { echo "no folder at $folder" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/common.sh"
bench_program resultpage_bench
extra=()
if [ -n "$runs" ]; then
    find_cli
    extra=("$cli" "$runs")
fi
machine_line
XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" \
    QT_QPA_OFFSCREEN_NO_GLX=1 "$prog" "$folder" "${extra[@]}"
