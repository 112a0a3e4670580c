#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehavior-
# Sanitizer) and runs each in turn for SECONDS seconds (default 20) on its
# seed corpus in fuzz/corpus/. Exits non-zero on the first finding; the
# input that caused it is left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
# A fixed seed makes a run repeatable: the same build and corpus try the same
# inputs in the same order. VQTS_FUZZ_SEED=0 lets libFuzzer pick one.
seed=${VQTS_FUZZ_SEED:-1}
dir=build-fuzz

bash tools/setup.sh
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DVQTS_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" --target vqts_fuzzers -j "$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

mkdir -p "$dir/findings" "$dir/work"
status=0
for target in "$dir"/bin/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="fuzz/corpus/${name#fuzz_}"
  work="$dir/work/${name#fuzz_}"
  mkdir -p "$work"
  echo "== $name (${seconds}s)"
  if ! "$target" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$dir/findings/$name-" -print_final_stats=1 \
       "$work" ${seeds:+$( [ -d "$seeds" ] && echo "$seeds")} 2>"$dir/work/$name.log"; then
    echo "FINDING in $name: see $dir/work/$name.log and $dir/findings/"
    tail -n 30 "$dir/work/$name.log"
    status=1
    break
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$dir/work/$name.log" | sed 's/^/   /'
done
exit $status
