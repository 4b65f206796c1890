#!/usr/bin/env bash
# The Debian package of this build tree as a user gets it: CPack packs the programs already
# built here into a temporary folder, dpkg-deb unpacks the package into a temporary root, and
# the programs run from that root find their version, convert an installed sample and pass the
# self-test with the samples found beside them (../share/tallyvale/samples), no option given.
# Usage: package_test.sh BUILD_DIR VERSION SOURCE_SAMPLES_DIR
set -euo pipefail

build_dir=$1
version=$2
source_samples=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tallyvale-package-test-XXXXXX")
trap 'rm -rf -- "$work"' EXIT
work=$(realpath "$work")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Packing runs the build tree's install rules; the programs are already built.
if ! (cd "$build_dir" && cpack -G DEB -B "$work/pack") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not pack the build tree"
fi
deb="$work/pack/tallyvale_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$work/pack")"

# The control fields, and dependencies from dpkg-shlibdeps beside the programs OCR runs.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tallyvale ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[[ "$(field Maintainer)" == "Tallyvale developers <"*"@"*".invalid>" ]] ||
  fail "Maintainer is '$(field Maintainer)'"
depends=", $(field Depends),"
for dependency in tesseract-ocr tesseract-ocr-eng poppler-utils libc6 libwebkit2gtk-4.1-0 \
  libstdc++6; do
  [[ "$depends" == *", $dependency"[\ ,]* ]] || fail "Depends lacks $dependency: $depends"
done

root="$work/root"
dpkg-deb --extract "$deb" "$root"
for file in usr/bin/tallyvale usr/bin/tallyvale-cli \
  usr/share/applications/com.tallyvale.desktop.desktop \
  usr/share/metainfo/com.tallyvale.desktop.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/com.tallyvale.desktop.svg \
  usr/share/icons/hicolor/48x48/apps/com.tallyvale.desktop.png \
  usr/share/icons/hicolor/256x256/apps/com.tallyvale.desktop.png \
  usr/share/man/man1/tallyvale.1.gz usr/share/man/man1/tallyvale-cli.1.gz \
  usr/share/doc/tallyvale/copyright usr/share/doc/tallyvale/changelog.gz; do
  [ -s "$root/$file" ] || fail "the package lacks /$file"
done
for sample in "$source_samples"/*.pdf; do
  cmp -s "$sample" "$root/usr/share/tallyvale/samples/$(basename "$sample")" ||
    fail "the package lacks the sample $(basename "$sample") or holds another file"
done
# Nothing but the samples beside them, and nothing outside /usr.
extra=$(find "$root/usr/share/tallyvale/samples" -type f ! -name '*.pdf')
[ -z "$extra" ] || fail "files that are no samples: $extra"
outside=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "files outside /usr: $outside"
[ "$(head -c 18 <(gzip -dc "$root/usr/share/man/man1/tallyvale-cli.1.gz"))" = \
  '.\" The manual pag' ] || fail "tallyvale-cli.1.gz is no gzipped manual page"

bin="$root/usr/bin"
samples="$root/usr/share/tallyvale/samples"
[ "$("$bin/tallyvale-cli" --version)" = "tallyvale-cli $version" ] ||
  fail "tallyvale-cli --version says '$("$bin/tallyvale-cli" --version)'"
[ "$("$bin/tallyvale" --version)" = "Tallyvale Desktop $version" ] ||
  fail "tallyvale --version says '$("$bin/tallyvale" --version)'"

# Run from an empty folder, so that nothing but the installed samples is near.
mkdir "$work/run"
cd "$work/run"
status=0
"$bin/tallyvale-cli" convert "$samples/chase-business-3p.pdf" -o out >convert.txt 2>&1 ||
  status=$?
[ "$status" -eq 0 ] || fail "convert exited $status: $(cat convert.txt)"
grep -q '^chase-business-3p.pdf: reconciled, 44 transactions' convert.txt ||
  fail "convert said: $(cat convert.txt)"
[ -s out/chase-business-3p.qbo ] && [ -s out/chase-business-3p_audit.xlsx ] ||
  fail "convert wrote: $(ls out)"

status=0
"$bin/tallyvale" --headless-selftest >report.json 2>selftest.err || status=$?
[ "$status" -eq 0 ] || fail "the self-test exited $status: $(cat report.json selftest.err)"
/usr/bin/python3 - "$bin/../share/tallyvale/samples" <<'EOF' || fail "report: $(cat report.json)"
import json, sys
report = json.load(open("report.json"))
assert report["samplesDir"] == sys.argv[1], f"samplesDir {report['samplesDir']!r}"
assert report["allPassed"] is True, "not every check passed"
assert [c["name"] for c in report["checks"]] == [
    "native_core_reconciliation", "offline_scanned_pdf_ocr_reconciliation",
    "watch_folder_batch_pipeline"], "checks"
EOF

echo "package $(basename "$deb"): unpacked and run, all checks passed"
