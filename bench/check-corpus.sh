#!/usr/bin/env bash
# Checks generated corpora against the answers their generators wrote beside them
# (TREE.manifest, DUPS.manifest and DUPS.groups), with tools that share no code with the
# generators: find, grep -r, sort, a fresh hash of every file, and jdupes when installed.
#   bench/check-corpus.sh [TREE] [DUPS]     (defaults: $BENCH_TREE, $BENCH_DUPS; "-" skips one)
set -uo pipefail
. "$(dirname "$0")/common.sh"
tree=${1:-$BENCH_TREE}
dups=${2:-$BENCH_DUPS}
export LC_ALL=C
pass=0 fail=0
check() { # what expected actual
    local shown=$3
    [ "$(printf '%s\n' "$3" | wc -l)" -gt 1 ] && shown="$(printf '%s\n' "$3" | wc -l) lines"
    if [ -n "$2" ] && [ "$2" = "$3" ]; then
        pass=$((pass + 1))
        echo "ok    $1: $shown"
    else
        fail=$((fail + 1))
        if [ "$shown" = "$3" ]; then
            echo "FAIL  $1: expected ${2:-(none in the manifest)}, found $3"
        else
            printf 'FAIL  %s: expected\n%s\nfound\n%s\n' "$1" "$2" "$3"
        fi
    fi
}

if [ "$tree" != - ]; then
    want() { manifest_value "$tree" "$1"; }
    count() { find "$tree" -mindepth 1 "$@" | wc -l; }
    echo "== $tree"
    check "entries" "$(want entries)" "$(count)"
    check "folders" "$(want folders)" "$(count -type d)"
    check "empty folders" "$(want empty_folders)" "$(count -type d -empty)"
    check "regular file names" "$(want files)" "$(count -type f)"
    check "extra hard links" "$(want hardlinks)" "$(find "$tree" -type f -links +1 -printf '%i\n' |
        sort | uniq -c | awk '{ n += $1 - 1 } END { print n + 0 }')"
    check "symbolic links" "$(want symlinks)" "$(count -type l)"
    check "links to files" "$(want symlinks_file)" "$(count -type l -xtype f)"
    check "links to folders, loops included" "$(($(want symlinks_folder) + $(want symlinks_loop)))" \
        "$(count -type l -xtype d)"
    check "links to a folder above them (loops)" "$(want symlinks_loop)" \
        "$(find "$tree" -type l -printf '%l\n' | grep -c -E '^\.\.(/\.\.)*$')"
    check "dangling links" "$(want symlinks_dangling)" "$(count -type l -xtype l)"
    check "empty files" "$(want empty_files)" "$(count -type f -empty)"
    check "files over 63 KiB (the sparse ones)" "$(want sparse_files)" "$(count -type f -size +63k)"
    check "hidden folders" "$(want hidden_folders)" "$(count -type d -name '.*')"
    check "hidden files" "$(want hidden_files)" "$(count -type f -name '.*')"
    check "entries below a hidden name" "$(want entries_below_hidden)" \
        "$(find "$tree" -mindepth 1 -printf '%P\n' | grep -c -E '(^|/)\.')"
    check "deepest entry" "$(want max_depth)" \
        "$(find "$tree" -mindepth 1 -printf '%d\n' | sort -n | tail -1)"
    check "bytes (each file once)" "$(want bytes)" \
        "$(find "$tree" -type f -printf '%i %s\n' | sort -u | awk '{ n += $2 } END { print n + 0 }')"
    check "name *.c" "$(want match_c)" "$(count -name '*.c')"
    check "name *.c, any case" "$(want match_c_nocase)" "$(count -iname '*.c')"
    for pat in mutex_lock heisenbug; do
        check "text $pat: files" "$(want "text_${pat}_files")" \
            "$(grep -r -F -i -l -- "$pat" "$tree" | wc -l)"
        check "text $pat: lines" "$(want "text_${pat}_lines")" \
            "$(grep -r -F -i -h -a -- "$pat" "$tree" | wc -l)"
        check "text $pat: in no file with a NUL byte" 0 "$(grep -r -F -i -l -- "$pat" "$tree" |
            while IFS= read -r f; do tr -dc '\0' <"$f" | head -c1; done | wc -c)"
    done
    top=$(find "$tree" -type f -printf '%s %P\n' | sort -k1,1nr -k2 | head -10)
    check "largest ten" "$(sed -n 's/^largest_[0-9]*=//p' "${tree%/}.manifest")" "$top"
fi

if [ "$dups" != - ]; then
    want() { manifest_value "$dups" "$1"; }
    echo "== $dups"
    check "regular file names" "$(want files)" "$(find "$dups" -type f | wc -l)"
    check "files (inodes)" "$(want inodes)" "$(find "$dups" -type f -printf '%i\n' | sort -u | wc -l)"
    check "symbolic links" "$(want symlinks)" "$(find "$dups" -type l | wc -l)"
    check "folders" "$(want folders)" "$(find "$dups" -mindepth 1 -type d | wc -l)"
    check "zero-length files" "$(want zero_length)" "$(find "$dups" -type f -empty | wc -l)"
    check "files of 4096 bytes" "$(want files_4096)" "$(find "$dups" -type f -size 4096c | wc -l)"
    # The groups, hashed afresh: each group as the set of its inodes.
    result=$(python3 - "$dups" "${dups%/}.groups" <<'PY'
import hashlib, os, sys
root, listing = sys.argv[1], sys.argv[2]
by = {}
for d, _, names in os.walk(root):
    for n in names:
        p = os.path.join(d, n)
        st = os.lstat(p)
        if not os.path.islink(p) and st.st_size:
            h = hashlib.sha256()
            with open(p, "rb") as fh:
                for chunk in iter(lambda: fh.read(1 << 20), b""):
                    h.update(chunk)
            by.setdefault((st.st_size, h.digest()), set()).add(st.st_ino)
found = {frozenset(g) for g in by.values() if len(g) > 1}
want, cur = set(), set()
for line in open(listing, encoding="utf-8"):
    line = line.rstrip("\n")
    if line:
        cur.add(os.lstat(os.path.join(root, line)).st_ino)
    elif cur:
        want.add(frozenset(cur))
        cur = set()
print(len(found), sum(len(g) for g in found), "same" if found == want else "different")
PY
    )
    read -r groups files same <<<"$result"
    check "groups (hashed afresh)" "$(want groups)" "$groups"
    check "files in groups (hashed afresh)" "$(want group_files)" "$files"
    check "the groups listed in ${dups%/}.groups" same "$same"
    if command -v jdupes >/dev/null; then
        check "groups (jdupes -r)" "$(want groups)" \
            "$(jdupes -r -q "$dups" | awk 'BEGIN { RS = "" } END { print NR }')"
    else
        echo "skip  groups (jdupes -r): jdupes is not installed"
    fi
fi
echo "$pass passed, $fail failed"
[ "$fail" = 0 ]
