#!/usr/bin/env bash
# Replacing duplicates benchmark: seekraft-cli dups --content --replace-with hardlink beside
# jdupes -L, and --replace-with clone beside jdupes -B and duperemove -d, each from a fresh
# copy of one generated tree of 10,000 duplicates (2,500 groups of 5 files, 4 KiB to 128 KiB,
# 830 MiB), the search included. Warm cache, hyperfine medians measured side by side in one
# run, ratios printed (ours / peer), and the space each gained (du for hard links, df of the
# volume for clones: du counts a cloned file whole).
#   bench/replace.sh [WORK_FOLDER]
# WORK_FOLDER (default /var/tmp/seekraft-bench-replace) holds the tree and its copies. The
# clone runs need a file system that clones: as root the script makes and mounts an XFS image
# (mkfs.xfs -m reflink=1) below WORK_FOLDER; REFLINK_DIR=DIR names a folder on one instead.
# RUNS (default 5) sets the runs per command. See common.sh for the other variables.
set -euo pipefail
. "$(dirname "$0")/common.sh"
work=${1:-/var/tmp/seekraft-bench-replace}
runs=${RUNS:-5}
need hyperfine:hyperfine jdupes:jdupes python3:python3
find_cli
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The tree: 2,500 groups of five equal files in 50 folders, contents from a fixed seed.
tree=$work/tree
if ! corpus_ready "$tree"; then
    echo "making the tree at $tree (12,500 files, 830 MiB)" >&2
    python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(22)
for g in range(2500):
    size = rng.randint(4096, 131072)
    data = rng.randbytes(size)
    for k in range(5):
        d = os.path.join(root, f"d{(g * 5 + k) % 50:02d}")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, f"g{g:04d}-{k}.bin"), "wb") as f:
            f.write(data)
PY
fi
out=$(mktemp -d)
trap 'rm -rf "$out"; [ -n "${mounted:-}" ] && umount "$mounted"' EXIT
o="dups --content --include-hidden --skip-empty --no-archives --format tab"

machine_line
# space DIR: what DIR takes (du: hard links counted once) and what its volume has in use.
space() {
    # XFS frees the blocks of removed inodes in the background: let it finish first.
    sync; sleep 1; sync
    echo "$(du -sk "$1" | cut -f1) KiB (du), $(df -k --output=used "$1" | tail -1 | tr -d ' ') KiB used on its volume (df)"
}

echo "== hard links, $tree on $(df --output=fstype "$work" | tail -1)"
copy=$work/copy
hyperfine --warmup 1 --runs "$runs" --output=pipe --style basic --export-json "$out/links.json" \
    --prepare "rm -rf $copy && cp -a $tree $copy && sync" \
    -n ours "$cli $o --replace-with hardlink $copy" \
    -n jdupes-L "jdupes -r -q -L $copy"
ratios "$out/links.json" ours/jdupes-L
rm -rf "$copy" && cp -a "$tree" "$copy" && echo "  before: $(space "$copy")"
"$cli" $o --replace-with hardlink "$copy" >/dev/null 2>"$out/err" || true
echo "  ours:   $(space "$copy"); $(tail -1 "$out/err")"
rm -rf "$copy" && cp -a "$tree" "$copy"
jdupes -r -q -L "$copy" >/dev/null
echo "  jdupes: $(space "$copy")"
rm -rf "$copy"

# Clones on a file system that can make them.
reflink=${REFLINK_DIR:-}
if [ -z "$reflink" ]; then
    if [ "$(id -u)" -eq 0 ] && command -v mkfs.xfs >/dev/null; then
        rm -f "$work/xfs.img"
        truncate -s 3G "$work/xfs.img"
        mkfs.xfs -q -m reflink=1 "$work/xfs.img"
        mkdir -p "$work/xfs"
        mount -o loop "$work/xfs.img" "$work/xfs"
        mounted=$work/xfs
        reflink=$work/xfs
    else
        echo "no file system that clones: run as root (with xfsprogs) or set REFLINK_DIR" >&2
        exit 0
    fi
fi
echo "== clones, on $(df --output=fstype "$reflink" | tail -1) at $reflink"
copy=$reflink/copy
peers=(-n jdupes-B "jdupes -r -q -B $copy")
pairs=(ours/jdupes-B)
if command -v duperemove >/dev/null; then
    peers+=(-n duperemove "duperemove -r -d -q -b 4096 $copy")
    pairs+=(ours/duperemove)
else
    echo "(duperemove is not installed: apt-get install duperemove)" >&2
fi
hyperfine --warmup 1 --runs "$runs" --output=pipe --style basic --export-json "$out/clones.json" \
    --prepare "rm -rf $copy && cp -a $tree $copy && sync" \
    -n ours "$cli $o --replace-with clone $copy" "${peers[@]}"
ratios "$out/clones.json" "${pairs[@]}"
for t in ours jdupes duperemove; do
    [ $t = duperemove ] && ! command -v duperemove >/dev/null && continue
    rm -rf "$copy" && cp -a "$tree" "$copy" && sync
    [ $t = ours ] && echo "  before:     $(space "$copy")"
    case $t in
    ours) "$cli" $o --replace-with clone "$copy" >/dev/null 2>"$out/err" || true ;;
    jdupes) jdupes -r -q -B "$copy" >/dev/null ;;
    duperemove) duperemove -r -d -q -b 4096 "$copy" >/dev/null ;;
    esac
    printf '  %-10s  %s' "$t:" "$(space "$copy")"
    [ $t = ours ] && printf '; %s' "$(tail -1 "$out/err")"
    echo
done
rm -rf "$copy"
machine_line
