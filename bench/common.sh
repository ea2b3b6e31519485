# Sourced by the benchmark scripts: where the program and the corpora are, how to make a
# missing corpus, and the lines that every run prints about the machine. Each location can be
# set from the environment:
#   SKR_CLI         the program (default: build/seekraft-cli, built when absent)
#   BENCH_DIR       the corpora's folder (default: ${TMPDIR:-/var/tmp}/seekraft-bench)
#   BENCH_TREE      gen-tree corpus (default: $BENCH_DIR/tree, made on first use)
#   BENCH_DUPS      gen-dups corpus (default: $BENCH_DIR/dups, made on first use)
#   BENCH_ARCHIVES  ZIP archives corpus (default: $BENCH_DIR/archives, made on first use)
#   BENCH_TREE400   gen-tree corpus of 400,000 entries (default: $BENCH_DIR/tree400, made on
#                   first use)
#   BENCH_ZIPS      one ZIP archive each of 1,250 to 10,000 entries (default: $BENCH_DIR/zips,
#                   made on first use)
#   BENCH_LINUX     the unpacked kernel source of Debian's linux-source-6.1
#                   (default: $BENCH_DIR/linux/linux-source-6.1; made by make-corpora.sh)
#   RUNS            hyperfine runs per command (each script has its default)

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$bench_dir/.." && pwd)
BENCH_DIR=${BENCH_DIR:-${TMPDIR:-/var/tmp}/seekraft-bench}
BENCH_TREE=${BENCH_TREE:-$BENCH_DIR/tree}
BENCH_DUPS=${BENCH_DUPS:-$BENCH_DIR/dups}
BENCH_ARCHIVES=${BENCH_ARCHIVES:-$BENCH_DIR/archives}
BENCH_TREE400=${BENCH_TREE400:-$BENCH_DIR/tree400}
BENCH_ZIPS=${BENCH_ZIPS:-$BENCH_DIR/zips}
BENCH_LINUX=${BENCH_LINUX:-$BENCH_DIR/linux/linux-source-6.1}
linux_tarball=/usr/src/linux-source-6.1.tar.xz

# need TOOL:PACKAGE... — stop with the install line when a tool is missing.
need() {
    local t missing=() pkgs=()
    for t in "$@"; do
        command -v "${t%%:*}" >/dev/null || { missing+=("${t%%:*}"); pkgs+=("${t#*:}"); }
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "missing: ${missing[*]} (apt-get install ${pkgs[*]})" >&2
        exit 2
    fi
}

# Sets $cli to the program, building the project's build folder when it has none yet.
find_cli() {
    cli=${SKR_CLI:-$repo/build/seekraft-cli}
    [ -x "$cli" ] && return 0
    if [ -z "${SKR_CLI:-}" ] && [ -f "$repo/build/CMakeCache.txt" ]; then
        cmake --build "$repo/build" --target seekraft-cli >&2
        [ -x "$cli" ] && return 0
    fi
    echo "no program at $cli: build it (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release &&" \
        "cmake --build build) or set SKR_CLI" >&2
    exit 2
}

# corpus_ready DIR — true when DIR exists and holds something.
corpus_ready() { [ -d "$1" ] && [ -n "$(ls -A "$1" 2>/dev/null)" ]; }

# ensure_tree DIR [ENTRIES] — makes the gen-tree corpus at DIR when absent (seed 42, by
# default 1,000,000 entries).
ensure_tree() {
    corpus_ready "$1" && return 0
    local entries=${2:-1000000}
    echo "making the gen-tree corpus at $1 ($entries entries: under a minute)" >&2
    mkdir -p "$(dirname "$1")"
    "$bench_dir/gen-tree" "$1" --entries "$entries" --seed 42 >/dev/null
}

# ensure_dups DIR — makes the gen-dups corpus at DIR when absent (default size and seed).
ensure_dups() {
    corpus_ready "$1" && return 0
    echo "making the gen-dups corpus at $1 (50,000 files: about 10 s, 2 GB)" >&2
    mkdir -p "$(dirname "$1")"
    "$bench_dir/gen-dups" "$1" >/dev/null
}

