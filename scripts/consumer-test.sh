#!/usr/bin/env bash
# Uses the SDK the way an application developer would, from an already built tree
# (${BUILD_DIR:-build}, as scripts/test.sh leaves it; nothing is rebuilt here):
#  1. installs it into a temporary prefix and moves that prefix elsewhere (the
#     installed CMake package and .pc files must not depend on where they were put);
#     checks the installed files, the library names and that the exported targets
#     carry none of the libraries' private dependencies;
#  2. builds tests/consumer, copied out of the tree, twice: with CMake's find_package,
#     and with a plain compiler line from pkg-config;
#  3. runs each build against the stand-in gateway and market-data server on 127.0.0.1:
#     a login and a market-data record must come through;
#  4. builds the Debian packages with CPack and checks their contents and dependencies.
# Exit code non-zero when any check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=$(cd "${BUILD_DIR:-build}" && pwd)
PY=/usr/bin/python3
WORK=$(mktemp -d /tmp/zor-consumer.XXXXXX)
pids=()

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

passed=0
failed=0
check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
    passed=$((passed + 1))
  else
    echo "FAIL $what"
    failed=$((failed + 1))
  fi
}

# Compares a sorted list of paths with the expected one; prints the difference.
same_list() {  # same_list <expected file> <actual file>
  diff -u "$1" "$2" >&2
}

