#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UBSan (clang, else g++) in its own build
# directory and runs every test there; builds the tests that race a registration against
# the network thread, orders against a changing login block, and links and the logger
# up to process exit, with ThreadSanitizer and
# runs them; then runs each fuzz target for a
# bounded time on its committed corpus (clang only). Exit code is non-zero when a test fails, a fuzz
# target finds a fault, or a sanitizer reports anything.
#
#   SAN_BUILD_DIR   build directory (default build-sanitize)
#   TSAN_BUILD_DIR  build directory of the ThreadSanitizer step (default build-tsan)
#   FUZZ_PARALLEL   fuzz targets run at once (default: one per core)
#   FUZZ_TOTAL      wall time of the whole fuzz step in seconds (default 330): each target
#                   gets FUZZ_TOTAL * FUZZ_PARALLEL / <number of targets>, so the step takes
#                   the same time on any machine and a target fuzzes longer where more
#                   cores share the work (60 s each on 2 cores)
#   FUZZ_SECONDS    time per fuzz target, instead of the share of FUZZ_TOTAL
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step-time.sh
timed install ./scripts/install-deps.sh

DIR=${SAN_BUILD_DIR:-build-sanitize}
CORES=$(nproc)
PARALLEL=${FUZZ_PARALLEL:-$CORES}

if command -v clang++ >/dev/null && command -v clang >/dev/null; then
  export CC=clang CXX=clang++
  FUZZ=ON
else
  echo "clang not found: sanitizer run with g++, no fuzz targets"
  export CC=gcc CXX=g++
  FUZZ=OFF
fi

# Any sanitizer report fails the run; leaks included. The tests check the libraries'
# own crash handlers and their handling of failed allocations: the sanitizer leaves
# fatal signals to them and returns null for an impossible allocation.
TEST_ASAN_OPTIONS=${TEST_ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:check_initialization_order=1:allocator_may_return_null=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0}
FUZZ_ASAN_OPTIONS=${FUZZ_ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:malloc_context_size=10}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== sanitizer build ($CXX) in $DIR"
# One build serves both: the libraries carry the sanitizers (and, for the fuzz
# targets, coverage), the tests run against exactly those libraries.
cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_SANITIZE=ON \
  -DZOR_FUZZ=$FUZZ -DZOR_BUILD_BENCH=OFF >/dev/null
timed "sanitizer build" cmake --build "$DIR" --parallel "$CORES"

echo "== tests under AddressSanitizer and UBSan"
# The session-table test reserves 2048 event rings of 128 MiB each; ASan's shadow for
# them makes it run for many minutes, so it runs in the plain build only. The tests
# that wait on a loopback stand-in use real time, which the sanitizers slow down
# several-fold: a test that fails is run again (up to three times) before it counts.
ASAN_OPTIONS=$TEST_ASAN_OPTIONS timed "sanitizer tests" ctest --test-dir "$DIR" --output-on-failure --parallel "$CORES" --timeout 300 \
  --repeat until-pass:3 -E '^SessionTable\.SlotsHandlesAndWrapAround$'

# Registering a callback object while answers arrive must be free of data races (also two
# registrations that overlap, and Release from a callback of the object being released), and so
# must orders on several threads while the login block changes (the per-thread header),
# the exit of a process whose links and logger were working, Start, Stop and Release called
# from the market-data callbacks on every thread and on two threads at once (a Release that
# waits for a Stop frees the object only after it), and the exit of a process whose
# market-data objects still log in.
TSAN_DIR=${TSAN_BUILD_DIR:-build-tsan}
# In the ThreadSanitizer build every test file is a program of its own (tests/<folder>/x_test.cc
# is tests_<folder>_x_test), so that this step builds only these.
TSAN_TESTS=(tests_3rd_tdapi_ext_ext_register_race_test
            tests_3rd_tdapi_session_session_templates_test tests_3rd_tdapi_session_session_e2e_test
            tests_3rd_tdapi_transport_task_queue_test tests_3rd_tdapi_transport_msg_pool_test
            tests_3rd_tdapi_transport_htpp_client_test tests_3rd_tdapi_transport_logger_test
            tests_3rd_tdapi_answers_registration_during_delivery_test
            tests_3rd_tdapi_session_delivery_gate_test tests_api_trader_trader_api_replaced_spi_test
            tests_api_trader_trader_api_one_step_registration_test
            tests_api_trader_trader_api_release_in_callback_test
            tests_marketdata_ixomd_reentry_test tests_marketdata_ixomd_exit_test)
echo "== races under ThreadSanitizer ($CXX) in $TSAN_DIR"
cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOR_TSAN=ON \
  -DZOR_FUZZ=OFF -DZOR_BUILD_BENCH=OFF >/dev/null
run_tsan() {
  cmake --build "$TSAN_DIR" --parallel "$CORES" --target "${TSAN_TESTS[@]}" || return
  for t in "${TSAN_TESTS[@]}"; do
    TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} "$TSAN_DIR/$t" || return
  done
}
timed ThreadSanitizer run_tsan

if [ "$FUZZ" != ON ]; then
  exit 0
fi

WORK="$DIR/fuzz-work"
rm -rf "$WORK"
mkdir -p "$WORK"
targets=()
for corpus in fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done
FUZZ_TOTAL=${FUZZ_TOTAL:-330}
FUZZ_SECONDS=${FUZZ_SECONDS:-$(( FUZZ_TOTAL * PARALLEL / ${#targets[@]} ))}
echo "== fuzz targets, ${FUZZ_SECONDS} s each, $PARALLEL at a time"

run_one() {
  local t=$1
  local bin="$DIR/fuzz/fuzz_$t"
  mkdir -p "$WORK/$t/corpus" "$WORK/$t/artifacts"
  local extra=()
  # An answer input reaches thousands of branches of the trading libraries.
  # libFuzzer's entropic schedule then spends most of each run in its rare-feature
  # bookkeeping: without it these targets run about 4 times as many inputs and
  # reach as much coverage in the same time.
  case $t in *_answers) extra=(-entropic=0) ;; esac
  # New inputs go to the work folder; the committed corpus is only read.
  if ASAN_OPTIONS=$FUZZ_ASAN_OPTIONS "$bin" -max_total_time="$FUZZ_SECONDS" -timeout=25 -rss_limit_mb=2048 -close_fd_mask=1 \
      -print_final_stats=1 -artifact_prefix="$WORK/$t/artifacts/" "${extra[@]}" \
      "$WORK/$t/corpus" "fuzz/corpus/$t" >"$WORK/$t.log" 2>&1; then
    echo "fuzz_$t: $(grep -m1 '^stat::number_of_executed_units' "$WORK/$t.log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz_$t: FAILED (log: $WORK/$t.log, inputs: $WORK/$t/artifacts/)"
    tail -n 40 "$WORK/$t.log"
    return 1
  fi
}

run_fuzz() {
failed=0
for t in "${targets[@]}"; do
  if [ ! -x "$DIR/fuzz/fuzz_$t" ]; then
    echo "fuzz_$t: not built"
    failed=1
    continue
  fi
  run_one "$t" || touch "$WORK/$t.failed" &
  # Keep at most $PARALLEL targets running.
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do
    wait -n || true
  done
done
wait
if compgen -G "$WORK/*.failed" >/dev/null; then failed=1; fi
return $failed
}
timed fuzz run_fuzz
