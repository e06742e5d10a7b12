#!/usr/bin/env bash
# Builds the JSON helper's fuzz target with clang (libFuzzer + AddressSanitizer + UBSan, see
# fuzz/CMakeLists.txt) and runs it. Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/setup.sh fuzz
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DEGGSPIRE_FUZZ=ON -DEGGSPIRE_TESTS=OFF -DEGGSPIRE_BENCH=OFF >/dev/null
cmake --build build/fuzz --target json_helper_fuzz
mkdir -p build/fuzz/corpus
build/fuzz/fuzz/json_helper_fuzz -max_total_time="$seconds" -max_len=4096 build/fuzz/corpus
