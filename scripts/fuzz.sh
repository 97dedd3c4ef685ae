#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for SECONDS (default 180), one after the other, then prints per
# target the executions, executions per second, coverage and findings.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Corpora grow between runs outside the repository, in $KVALE_FUZZ_DIR (default
# ~/.cache/k-vale-fuzz)/corpus/TARGET, starting from the seeds in fuzz/corpus/TARGET. A finding
# (crash, sanitizer report, leak, timeout, out-of-memory) is written to
# $KVALE_FUZZ_DIR/findings/TARGET/ and printed with the command that replays it; once the
# engine is fixed, keep it in fuzz/reproducers/TARGET/ so that the tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-180}
shift || true
state=${KVALE_FUZZ_DIR:-$HOME/.cache/k-vale-fuzz}
build=$(pwd)/build-fuzz

bash scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVALE_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target fuzz_targets

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for program in "$build"/fuzz/fuzz_*; do
    targets+=("${program##*/fuzz_}")
  done
fi

# Huge allocations are findings (libFuzzer's malloc limit), so they must not return null first.
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

summary=()
status=0
for target in "${targets[@]}"; do
  corpus=$state/corpus/$target
  findings=$state/findings/$target
  log=$state/logs/$target.log
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$findings/")
  [ -f "fuzz/dict/$target.dict" ] && options+=(-dict="fuzz/dict/$target.dict")
  seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds+=("fuzz/corpus/$target")
  [ -d "fuzz/reproducers/$target" ] && seeds+=("fuzz/reproducers/$target")
  echo "== $target: $seconds s"
  "$build/fuzz/fuzz_$target" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # A run that ends in a finding prints no final statistics: its last status line counts.
  [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  new=$(sed -n 's/.*Test unit written to //p' "$log")
  error=$(grep -m1 -o 'ERROR: [A-Za-z]*: .*' "$log" || true)
  line="$target: ${runs:-?} runs, ${rate:-?} exec/s, ${coverage:-no coverage}"
  if [ -z "$runs" ] && [ -z "$new" ] && [ -z "$error" ]; then
    status=1
    line+=", DID NOT RUN: see $log"
  elif [ -n "$new" ] || [ -n "$error" ]; then
    status=1
    line+=", FINDINGS:"
    line+=$'\n'"    ${error:-see the log}"
    for file in $new; do
      line+=$'\n'"    reproducer: $file"
      line+=$'\n'"    replay: $build/fuzz/fuzz_$target $file"
    done
    line+=$'\n'"    log: $log"
  else
    line+=", no findings"
  fi
  summary+=("$line")
done

echo
echo "Fuzzing summary ($seconds s per target; corpora in $state/corpus):"
for line in "${summary[@]}"; do
  echo "  $line"
done
exit $status
