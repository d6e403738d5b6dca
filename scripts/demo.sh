#!/usr/bin/env bash
# Installs what is missing, builds what the demo runs (the two libraries, the samples and
# the stand-ins' generated schema classes), and runs the sample applications against the
# stand-in servers. scripts/test.sh builds everything else.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
BUILD_TARGETS=demo ./scripts/build.sh
exec examples/run-demo.sh
