#!/usr/bin/env bash
# A long fuzzing campaign over every fuzz target of the fuzz tree (cmake --preset fuzz).
#
#   bench/fuzz-campaign.sh [--keep] [--report] SECONDS OUTDIR [JOBS]
#
# Runs each target SECONDS seconds, JOBS targets at a time (default 7), at the lowest CPU
# priority. Each target keeps its corpus in OUTDIR/<name>/corpus, so a second campaign with the
# same OUTDIR goes on where the first stopped; the seeds of tests/fuzz/corpus/<name> are read but
# not written. A finding (crash-*, leak-*, timeout-*, oom-* in OUTDIR/<name>/) does not end the
# target's time: it starts again from its corpus for the rest. At the end a table gives, per
# target, the executions, the coverage (libFuzzer's "cov" edges and "ft" features) at the start
# and the end, and the findings. With --keep, the inputs that add coverage to the seeds are merged
# into tests/fuzz/corpus/<name> (libFuzzer's -merge=1 keeps the smallest set that covers).
# With --report, nothing is run: the table (and --keep's merge) of an earlier campaign.
set -euo pipefail
keep=0 report=0
while :; do
    case "${1:-}" in
    --keep) keep=1 ;;
    --report) report=1 ;;
    *) break ;;
    esac
    shift
done
seconds=${1:?seconds per target}
out=${2:?output folder}
jobs=${3:-7}
repo=$(cd "$(dirname "$0")/.." && pwd)
fuzzdir=$repo/build-fuzz/tests/fuzz
[ -d "$fuzzdir" ] || { echo "no fuzz tree: cmake --preset fuzz && cmake --build --preset fuzz --target fuzzers" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

# run_target NAME: the target's whole time, restarted after each finding.
run_target() {
    local name=$1 program=$fuzzdir/fuzz_$1 dir=$out/$1 end left round=0
    mkdir -p "$dir/corpus"
    end=$(($(date +%s) + seconds))
    while left=$((end - $(date +%s))); [ "$left" -gt 0 ]; do
        round=$((round + 1))
        nice -n 19 "$program" -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" "$repo/tests/fuzz/corpus/$name" \
            >"$dir/run-$round.log" 2>&1 || true
        # Stop restarting when a round ends at once (a target that cannot start).
        grep -q 'INITED' "$dir/run-$round.log" || break
    done
}

targets=()
for p in "$fuzzdir"/fuzz_*; do [ -x "$p" ] && targets+=("$(basename "$p" | sed 's/^fuzz_//')"); done
if [ "$report" = 0 ]; then
    echo "fuzz campaign: ${#targets[@]} targets, ${seconds} s each, $jobs at a time, $(nproc) cores"
    uptime
    running=0
    for t in "${targets[@]}"; do
        run_target "$t" &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
    done
    wait
    uptime
fi

# The report: executions summed over the rounds, coverage after the seeds were read and at the end.
printf '%-10s %12s %14s %14s %s\n' target executions 'cov start' 'cov end' findings
for t in "${targets[@]}"; do
    dir=$out/$t
    # Executions: the final count of each round, or its last progress line when it was cut.
    execs=0
    for log in "$dir"/run-*.log; do
        n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        [ -n "$n" ] || n=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
        execs=$((execs + ${n:-0}))
    done
    first=$(sed -n 's/.*INITED cov: \([0-9]*\) ft: \([0-9]*\).*/\1\/\2/p' "$dir/run-1.log" | head -1 || true)
    # The highest coverage any round reached (a round cut by a finding ends below the next).
    last=$(cat "$dir"/run-*.log | grep -o 'cov: [0-9]* ft: [0-9]*' |
        sort -t' ' -k2,2n -k4,4n | tail -1 | sed 's/cov: \([0-9]*\) ft: \([0-9]*\)/\1\/\2/' || true)
    findings=$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    printf '%-10s %12s %14s %14s %s\n' "$t" "${execs:-0}" "${first:-?}" "${last:-?}" "$findings"
done
echo "(cov: edges/features as libFuzzer counts them)"

if [ "$keep" = 1 ]; then
    for t in "${targets[@]}"; do
        before=$(ls "$repo/tests/fuzz/corpus/$t" | wc -l)
        nice -n 19 "$fuzzdir/fuzz_$t" -merge=1 -timeout=10 -rss_limit_mb=2048 \
            "$repo/tests/fuzz/corpus/$t" "$out/$t/corpus" >"$out/$t/merge.log" 2>&1 || true
        echo "$t: $(($(ls "$repo/tests/fuzz/corpus/$t" | wc -l) - before)) inputs kept"
    done
fi
