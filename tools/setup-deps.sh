#!/usr/bin/env bash
# Installs the Debian packages Fotavel needs to build, run, test and benchmark.
# Idempotent: when everything is present it only asks dpkg and returns.
# Arguments name further packages to install along (the fuzz build's clang).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev libgl-dev
  libjpeg62-turbo-dev libcairo2-dev
  poppler-utils
  libbenchmark-dev
  fonts-wine fonts-nanum fonts-dejavu-core
  xvfb xauth
  desktop-file-utils appstream
  libglib2.0-bin gsettings-desktop-schemas
  "$@"
)

missing=()
for p in "${packages[@]}"; do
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
