#!/usr/bin/env bash
# fotavel-cli of a ThreadSanitizer build (make tsan-test) over a small batch:
# pages, a sheet and calendar pages, several built at once. A race that
# ThreadSanitizer sees ends the run with its report (halt_on_error).
set -euo pipefail
build=${1:-build-tsan}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 suppressions=$(cd "$(dirname "$0")" && pwd)/tsan.supp}
export QT_QPA_PLATFORM=offscreen

"$build/bin/make_test_photos" "$work/photos" 6 1200 800
cli="$build/bin/fotavel-cli"
"$cli" page --jobs 4 --frame soft --out "$work/pages" "$work"/photos/*.jpg
"$cli" page --jobs 4 --maker --out "$work/pages/stamped" "$work"/photos/*.jpg
# More jobs than photos: each photo decodes ahead of its page on a core of its own.
"$cli" page --jobs 8 --maker --out "$work/pages/ahead" "$work"/photos/*.jpg
"$cli" sheet 2x2 --jobs 2 --out "$work/sheets" "$work"/photos/*.jpg
"$cli" calendar --month 2026-01 --months 6 --jobs 3 --out "$work/calendar" "$work"/photos/*.jpg
pages=$(find "$work/pages" "$work/sheets" "$work/calendar" -name '*.jpg' | wc -l)
echo "tsan-cli-batch: $pages pages written, no race reported"
