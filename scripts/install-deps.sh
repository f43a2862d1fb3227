#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing; runs apt-get update
# only when something must be installed.
set -euo pipefail
# pkg-config checks the installed package's .pc file; clang and its runtime build the fuzz targets.
packages=(cmake g++ make pkg-config libsqlite3-dev libpugixml-dev libboost-filesystem-dev libboost-system-dev
          libboost-dev libssl-dev libgtest-dev libbenchmark-dev
          clang libclang-rt-dev)
packages+=(tzdata)  # the time-zone tests need real zones
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
