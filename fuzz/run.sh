#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan, UBSan and libFuzzer in a build
# folder of their own, writes the seed corpus with the MV1 writer, and runs
# each target for FUZZ_SECONDS (default 60): the LZ decoder, the MV1 reader,
# and the kit working every file the reader accepts (load, attach, play,
# draw), which may take 2 GB and 10 s per input at most. Any finding (crash,
# sanitizer report, leak, timeout, memory blow-up) fails the run; its input
# is left in the build folder's fuzz/findings/ to become a unit-test fixture.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORLIX_FUZZ=ON -DVORLIX_TESTS=OFF -DVORLIX_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" > "$build/configure.log" 2>&1 || {
  cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target fuzz_lz_decode fuzz_mv1_read fuzz_mv1_kit mv1_fuzz_seeds
seeds="$build/fuzz/seeds"
rm -rf "$seeds"
"$build/fuzz/mv1_fuzz_seeds" "$seeds"
mkdir -p "$build/fuzz/findings"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in lz_decode mv1_read mv1_kit; do
  corpus="$build/fuzz/corpus_$target"
  mkdir -p "$corpus"
  case $target in lz_decode) seed="$seeds/lz" ;; *) seed="$seeds/mv1" ;; esac
  # The kit names on stderr every model it cannot read, which is nearly every
  # input here: stderr is closed, and libFuzzer keeps its own and the
  # sanitizers' reports on a copy of it.
  case $target in mv1_kit) rss=2048; quiet=-close_fd_mask=2 ;; *) rss=4096; quiet= ;; esac
  echo "fuzz_$target: ${seconds}s"
  "$build/fuzz/fuzz_$target" $quiet -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$rss" -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/findings/${target}_" "$corpus" "$seed" \
    > "$build/fuzz/$target.log" 2>&1 || { tail -n 60 "$build/fuzz/$target.log"; echo "fuzz_$target: FINDING"; exit 1; }
  grep -E "stat::number_of_executed_units|cov:" "$build/fuzz/$target.log" | tail -n 2
done
echo "fuzzing: no findings"
