#!/usr/bin/env bash
# Installs what is missing, checks the layer order of the includes, then builds and runs every
# test in each preset of CMakePresets.json: a normal build, AddressSanitizer with
# UndefinedBehaviorSanitizer, ThreadSanitizer (clang, no GUI), and the fuzz targets (clang),
# each run for a few seconds from its seeds.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh --test
python3 scripts/check-layers.py
jobs=$(nproc)
for preset in default asan tsan fuzz; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    # The fuzz preset sets its own number of jobs: each fuzzer takes a core for its whole run.
    if [ "$preset" = fuzz ]; then
        ctest --preset "$preset"
    else
        ctest --preset "$preset" -j "$jobs"
    fi
done
echo "All tests passed."
