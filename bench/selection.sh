#!/usr/bin/env bash
# The result list's bulk selections over a list of N records (default ten million, about 8 GB
# of spill file in WORK_DIR): invert, select all, clear, and the selections that read every
# record. Prints seconds per command.
#   bench/selection.sh [RECORDS] [WORK_DIR]     (defaults: 10000000, $TMPDIR or /var/tmp)
set -euo pipefail
n=${1:-10000000}
work=$(mktemp -d "${2:-${TMPDIR:-/var/tmp}}/skr-selbench-XXXXXX")
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/common.sh"
bench_program selection_bench
"$prog" "$n" "$work"
