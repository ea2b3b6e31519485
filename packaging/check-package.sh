#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack and checks it: its control data and
# declared dependencies, the files it holds, and the programs run from the unpacked package
# (their settings, filters, manual pages, bash completion, desktop entry and metadata), its
# copyright file and changelog, and what lintian says of it.
# Usage: check-package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
expect_has() { # TEXT NEEDLE WHAT
    grep -qF -- "$2" <<<"$1" || fail "$3: no '$2'"
}

# The package.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
fi
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb" >&2; exit 1; }
deb=${debs[0]}
gui=0
[ -x "$build/seekraft" ] && gui=1

# Control data: name, version, architecture, and the libraries the programs and filters link.
info=$(dpkg-deb -I "$deb")
arch=$(dpkg --print-architecture)
expect_has "$info" "Package: seekraft" "control"
expect_has "$info" "Architecture: $arch" "control"
version=$(sed -n 's/^project(Seekraft VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
# The project's version with the package's own revision.
pkgversion=$(dpkg-deb -f "$deb" Version)
[[ -n $version && $pkgversion =~ ^${version//./\\.}-[0-9]+$ ]] ||
    fail "package version '$pkgversion' is not the project's $version with a revision"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libarchive13 libpoppler-cpp libre2-9; do
    expect_has "$depends" "$lib" "Depends"
done
if [ $gui -eq 1 ]; then
    for lib in libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins xdg-utils; do
        expect_has "$depends" "$lib" "Depends"
    done
fi

# Contents: every file in its place, owned by root, nothing of the build or the tests.
contents=$(dpkg-deb -c "$deb")
files=$(awk '{print $NF}' <<<"$contents" | sed 's|^\./|/|')
want=(/usr/bin/seekraft-cli /usr/share/seekraft/skr.ini
      /usr/share/man/man1/seekraft-cli.1.gz
      /usr/share/bash-completion/completions/seekraft-cli
      /usr/share/doc/seekraft/copyright /usr/share/doc/seekraft/changelog.Debian.gz)
for f in pdf rtf doc ppt xls; do want+=("/usr/lib/seekraft/filters/seekraft-filter-$f.so"); done
if [ $gui -eq 1 ]; then
    want+=(/usr/bin/seekraft /usr/share/man/man1/seekraft.1.gz
           /usr/share/applications/org.seekraft.Seekraft.desktop
           /usr/share/metainfo/org.seekraft.Seekraft.metainfo.xml
           /usr/share/icons/hicolor/scalable/apps/org.seekraft.Seekraft.svg)
    for s in 16 22 24 32 48 64 128 256; do
        want+=("/usr/share/icons/hicolor/${s}x${s}/apps/org.seekraft.Seekraft.png")
    done
fi
[ -f "$src/docs/user-guide.html" ] && want+=(/usr/share/seekraft/docs/user-guide.html)
for f in "${want[@]}"; do
    grep -qxF -- "$f" <<<"$files" || fail "package lacks $f"
done
bad=$(grep -vE '^/usr/(bin|lib/seekraft|share)(/|$)|^/$|^/usr/$|^/usr/lib/$' <<<"$files" || true)
[ -z "$bad" ] || fail "files outside the program's folders: $bad"
grep -qiE 'test|gtest' <<<"$files" && fail "test files in the package: $(grep -iE 'test' <<<"$files")"
owners=$(awk '{print $2}' <<<"$contents" | sort -u)
[ "$owners" = "root/root" ] || fail "owners other than root/root: $owners"

# lintian: no error. Its warnings are shown; the package carries the overrides it needs.
if command -v lintian >/dev/null; then
    lintian --fail-on none --info "$deb" >"$tmp/lintian.log" 2>"$tmp/lintian.err" ||
        { cat "$tmp/lintian.err" >&2; fail "lintian did not run"; }
    grep -E '^[EW]:' "$tmp/lintian.log" || true
    errors=$(grep -E '^E:' "$tmp/lintian.log" || true)
    [ -z "$errors" ] || fail "lintian errors: $errors"
else
    echo "SKIP: lintian is not installed (scripts/deps.sh --test installs it)"
fi

# The unpacked package.
root=$tmp/root
dpkg-deb -x "$deb" "$root"

# Licence: the copyright file names GPL-3.0+ for all files and points to Debian's copy of the
# licence, which the LICENSE file of the source is.
doc=$root/usr/share/doc/seekraft
grep -qsx 'License: GPL-3.0+' "$doc/copyright" || fail "copyright: no 'License: GPL-3.0+'"
grep -qsF '/usr/share/common-licenses/GPL-3' "$doc/copyright" ||
    fail "copyright: no pointer to /usr/share/common-licenses/GPL-3"
if [ -f /usr/share/common-licenses/GPL-3 ]; then
    cmp -s "$src/LICENSE" /usr/share/common-licenses/GPL-3 ||
        fail "LICENSE is not the text of /usr/share/common-licenses/GPL-3"
fi
# The changelog: compressed as "gzip -9n" does, and its newest entry is the package's version.
if gzip -dc "$doc/changelog.Debian.gz" >"$tmp/changelog"; then
    gzip -9n <"$tmp/changelog" | cmp -s - "$doc/changelog.Debian.gz" ||
        fail "changelog.Debian.gz is not compressed with gzip -9n"
    logversion=$(dpkg-parsechangelog -l "$tmp/changelog" -S Version 2>/dev/null) ||
        fail "changelog.Debian.gz does not parse"
    [ "$logversion" = "$pkgversion" ] ||
        fail "changelog's newest entry is '$logversion', the package is '$pkgversion'"
else
    fail "changelog.Debian.gz is no gzip file"
fi

# The programs, run from the unpacked package as an installed program runs.
cli=$root/usr/bin/seekraft-cli
export XDG_CONFIG_HOME=$tmp/config HOME=$tmp/home TMPDIR=$tmp/work
mkdir -p "$HOME" "$TMPDIR"
tree=$tmp/tree
mkdir -p "$tree/sub"
echo "alpha" >"$tree/sub/notes.txt"
out=$("$cli" find --format tab -m '*.txt' "$tree") || fail "find from the package"
expect_has "$out" "notes.txt	$tree/sub/" "find"
# The default "skr.ini" of the package is read: a data folder set in it holds the saved sets.
mkdir -p "$tmp/data"
printf '[ParamNames]\nMy set=paramfile_001.ini\n' >"$tmp/data/skrPar.ini"
cp "$root/usr/share/seekraft/skr.ini" "$tmp/skr.ini.orig"
printf '[MAIN]\ndataPath=%s\n' "$tmp/data" >>"$root/usr/share/seekraft/skr.ini"
out=$("$cli" params list) || fail "params list from the package"
[ "$out" = "My set" ] || fail "skr.ini of the package not read: '$out'"
cp "$tmp/skr.ini.orig" "$root/usr/share/seekraft/skr.ini"
# The document filters are loaded from the package's filter folder: a word inside the
# compressed text of a PDF is found only through the PDF filter.
if "$cli" text --help >/dev/null 2>&1 && command -v soffice >/dev/null; then
    mkdir -p "$tmp/docs"
    echo "The quarterly zebrafinch report" >"$tmp/docs/report.txt"
    soffice -env:UserInstallation=file://"$tmp/lo" --headless --convert-to pdf \
        --outdir "$tmp/docs" "$tmp/docs/report.txt" >/dev/null 2>&1 || true
    rm -f "$tmp/docs/report.txt"
    if [ -f "$tmp/docs/report.pdf" ]; then
        grep -q zebrafinch "$tmp/docs/report.pdf" && fail "the PDF holds its text uncompressed"
        out=$("$cli" text --format tab --text zebrafinch "$tmp/docs") ||
            fail "text search in a PDF from the package"
        expect_has "$out" "report.pdf" "PDF filter"
    else
        fail "soffice made no PDF"
    fi
fi

# Manual pages: they format without warnings.
for page in "$root"/usr/share/man/man1/*.1.gz; do
    err=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $page"
    [ -z "$err" ] || fail "man warnings in $page: $err"
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^NAME' || fail "no NAME in $page"
done
# Every function the program lists, and every option its help names, is in the manual page
# and in the completion.
manual=$(MANWIDTH=400 man -l "$root/usr/share/man/man1/seekraft-cli.1.gz" 2>/dev/null)
completion=$(cat "$root/usr/share/bash-completion/completions/seekraft-cli")
has_word() { grep -qE -- "(^|[^a-z-])$2([^a-z-]|\$)" <<<"$1"; } # TEXT WORD
functions=$("$cli" --help | awk '/^Functions:/ {on = 1; next} on && /^  [a-z]/ {print $1}')
[ -n "$functions" ] || fail "no functions in 'seekraft-cli --help'"
for f in $functions; do
    has_word "$manual" "$f" || fail "manual page lacks the function $f"
    has_word "$completion" "$f" || fail "completion lacks the function $f"
    for o in $("$cli" "$f" --help | grep -oE -- '(^|[][ (,|])--?[a-zA-Z][a-z-]*' |
        grep -oE -- '--?[a-zA-Z][a-z-]*' | sort -u); do
        has_word "$manual" "$o" || fail "manual page lacks $f $o"
        has_word "$completion" "$o" || fail "completion lacks $f $o"
    done
done

# Bash completion of the unpacked program.
if [ -f /usr/share/bash-completion/bash_completion ]; then
    complete_line() { # WORDS... -> the completions of the last word
        PATH="$root/usr/bin:$PATH" bash -c '
            source /usr/share/bash-completion/bash_completion
            source "$0"
            COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
            COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
            _seekraft_cli seekraft-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
            ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' \
            "$root/usr/share/bash-completion/completions/seekraft-cli" "$@"
    }
    check_completion() { # EXPECTED WORDS...
        local expected=$1
        shift
        local got
        got=$(complete_line "$@")
        [ "$got" = "$expected" ] || fail "completion of '$*': '$got', expected '$expected'"
    }
    check_completion "text " seekraft-cli te
    check_completion "disks dups dupset " seekraft-cli d
    check_completion "--format " seekraft-cli find --for
    check_completion "csv json tab text " seekraft-cli find --format ""
    check_completion "--before " seekraft-cli text --bef
    check_completion "--ignore-ext " seekraft-cli dups --ig
    check_completion "--source " seekraft-cli dupset --so
    check_completion "--help list show " seekraft-cli params ""
    check_completion "list " seekraft-cli params l
    check_completion "My\\ set " seekraft-cli params show --data-dir "$tmp/data" ""
    check_completion "" seekraft-cli params show --data-dir "$tmp/data" "My set" ""
    check_completion "$tree/sub " seekraft-cli find "$tree/s"
    check_completion "My\\ set " seekraft-cli find --data-dir "$tmp/data" --param-set M
else
    fail "bash-completion is not installed"
fi

# Desktop entry and metadata.
if [ $gui -eq 1 ]; then
    desktop=$root/usr/share/applications/org.seekraft.Seekraft.desktop
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
    # Started as a launcher starts them (GLib's "gio launch"), with a stand-in seekraft that
    # records its arguments: the entry without any, each action with the folder passed to it
    # or, as from a menu, with none (the home folder then).
    fakebin=$tmp/fakebin
    mkdir -p "$fakebin"
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"$SKR_ARGS.tmp" && mv "$SKR_ARGS.tmp" "$SKR_ARGS"\n' \
        >"$fakebin/seekraft"
    chmod +x "$fakebin/seekraft"
    launched() { # DESKTOP_FILE [FOLDER] -> the arguments seekraft was started with
        rm -f "$tmp/args"
        SKR_ARGS=$tmp/args PATH="$fakebin:$PATH" gio launch "$@" >/dev/null 2>&1 || return 1
        for _ in $(seq 100); do
            [ -f "$tmp/args" ] && { cat "$tmp/args"; return 0; }
            sleep 0.05
        done
        return 1
    }
    got=$(launched "$desktop") || fail "gio launch of the desktop entry"
    [ -z "$got" ] || fail "the desktop entry started seekraft with '$got'"
    odd=$tmp/'a folder $HOME "x"'
    mkdir -p "$odd"
    for a in search text duplicate; do
        exec_line=$(awk -v s="[Desktop Action $a]" '$0 == s {on = 1; next}
            /^\[/ {on = 0} on && /^Exec=/ {print; exit}' "$desktop")
        [ -n "$exec_line" ] || { fail "no desktop action $a"; continue; }
        printf '[Desktop Entry]\nType=Application\nName=%s\n%s\n' "$a" "$exec_line" \
            >"$tmp/action-$a.desktop"
        got=$(launched "$tmp/action-$a.desktop" "$odd") || fail "gio launch of action $a"
        [ "$got" = "/$a"$'\n'"$odd" ] || fail "action $a with a folder started seekraft with '$got'"
        got=$(launched "$tmp/action-$a.desktop") || fail "gio launch of action $a"
        [ "$got" = "/$a"$'\n'"$HOME" ] || fail "action $a from a menu started seekraft with '$got'"
    done
    appstreamcli validate --no-net "$root/usr/share/metainfo/org.seekraft.Seekraft.metainfo.xml" \
        >"$tmp/as.log" 2>&1 || { cat "$tmp/as.log" >&2; fail "appstreamcli validate"; }
    grep -qF '<project_license>GPL-3.0-or-later</project_license>' \
        "$root/usr/share/metainfo/org.seekraft.Seekraft.metainfo.xml" ||
        fail "metainfo: no project_license GPL-3.0-or-later"
    png=$root/usr/share/icons/hicolor/48x48/apps/org.seekraft.Seekraft.png
    file "$png" | grep -q 'PNG image data, 48 x 48' || fail "48x48 icon: $(file "$png")"
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed for $(basename "$deb")" >&2
    exit 1
fi
echo "$(basename "$deb"): all checks passed"
