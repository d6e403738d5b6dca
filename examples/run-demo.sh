#!/usr/bin/env bash
# The demo: starts the stand-in gateway and the stand-in market-data server on
# 127.0.0.1 with a short scripted session, runs the four samples against them
# (trading, option trading, the extended interface's fund sample, market data),
# and stops everything. Run by scripts/demo.sh after the build; BUILD_DIR
# (default build) names the build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
PY=/usr/bin/python3
WORK=$(mktemp -d /tmp/zor-demo.XXXXXX)
pids=()

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# The first line a stand-in prints holds its port; waits up to 20 s for it.
port_of() {
  local file=$1
  for _ in $(seq 200); do
    if [ -s "$file" ]; then
      head -n 1 "$file" | grep -o '[0-9]\+' | tail -n 1
      return 0
    fi
    sleep 0.1
  done
  echo "stand-in did not start; its output:" >&2
  cat "$file" >&2
  return 1
}

banner() { printf '\n==== %s ====\n' "$*"; }

# ---- trading -------------------------------------------------------------------
TRADER="$BUILD_DIR/examples/trader_sample/trader_sample"
if [ -x "$TRADER" ]; then
  banner "trading: stand-in gateway on 127.0.0.1, trading sample"
  "$PY" examples/demo/demo_gateway.py --port 0 --py-dir "$BUILD_DIR/py" >"$WORK/gateway.out" 2>&1 &
  pids+=($!)
  GW_PORT=$(port_of "$WORK/gateway.out")
  "$TRADER" --host 127.0.0.1 --port "$GW_PORT" --log-dir "$WORK/log"
else
  banner "trading sample not built ($TRADER); skipped"
fi

# ---- option trading --------------------------------------------------------------
OPTION="$BUILD_DIR/examples/option_sample/option_sample"
if [ -x "$OPTION" ]; then
  banner "option trading: stand-in gateway with the option desk on 127.0.0.1, option sample"
  "$PY" examples/demo/option_demo_gateway.py --port 0 --py-dir "$BUILD_DIR/py" >"$WORK/option.out" 2>&1 &
  pids+=($!)
  OPT_PORT=$(port_of "$WORK/option.out")
  "$OPTION" --host 127.0.0.1 --port "$OPT_PORT" --log-dir "$WORK/log"
else
  banner "option sample not built ($OPTION); skipped"
fi

# ---- extended trading: open-end funds ----------------------------------------------
FUND="$BUILD_DIR/examples/ext_fund_sample/ext_fund_sample"
if [ -x "$FUND" ]; then
  banner "extended trading: stand-in gateway with a fund account, fund sample"
  "$PY" examples/demo/fund_demo_gateway.py --port 0 --py-dir "$BUILD_DIR/py" >"$WORK/fund_gateway.out" 2>&1 &
  pids+=($!)
  FUND_PORT=$(port_of "$WORK/fund_gateway.out")
  "$FUND" --host 127.0.0.1 --port "$FUND_PORT" --log-dir "$WORK/log"
else
  banner "extended fund sample not built ($FUND); skipped"
fi

# ---- market data -----------------------------------------------------------------
banner "market data: stand-in market-data server on 127.0.0.1, market-data sample"
"$PY" tools/mdserver/md_record_server.py --port 0 <examples/demo/market_session.txt \
    >"$WORK/md.out" 2>&1 &
pids+=($!)
MD_PORT=$(port_of "$WORK/md.out")
"$BUILD_DIR/examples/md_sample/md_sample" --host 127.0.0.1 --port "$MD_PORT" \
    --codes 600000,000001 --records 14 --seconds 30

banner "demo finished"
