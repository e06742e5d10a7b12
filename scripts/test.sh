#!/usr/bin/env bash
# Installs, builds and runs every test: once optimised, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; with --tsan, the tests whose code shares data between threads once
# more under ThreadSanitizer; then each fuzz target for a few seconds, and the browser version in
# headless Chromium. Usage: scripts/test.sh [--tsan]
set -euo pipefail
cd "$(dirname "$0")/.."
# Each step says when it ended, counted from the start, to keep an eye on the CI run's length.
step() { echo "[test.sh] $1 done at $((SECONDS / 60)) min $((SECONDS % 60)) s"; }
scripts/setup.sh release sanitize
step "set-up and both builds"
# intercept_tls_get_addr=0: the leak checker can misread the dynamic TLS of the GL driver's
# threads as a bogus range and crash in its tracer at exit, depending on where the heap lies.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# System libraries the window opens keep a few allocations until exit; ours are all checked.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
ctest --preset release
step "release suite"
# The one test that holds a window's picture, on the wall clock, against a headless run at the
# same moment stays in the optimised round: under the sanitizers on two cores the window's clock
# can fall far enough behind that the two pictures no longer line up.
ctest --preset sanitize -E '^XvfbWindow\.'
step "sanitizer suite"

# ThreadSanitizer, with --tsan (a third full build, too long for a two-core CI run beside the
# browser build): only the test program is built, and only the tests of the web worker, the audio
# callback, the scene-parse worker and the sound-synthesis worker run, in three shards side by side
# (they mostly wait on servers and clocks). The whole suite: ctest --preset tsan.
tsan() {
  # Before the build too: it runs the game to draw the packaging screenshots, through Mesa.
  export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan --target eggspire_tests
  threaded='WebRequests*:NullWebService.*:*NetworkFaults*:ConnectivityCheck.*:Ads.*:JSONFormatterTest.*'
  threaded+=':LocalAdService.*:Mixer*:NullAudioDevice.*:GlAudioDevice.*:ClipLibrary_.*:SceneLoading.*'
  threaded+=':LoadingScene.*:CommitLog*:GameSession.*'
  shards=3
  pids=()
  for ((i = 0; i < shards; i++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i build/tsan/eggspire_tests --gtest_filter="$threaded" \
      --gtest_brief=1 > "build/tsan/threaded-$i.log" 2>&1 &
    pids+=($!)
  done
  failed=0
  for ((i = 0; i < shards; i++)); do
    if ! wait "${pids[$i]}"; then
      cat "build/tsan/threaded-$i.log"
      failed=1
    fi
  done
  [ $failed -eq 0 ] || exit 1
  echo "ThreadSanitizer: the threaded tests pass"
}
[ "${1:-}" != --tsan ] || { tsan && step "ThreadSanitizer round"; }

# A short round of every fuzz target, two at a time; scripts/fuzz.sh alone runs longer ones.
scripts/fuzz.sh -j 2 10
step "fuzz round"

# The browser version, played in headless Chromium as a phone.
scripts/web_test.sh
step "browser build and test"
