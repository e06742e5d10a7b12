#!/usr/bin/env bash
# Installs, builds and runs every test: once optimised, once under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release sanitize
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# System libraries the window opens keep a few allocations until exit; ours are all checked.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
ctest --preset release
ctest --preset sanitize
