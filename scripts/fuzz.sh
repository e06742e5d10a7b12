#!/usr/bin/env bash
# Builds the JSON helper's fuzz target with clang (libFuzzer + AddressSanitizer + UBSan) and runs
# it. Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
mkdir -p build/fuzz
clang++ -std=c++20 -O1 -g -Wall -Wextra -Wpedantic -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined -I. fuzz/json_helper_fuzz.cpp game/services/json_helper.cpp \
  platform/net/text_pattern.cpp $(pkg-config --cflags --libs libpcre2-8) -o build/fuzz/json_helper_fuzz
mkdir -p build/fuzz/corpus
build/fuzz/json_helper_fuzz -max_total_time="$seconds" -max_len=4096 build/fuzz/corpus
