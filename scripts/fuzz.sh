#!/usr/bin/env bash
# Fuzzes the strict record reader with libFuzzer (clang, AddressSanitizer and UBSan).
#   scripts/fuzz.sh [SECONDS]     default 60; new inputs go to .fuzz/corpus, crashes to .fuzz/
# A crash input belongs in tests/fixtures/fuzz_corpus once fixed: ctest replays that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/setup.sh core fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DULVO_FUZZ=ON -DULVO_SANITIZE=ON -DULVO_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target record_reader_fuzzer
mkdir -p .fuzz/corpus
exec build-fuzz/tests/fuzz/record_reader_fuzzer -max_total_time="$seconds" -max_len=4096 \
  -artifact_prefix=.fuzz/ -print_final_stats=1 .fuzz/corpus tests/fixtures/fuzz_corpus
