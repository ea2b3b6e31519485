#!/usr/bin/env python3
"""Two builds of seekraft-cli side by side: the same searches, the builds alternating run by run
(so that the machine's load meets both alike); the medians of wall and processor time (user
and system) and their ratios, new / old. For the cost of a change where no peer tool helps.

    bench/builds.py NEW_CLI OLD_CLI [RUNS]

The corpora come from the variables of common.sh (BENCH_DIR, BENCH_TREE, BENCH_DUPS,
BENCH_LINUX); a missing one is left out.
"""
import os
import statistics
import subprocess
import sys
import time

if len(sys.argv) < 3:
    sys.exit(__doc__)
new, old = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
bench_dir = os.environ.get("BENCH_DIR", os.path.join(os.environ.get("TMPDIR", "/var/tmp"), "seekraft-bench"))
tree = os.environ.get("BENCH_TREE", os.path.join(bench_dir, "tree"))
dups = os.environ.get("BENCH_DUPS", os.path.join(bench_dir, "dups"))
linux = os.environ.get("BENCH_LINUX", os.path.join(bench_dir, "linux", "linux-source-6.1"))
env = dict(os.environ, XDG_CONFIG_HOME="/nonexistent-skr-config")
opts = ["--no-archives", "--keep-empty", "--include-hidden", "--format", "tab"]
cases = [
    ("find *.c K, threads", linux, ["find", "--threads", *opts, "-m", "*.c", linux]),
    ("find * K, single", linux, ["find", "--single", *opts, "-m", "*", linux]),
    ("text mutex_lock K", linux, ["text", *opts, "--text", "mutex_lock", "--line-numbers", linux]),
    ("dups content D", dups, ["dups", *opts, "--content", dups]),
    ("find *.c T, threads", tree, ["find", "--threads", *opts, "-m", "*.c", tree]),
]
print(f"{os.cpu_count()} processors, load {os.getloadavg()[0]:.1f}; {runs} runs each", flush=True)
for name, corpus, args in cases:
    if not os.path.isdir(corpus):
        print(f"{name:22s} no corpus at {corpus}")
        continue
    wall = {new: [], old: []}
    cpu = {new: [], old: []}
    for i in range(runs + 1):  # the first round warms the cache and is not counted
        for exe in (new, old) if i % 2 else (old, new):
            start = time.perf_counter()
            p = subprocess.Popen([exe, *args], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            _, _, usage = os.wait4(p.pid, 0)
            if i > 0:
                wall[exe].append(time.perf_counter() - start)
                cpu[exe].append(usage.ru_utime + usage.ru_stime)
    wn, wo = statistics.median(wall[new]), statistics.median(wall[old])
    cn, co = statistics.median(cpu[new]), statistics.median(cpu[old])
    print(f"{name:22s} wall {wn * 1000:7.1f} / {wo * 1000:7.1f} ms = {wn / wo:5.3f}   "
          f"cpu {cn * 1000:7.1f} / {co * 1000:7.1f} ms = {cn / co:5.3f}", flush=True)
print(f"load {os.getloadavg()[0]:.1f}")
