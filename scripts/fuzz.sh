#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + AddressSanitizer + UBSan, see fuzz/CMakeLists.txt)
# and runs each for a while, then prints per target the inputs run, coverage and any finding.
# Usage: scripts/fuzz.sh [-j N] [SECONDS] [TARGET...]
#   SECONDS  per target (default 60); TARGET e.g. scene or scene_fuzz (default: all of them)
#   -j N     run N targets at once (default 1), each on one core
# The corpus grows in build/fuzz/corpus/TARGET; crashing inputs go to build/fuzz/findings/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=1
if [ "${1:-}" = -j ]; then
  jobs=$2
  shift 2
fi
seconds=60
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
all=(scene anim settings save_record preference_rows json_helper options)
targets=()
for t in "${@:-${all[@]}}"; do
  t=${t%_fuzz}
  [[ " ${all[*]} " == *" $t "* ]] || { echo "fuzz.sh: unknown target '$t' (known: ${all[*]})" >&2; exit 2; }
  targets+=("$t")
done

scripts/setup.sh fuzz
build=build/fuzz
cmake -S . -B $build -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -DEGGSPIRE_FUZZ=ON -DEGGSPIRE_TESTS=OFF -DEGGSPIRE_BENCH=OFF >/dev/null
cmake --build $build --target "${targets[@]/%/_fuzz}"

rm -rf $build/seeds
python3 fuzz/make_seeds.py . $build/seeds
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The readers that take a path write a file per input: in memory that is several times faster.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# One target: its log in $build/logs/TARGET.log, its result in $build/logs/TARGET.rc.
run() {
  local t=$1 extra=()
  mkdir -p $build/corpus/$t $build/findings/$t $build/seeds/$t $build/logs
  [ ! -f fuzz/$t.dict ] || extra+=(-dict=fuzz/$t.dict)
  [ "$t" != scene ] || extra+=(-max_len=16384)
  local rc=0
  # -timeout: an input that takes this long is a hang, reported like a crash.
  $build/fuzz/${t}_fuzz -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=$build/findings/$t/ "${extra[@]}" $build/corpus/$t $build/seeds/$t \
    >$build/logs/$t.log 2>&1 || rc=$?
  echo $rc >$build/logs/$t.rc
}

running=0
for t in "${targets[@]}"; do
  echo "fuzzing $t for $seconds s"
  run "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-16s %12s %8s %8s %8s %8s  %s\n' target inputs seconds cov ft corpus result
for t in "${targets[@]}"; do
  log=$build/logs/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -E ' cov: ' | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9A-Za-z]*\).*/\1/p' <<<"$last")
  result=ok
  if [ "$(cat $build/logs/$t.rc)" != 0 ]; then
    failed=1
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    cause=$(grep -m1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|^==[0-9]+== ?ERROR|deadly signal|timeout' "$log" || true)
    result="FINDING: ${cause:-exit $(cat $build/logs/$t.rc)} -> ${artifact:-see $log}"
  fi
  printf '%-16s %12s %8s %8s %8s %8s  %s\n' "$t" "${runs:-?}" "${secs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done
exit $failed
