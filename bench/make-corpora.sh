#!/usr/bin/env bash
# Makes the benchmark corpora where the scripts look for them (see common.sh), each only when
# absent, then checks the generated ones against their manifests.
#   bench/make-corpora.sh [tree] [dups] [archives] [linux]     (default: all four)
#   tree      gen-tree, 1,000,000 entries, seed 42    ($BENCH_TREE; under a minute, 3.5 GB)
#   dups      gen-dups, 50,000 files, seed 7          ($BENCH_DUPS; about 10 s, 2 GB)
#   archives  1,000 ZIP archives of 100 entries       ($BENCH_ARCHIVES; about 10 s)
#   linux     Debian's linux-source-6.1, unpacked     ($BENCH_LINUX; 1.3 GB; needs the package)
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ $# -gt 0 ] || set -- tree dups archives linux
check=()
for what; do
    case $what in
    tree) ensure_tree "$BENCH_TREE"; check+=("$BENCH_TREE" -) ;;
    dups) ensure_dups "$BENCH_DUPS"; check+=(- "$BENCH_DUPS") ;;
    archives) ensure_archives "$BENCH_ARCHIVES" ;;
    linux)
        if [ -d "$BENCH_LINUX" ]; then
            :
        elif [ -f "$linux_tarball" ]; then
            # The tarball holds linux-source-6.1/: unpack it beside, then give it its name.
            parent=$(dirname "$BENCH_LINUX")
            mkdir -p "$parent"
            stage=$(mktemp -d "$parent/unpack-XXXXXX")
            echo "unpacking $linux_tarball to $BENCH_LINUX" >&2
            tar -xf "$linux_tarball" -C "$stage"
            mv "$stage/linux-source-6.1" "$BENCH_LINUX"
            rmdir "$stage"
        else
            linux_ready || true
        fi
        ;;
    *) echo "usage: bench/make-corpora.sh [tree] [dups] [archives] [linux]" >&2; exit 2 ;;
    esac
done
i=0
while [ $i -lt ${#check[@]} ]; do
    "$bench_dir/check-corpus.sh" "${check[$i]}" "${check[$((i + 1))]}" | tail -1
    i=$((i + 2))
done
for d in "$BENCH_TREE" "$BENCH_DUPS" "$BENCH_ARCHIVES" "$BENCH_LINUX"; do
    printf '%-5s %s\n' "$([ -d "$d" ] && echo ready || echo -)" "$d"
done