# ensure_archives DIR — 1,000 ZIP archives of 100 entries each (the same 100 files of 100 B to
# 10 KB in three folders; one entry differs per archive, so no two archives are alike).
ensure_archives() {
    corpus_ready "$1" && return 0
    need zip:zip
    echo "making the archives corpus at $1 (about 10 s)" >&2
    local stage k d i dir
    stage=$(mktemp -d)
    mkdir -p "$stage/src/a" "$stage/src/b/c" "$1"
    for k in $(seq 0 99); do
        case $((k % 3)) in 0) d=src ;; 1) d=src/a ;; *) d=src/b/c ;; esac
        head -c $((100 + k * 100)) /dev/zero | tr '\0' 'x' >"$stage/$d/entry$k.txt"
    done
    for i in $(seq 0 999); do
        dir=$(cd "$1" && pwd)/d$((i / 100))
        mkdir -p "$dir"
        echo "archive $i" >"$stage/src/entry0.txt"
        (cd "$stage/src" && zip -q -r -X "$dir/archive$i.zip" .)
    done
    rm -rf "$stage"
}

# ensure_entry_zips DIR — one ZIP archive of each of 1,250, 2,500, 5,000 and 10,000 entries
# (N/entries.N.zip, each in a folder of its own: text files of 1 to 4 KB in 50 folders,
# deterministic words, a few holding "needle", one in 50 a copy of the one before), for the
# searches that read every entry of one archive.
ensure_entry_zips() {
    [ -f "$1/10000/entries.10000.zip" ] && return 0
    need zip:zip
    echo "making the one-archive corpus at $1 (about 10 s)" >&2
    mkdir -p "$1"
    local n stage
    for n in 1250 2500 5000 10000; do
        stage=$(mktemp -d)
        python3 - "$stage" "$n" <<'PY'
import os, random, sys
stage, n = sys.argv[1], int(sys.argv[2])
rng = random.Random(n)
words = ["lock", "page", "inode", "queue", "buffer", "device", "read", "write", "count", "list"]
for i in range(n):
    folder = os.path.join(stage, "f%02d" % (i % 50))
    os.makedirs(folder, exist_ok=True)
    size = rng.randint(1024, 4096)
    text = []
    while sum(len(w) + 1 for w in text) < size:
        text.append(rng.choice(words))
    if i % 97 == 0:
        text[len(text) // 2] = "needle"
    if i % 50 == 49:
        text = previous  # one entry in 50 is a copy of the one before
    previous = text
    with open(os.path.join(folder, "entry%05d.txt" % i), "w") as f:
        f.write(" ".join(text) + "\n")
PY
        mkdir -p "$1/$n"
        (cd "$stage" && zip -q -r -X "$(cd "$1/$n" && pwd)/entries.$n.zip" .)
        rm -rf "$stage"
    done
}

# linux_ready — true when the kernel tree is at $BENCH_LINUX; otherwise says how to get it.
linux_ready() {
    [ -d "$BENCH_LINUX" ] && return 0
    if [ -f "$linux_tarball" ]; then
        echo "no kernel source tree at $BENCH_LINUX: unpack it with bench/make-corpora.sh linux," \
            "or set BENCH_LINUX to an unpacked linux-source-6.1" >&2
    else
        echo "no kernel source tree at $BENCH_LINUX: apt-get install linux-source-6.1, then" \
            "bench/make-corpora.sh linux (or set BENCH_LINUX to an unpacked tree)" >&2
    fi
    return 1
}

# manifest_value CORPUS KEY — a value from the manifest that the generator wrote beside CORPUS.
manifest_value() {
    local m=${1%/}.manifest
    [ -f "$m" ] && sed -n "/^$2=/{s///p;q}" "$m"
}

# build_walkfloor OUT — compiles walkfloor.c to OUT.
build_walkfloor() {
    cc -O2 -pthread -o "$1" "$bench_dir/walkfloor.c"
}

# The conditions of the run, printed at its start and end: ratios are read beside them.
machine_line() {
    echo "machine: $(nproc) cores,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)," \
        "load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
}

# ratios JSON OURS/PEER... — hyperfine medians side by side, ours / peer.
ratios() {
    python3 "$bench_dir/ratios.py" "$@"
}

# bench_program NAME — sets $prog to the benchmark program NAME of bench/CMakeLists.txt, built
# (and the build folder configured by the default preset) when needed.
bench_program() {
    [ -f "$repo/build/CMakeCache.txt" ] || (cd "$repo" && cmake --preset default >/dev/null)
    cmake --build "$repo/build" --target "$1" >&2
    prog=$repo/build/bench/$1
}
