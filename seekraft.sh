#!/usr/bin/env bash
# Starts Seekraft: installs missing packages and builds on first use, then runs the program.
# With a command-line function as first word (find, large, disks, ...) it runs seekraft-cli.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/deps.sh"
if [ ! -x "$here/build/seekraft-cli" ] || [ -n "$(find "$here" -newer "$here/build/seekraft-cli" \
        \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt \) -not -path '*/build*' -print -quit)" ]; then
    (cd "$here" && cmake --preset default >/dev/null && cmake --build --preset default -j "$(nproc)" >&2)
fi
case "${1:-}" in
    find|large|disks|params|text|dups|dupset|help|-h|--help)
        exec "$here/build/seekraft-cli" "$@" ;;
esac
if [ -x "$here/build/seekraft" ]; then
    exec "$here/build/seekraft" "$@"
fi
exec "$here/build/seekraft-cli" "$@"
