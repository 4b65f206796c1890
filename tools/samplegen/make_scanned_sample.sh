#!/usr/bin/env bash
# Makes apps/web/public/samples/scanned-chase-image.pdf, the image-only sample: samplegen prints
# the statement page, pdftoppm renders it at 300 dpi in grey, and samplegen wraps that image into
# a PDF without any text. Run once by hand; the result is committed as it is, because renderings
# differ between pdftoppm versions.
# Usage: tools/samplegen/make_scanned_sample.sh [SAMPLEGEN]   (default: build/tools/samplegen/samplegen)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
samplegen=${1:-$root/build/tools/samplegen/samplegen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$samplegen" --scan-source "$work/source.pdf"
pdftoppm -gray -r 300 -singlefile "$work/source.pdf" "$work/page"
"$samplegen" --image-pdf "$work/page.pgm" "$root/apps/web/public/samples/scanned-chase-image.pdf"