cached() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD_DIR/CMakeCache.txt"; }
config=$(cached CMAKE_BUILD_TYPE | tr '[:upper:]' '[:lower:]')
LIB=$(cached CMAKE_INSTALL_LIBDIR)
trader_headers=$(cd include && ls ./*.h ext/*.h | sed 's|^\./||' | grep -v '^IxoMdApi\.h$')

# ---- 1. install ---------------------------------------------------------------------
echo "== install into a temporary prefix"
cmake --install "$BUILD_DIR" --prefix "$WORK/stage" --strip >/dev/null
mv "$WORK/stage" "$WORK/prefix"
PREFIX=$WORK/prefix

{
  echo include/ixomd_x64/IxoMdApi.h
  for h in $trader_headers; do echo "include/zor_trader_api/$h"; done
  for part in trader_api ixomd_x64; do
    echo "$LIB/cmake/zor_sdk/zor_sdk_${part}_targets.cmake"
    echo "$LIB/cmake/zor_sdk/zor_sdk_${part}_targets-${config:-noconfig}.cmake"
  done
  echo "$LIB/cmake/zor_sdk/zor_sdk-config.cmake"
  echo "$LIB/cmake/zor_sdk/zor_sdk-config-version.cmake"
  for f in libixomd_x64.so libixomd_x64.so.1 libixomd_x64.so.1.0.0 \
           libzor_trader_api.so libzor_trader_api.so.2 libzor_trader_api.so.2.3.6; do
    echo "$LIB/$f"
  done
  echo "$LIB/pkgconfig/ixomd_x64.pc"
  echo "$LIB/pkgconfig/zor_trader_api.pc"
} | sort >"$WORK/expected-install.txt"
(cd "$PREFIX" && find . ! -type d | sed 's|^\./||' | sort) >"$WORK/installed.txt"
check "installed files: the two libraries, their headers, CMake package and .pc files only" \
  same_list "$WORK/expected-install.txt" "$WORK/installed.txt"

soname() { readelf -d "$1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p'; }
check "SONAME of libzor_trader_api is libzor_trader_api.so.2" \
  test "$(soname "$PREFIX/$LIB/libzor_trader_api.so")" = libzor_trader_api.so.2
check "SONAME of libixomd_x64 is libixomd_x64.so.1" \
  test "$(soname "$PREFIX/$LIB/libixomd_x64.so")" = libixomd_x64.so.1

# The shared libraries take their dependencies inside; an application must not be
# asked to link them, nor the static parts the libraries are made of.
no_private_deps() {
  ! grep -n -i -E 'protobuf|openssl|crypto|spdlog|fmt::|lzo2|lz4|zlib|boost|rapidjson|threads|zor_(platform|ec|tls|transport|session|trader|microservice|option|ext|proto|lzo2)\b|\bmd_[a-z]+|whole-archive|LINK_ONLY|INTERFACE_LINK_LIBRARIES' \
    "$PREFIX/$LIB"/cmake/zor_sdk/zor_sdk_*_targets*.cmake "$PREFIX/$LIB"/pkgconfig/*.pc >&2
}
check "exported targets and .pc files name no private dependency" no_private_deps
no_build_paths() { ! grep -n -F -e "$ROOT" -e "$BUILD_DIR" -r "$PREFIX/$LIB/cmake" "$PREFIX/$LIB/pkgconfig" >&2; }
check "installed CMake package and .pc files hold no path of the source or build tree" no_build_paths

# ---- 2. build the application twice --------------------------------------------------
mkdir -p "$WORK/app"
cp tests/consumer/CMakeLists.txt tests/consumer/consumer.cc "$WORK/app/"

echo "== consumer built with find_package(zor_sdk)"
build_with_cmake() {
  cmake -S "$WORK/app" -B "$WORK/app-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" >/dev/null &&
    cmake --build "$WORK/app-cmake" >/dev/null
}
check "configure and build with find_package" build_with_cmake
# Compile and link lines may name the prefix and the application only.
only_prefix_paths() {
  ! grep -n -F -e "$ROOT" -e "$BUILD_DIR" "$WORK/app-cmake/compile_commands.json" \
    "$WORK/app-cmake/build.ninja" >&2
}
check "the find_package build reads nothing of the source or build tree" only_prefix_paths

echo "== consumer built with a pkg-config line"
export PKG_CONFIG_PATH=$PREFIX/$LIB/pkgconfig
build_with_pkg_config() {
  local flags
  flags=$(pkg-config --cflags --libs zor_trader_api ixomd_x64) || return 1
  echo "g++ -std=c++11 consumer.cc $flags"
  read -r -a flags <<<"$flags"
  g++ -std=c++11 -Wall -Wextra -Werror "$WORK/app/consumer.cc" -o "$WORK/consumer-pc" \
    "${flags[@]}" -pthread -Wl,-rpath,"$(pkg-config --variable=libdir zor_trader_api)"
}
check "build with pkg-config --cflags --libs zor_trader_api ixomd_x64" build_with_pkg_config
check "pkg-config reports the library versions" \
  test "$(pkg-config --modversion zor_trader_api ixomd_x64 | tr '\n' ' ')" = "2.3.6 1.0.0 "

# ---- 3. run each against the stand-ins ----------------------------------------------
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

# Libraries the program loads must be the installed ones.
loads_installed() {  # loads_installed <program>
  local lib path
  for lib in libzor_trader_api.so.2 libixomd_x64.so.1; do
    path=$(ldd "$1" | awk -v lib="$lib" '$1 == lib { print $3 }')
    [ -n "$path" ] && [ "$(readlink -f "$path")" = "$(readlink -f "$PREFIX/$LIB/$lib")" ] ||
      { ldd "$1" >&2; return 1; }
  done
}

run_consumer() {  # run_consumer <name> <program>
  local name=$1 program=$2 out=$WORK/run-$1
  mkdir -p "$out"
  "$PY" examples/demo/demo_gateway.py --port 0 --py-dir "$BUILD_DIR/py" >"$out/gateway.out" 2>&1 &
  pids+=($!)
  printf '%s\n' "wait login 30" "wait sub 30" \
    "rec 1004 SH.600000.L2 276 0:4:93000000 24:4:105200 28:4:105300 68:4:1200" "sendrecs" \
    | "$PY" tools/mdserver/md_record_server.py --port 0 >"$out/md.out" 2>&1 &
  pids+=($!)
  local gw_port md_port
  gw_port=$(port_of "$out/gateway.out") && md_port=$(port_of "$out/md.out") &&
    (cd "$out" && "$program" --gateway-port "$gw_port" --md-port "$md_port" --log-dir "$out/log") \
      >"$out/consumer.out" 2>&1
  local rc=$?
  sed "s/^/  [$name] /" "$out/consumer.out"
  return $rc
}
# The trading log goes to the folder given to SetLogConfig, one file a day.
wrote_log() { compgen -G "$WORK/run-$1/log/zor_trader.log_*.log" >/dev/null; }

for variant in cmake pc; do
  if [ "$variant" = cmake ]; then program=$WORK/app-cmake/consumer; else program=$WORK/consumer-pc; fi
  if [ ! -x "$program" ]; then
    check "$variant build of the consumer runs (not built)" false
    continue
  fi
  check "$variant build loads the installed libraries" loads_installed "$program"
  echo "== $variant build against the stand-in gateway and market-data server"
  check "$variant build: login and market-data record through the installed libraries" \
    run_consumer "$variant" "$program"
  check "$variant build: trading log written in the folder given to SetLogConfig" wrote_log "$variant"
done

# ---- 4. Debian packages -------------------------------------------------------------
echo "== Debian packages"
build_debs() { (cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/deb" >"$WORK/cpack.out" 2>&1) || { cat "$WORK/cpack.out" >&2; return 1; }; }
check "cpack -G DEB" build_debs

deb_of() { compgen -G "$WORK/deb/$1_*_amd64.deb" | head -n 1; }
deb_files() {  # paths of the non-directory entries of a package, sorted
  dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort
}
deb_holds() {  # deb_holds <package> <expected list file>
  local deb
  deb=$(deb_of "$1") || { echo "no package $1 in $(ls "$WORK/deb")" >&2; return 1; }
  deb_files "$deb" >"$WORK/$1.list"
  same_list "$2" "$WORK/$1.list"
}
deb_depends() {  # deb_depends <package> <Debian package names...>
  local deb deps p
  deb=$(deb_of "$1") || return 1
  deps=$(dpkg-deb -f "$deb" Depends)
  echo "  $1 depends on: $deps"
  for p in "${@:2}"; do
    grep -E "(^|, )$p( \(|,)" <<<"$deps," >/dev/null || { echo "missing $p" >&2; return 1; }
  done
}

# The packages hold the installed tree under /usr: the real library files in the
# runtime packages, everything else (link names included) in the development package.
sed 's|^|usr/|' "$WORK/expected-install.txt" >"$WORK/expected-usr.txt"
grep -E '\.so\.[0-9]+(\.[0-9]+)*$' "$WORK/expected-usr.txt" | grep libzor_trader_api >"$WORK/expected-trader.txt"
grep -E '\.so\.[0-9]+(\.[0-9]+)*$' "$WORK/expected-usr.txt" | grep libixomd_x64 >"$WORK/expected-md.txt"
grep -v -E '\.so\.[0-9]+(\.[0-9]+)*$' "$WORK/expected-usr.txt" >"$WORK/expected-dev.txt"

check "libzor-trader-api2 holds the trading library" deb_holds libzor-trader-api2 "$WORK/expected-trader.txt"
check "libixomd-x64-1 holds the market-data library" deb_holds libixomd-x64-1 "$WORK/expected-md.txt"
check "libzor-sdk-dev holds the headers, link names, CMake package and .pc files" \
  deb_holds libzor-sdk-dev "$WORK/expected-dev.txt"
check "libzor-trader-api2 depends on the runtime packages it links" \
  deb_depends libzor-trader-api2 libc6 libstdc\\+\\+6 libssl3 'libprotobuf[0-9]+'
check "libixomd-x64-1 depends on the runtime packages it links" \
  deb_depends libixomd-x64-1 libc6 libstdc\\+\\+6 'liblz4-1' 'liblzo2-2' zlib1g
check "libzor-sdk-dev depends on both runtime packages" \
  deb_depends libzor-sdk-dev libzor-trader-api2 libixomd-x64-1

# The three packages unpacked together make a working SDK: the development package's
# link names and CMake package find the runtime packages' libraries.
build_from_debs() {
  local deb
  for deb in "$WORK"/deb/*.deb; do dpkg-deb -x "$deb" "$WORK/debroot" || return 1; done
  cmake -S "$WORK/app" -B "$WORK/app-deb" -G Ninja -DCMAKE_PREFIX_PATH="$WORK/debroot/usr" \
    >/dev/null && cmake --build "$WORK/app-deb" >/dev/null
}
check "the application builds with find_package against the unpacked packages" build_from_debs

echo "consumer-test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
