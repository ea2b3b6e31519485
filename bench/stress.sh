#!/usr/bin/env bash
# Runs the real program over and over to bring out hangs that a single run rarely shows:
# `find --threads`, `text` and `dups` in turn on a real tree, every tenth run after the page
# cache was dropped (where the machine allows it), each with a 20 s watchdog. Prints the runs,
# the hangs (with the threads' waits of each hung process) and the slowest run.
#
#   bench/stress.sh [RUNS] [TREE]
#
# RUNS defaults to 1000, TREE to the unpacked kernel source of the benchmark corpora.
# STRESS_CPUS=0,1 pins every run to those processors (as on a small laptop); STRESS_LOG names
# a file for the details of each hang (default: standard error).
set -euo pipefail
. "$(dirname "$0")/common.sh"
runs=${1:-1000}
tree=${2:-$BENCH_LINUX}
find_cli
[ -d "$tree" ] || { echo "no tree at $tree (bench/make-corpora.sh makes it)" >&2; exit 2; }
log=${STRESS_LOG:-/dev/stderr}
pin=()
[ -n "${STRESS_CPUS:-}" ] && pin=(taskset -c "$STRESS_CPUS")

can_drop=0
if sync && (echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then can_drop=1; fi

# What each hung thread waits for, read without stopping the process (a debugger's attach would
# wake a lost futex wait and hide the fault): the futex word, the value it waits on, its value.
show_waits() {
    local pid=$1 t sc comm
    for t in /proc/"$pid"/task/*; do
        comm=$(cat "$t/comm" 2>/dev/null) || continue
        read -r -a sc <"$t/syscall" 2>/dev/null || continue
        if [ "${sc[0]}" = 202 ]; then
            printf '  %s %s futex %s op %d waits while %d, now %d\n' "${t##*/}" "$comm" "${sc[1]}" \
                $((sc[2])) $((sc[3])) \
                "$(dd if=/proc/"$pid"/mem bs=1 skip=$((sc[1])) count=4 2>/dev/null | od -An -tu4 | tr -d ' ')"
        else
            printf '  %s %s syscall %s\n' "${t##*/}" "$comm" "${sc[0]}"
        fi
    done
}

commands=(
    "find --threads -m *.c"
    "text --threads --text spin_lock_irqsave -m *.c"
    "dups --threads --content -m *.h"
)
hangs=0 dropped=0 slowest=0 slowest_what=
echo "stress: $runs runs of ${#commands[@]} commands on $tree, $(nproc) processors" \
    "${STRESS_CPUS:+(pinned to $STRESS_CPUS)}, page cache drop: $([ $can_drop = 1 ] && echo yes || echo refused)"
uptime
for i in $(seq 1 "$runs"); do
    what=${commands[$(((i - 1) % ${#commands[@]}))]}
    if [ $((i % 10)) = 0 ] && [ $can_drop = 1 ]; then
        sync
        echo 3 >/proc/sys/vm/drop_caches
        dropped=$((dropped + 1))
    fi
    start=$(date +%s%N)
    # shellcheck disable=SC2086 # the command's words
    set -f
    "${pin[@]}" "$cli" $what --format json "$tree" >/dev/null 2>&1 &
    set +f
    pid=$!
    hung=0
    while kill -0 "$pid" 2>/dev/null; do
        if [ $(($(date +%s%N) - start)) -gt 20000000000 ]; then
            hung=1
            break
        fi
        sleep 0.05
    done
    if [ $hung = 1 ]; then
        hangs=$((hangs + 1))
        { echo "hang in run $i: $what"; show_waits "$pid"; } >>"$log"
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
    ms=$((($(date +%s%N) - start) / 1000000))
    if [ $hung = 0 ] && [ $ms -gt $slowest ]; then slowest=$ms slowest_what="run $i: $what"; fi
done
uptime
echo "runs $runs, hangs $hangs, cold runs $dropped, slowest ${slowest} ms ($slowest_what)"
[ $hangs = 0 ]
