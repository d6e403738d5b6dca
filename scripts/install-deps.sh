#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Safe to run again: when everything is present it touches nothing and needs no network.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libssl-dev openssl
  libprotobuf-dev protobuf-compiler python3-protobuf
  libspdlog-dev libfmt-dev rapidjson-dev libboost-dev
  zlib1g-dev liblzo2-dev liblz4-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-lzo python3-lz4 python3-cryptography
  iproute2 libc-bin
  # Debian packages of the libraries (CPack): dependencies by dpkg-shlibdeps, ELF check by file
  dpkg-dev file
  # sanitizer runs and fuzz targets: clang with its sanitizer and libFuzzer runtimes
  # (only recommended by clang, so named here), llvm-symbolizer for the reports
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
