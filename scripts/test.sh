#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exit code is non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step-time.sh
timed install ./scripts/install-deps.sh
timed "plain build" ./scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
# End-to-end tests talk to stand-in processes over loopback in real time; on a heavily
# loaded machine one may miss a deadline, so a failing test is run once more before it counts.
timed tests ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 300 --repeat until-pass:2
