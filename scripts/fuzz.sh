#!/usr/bin/env bash
# Runs each fuzz target with libFuzzer for a while (default 60 s each), from
# a copy of the seed corpus in fuzz/corpus/. The engine is instrumented too,
# so the coverage counts its edges. Each run's full output is kept in
# fuzz/out/<target>.log; its coverage and the inputs that broke an invariant
# (left in fuzz/out/ as <target>-crash-* files) are printed.
#   scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(fuzz_reader fuzz_record fuzz_classify fuzz_pass fuzz_prefilter fuzz_time fuzz_normalise)
# The machine may be shared: two jobs unless told otherwise.
jobs=${FUZZ_BUILD_JOBS:-2}

scripts/install_missing.sh clang libclang-rt-14-dev

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIFTERRA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"

mkdir -p fuzz/out
failed=0
for target in "${targets[@]}"; do
    corpus=fuzz/out/corpus-${target#fuzz_}
    log=fuzz/out/$target.log
    mkdir -p "$corpus"
    cp -n fuzz/corpus/"${target#fuzz_}"/* "$corpus"/ 2>/dev/null || true
    echo "== $target for ${seconds}s"
    status=0
    build-fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=4096 \
        -artifact_prefix=fuzz/out/"$target"- "$corpus" >"$log" 2>&1 || status=$?
    # The last line that counts coverage, and where a failing input went.
    grep -E '^#[0-9]+' "$log" | tail -n 1 || true
    grep -E 'Test unit written to|ERROR:|SUMMARY:' "$log" || true
    if ((status != 0)); then
        echo "$target failed with status $status; its output is in $log"
        failed=1
    fi
done
exit "$failed"
