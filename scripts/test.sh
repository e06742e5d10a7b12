#!/usr/bin/env bash
# Installs, builds and runs every test: once optimised, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the browser version in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release sanitize
# intercept_tls_get_addr=0: the leak checker can misread the dynamic TLS of the GL driver's
# threads as a bogus range and crash in its tracer at exit, depending on where the heap lies.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# System libraries the window opens keep a few allocations until exit; ours are all checked.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
ctest --preset release
ctest --preset sanitize
scripts/web_test.sh
