#!/usr/bin/env bash
# Builds the picture generator and redraws the built-in pictures into
# resources/pictures and the desktop icons into resources/icons (both
# committed).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target make_pictures
"$build/bin/make_pictures" resources/pictures resources/icons
