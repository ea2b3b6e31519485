#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: in a normal build, under
# AddressSanitizer and UndefinedBehaviorSanitizer, and under ThreadSanitizer (clang, no GUI);
# then builds the fuzz targets (clang) and runs each for a few seconds from its seeds.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh --test
jobs=$(nproc)
run() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    (cd "$dir" && ctest --output-on-failure -j "${ctest_jobs:-$jobs}")
}
run build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run build-asan -DCMAKE_BUILD_TYPE=Debug -DSEEKRAFT_SANITIZE=ON -DSEEKRAFT_GUI=OFF
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp" \
    run build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEEKRAFT_TSAN=ON -DSEEKRAFT_GUI=OFF "${clang[@]}"
# At most four fuzzers at a time: each takes a core for its whole run.
ctest_jobs=4 run build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEEKRAFT_FUZZ=ON -DSEEKRAFT_TESTS=OFF \
    -DSEEKRAFT_GUI=OFF "${clang[@]}"
echo "All tests passed."
