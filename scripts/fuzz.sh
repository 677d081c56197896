#!/usr/bin/env bash
# Runs each fuzz target with libFuzzer for a while (default 60 s each), from
# a copy of the seed corpus in fuzz/corpus/. Inputs that break an invariant
# are left in fuzz/out/ as crash-* files.
#   scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(fuzz_reader fuzz_record fuzz_classify fuzz_pass fuzz_time)

scripts/install_missing.sh clang libclang-rt-14-dev

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIFTERRA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

mkdir -p fuzz/out
for target in "${targets[@]}"; do
    corpus=fuzz/out/corpus-${target#fuzz_}
    mkdir -p "$corpus"
    cp -n fuzz/corpus/"${target#fuzz_}"/* "$corpus"/ 2>/dev/null || true
    echo "== $target for ${seconds}s"
    build-fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=4096 \
        -artifact_prefix=fuzz/out/"$target"- "$corpus" 2>&1 | tail -n 3
done
