#!/usr/bin/env bash
# Installs what is missing, builds, and runs the sample applications against the stand-in servers.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
if [ ! -x examples/run-demo.sh ]; then
  echo "The demo (sample applications against the stand-in servers) is not built yet."
  echo "The libraries are built in build/; run scripts/test.sh for the test suite."
  exit 0
fi
exec examples/run-demo.sh
