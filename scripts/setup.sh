#!/usr/bin/env bash
# Installs every package the build and the tests need. Safe to run again:
# it only calls apt-get when something is missing, and then quietly.
set -euo pipefail

debian_packages=(
  g++ make cmake pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libmd-dev
  zlib1g-dev emscripten dpkg-dev chromium
  ofx python3-ofxparse python3-openpyxl unzip zip
  libqpdf-dev libpoppler-cpp-dev poppler-utils tesseract-ocr tesseract-ocr-eng
  # qpdf the program encrypts a sample for the page's password test.
  qpdf
  libwebkit2gtk-4.1-dev libgtk-3-dev xvfb webkit2gtk-driver imagemagick
  # The Debian package: its icons rendered, its dependencies and contents read by CPack, its
  # menu entry, AppStream data and manual pages checked by the tests.
  librsvg2-bin file desktop-file-utils appstream man-db bsdextrautils
)

# `setup.sh --bench` adds the programs the benchmarks compare against; tests never need them.
if [ "${1:-}" = --bench ]; then
  debian_packages+=(mupdf-tools python3-fitz time)
fi
# --- Fuzzing ---
# `setup.sh --fuzz` adds clang with libFuzzer and its sanitizer runtimes, and llvm-symbolizer for
# readable reports: the fuzz targets (make fuzz, and the short runs of make test) and the
# sanitized build (make test-sanitize) need them.
if [ "${1:-}" = --fuzz ]; then
  debian_packages+=(clang libclang-rt-dev llvm)
fi
# --- end of fuzzing ---

missing=()
for pkg in "${debian_packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$pkg")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_opts=(-qq -o DPkg::Lock::Timeout=300)
  $sudo apt-get "${apt_opts[@]}" update >/dev/null
  $sudo apt-get "${apt_opts[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

# Node.js and npm may come from another repository on some machines; only when neither is
# there do we install Debian's.
if ! command -v npm >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing nodejs npm"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -qq -o DPkg::Lock::Timeout=300 install -y \
    --no-install-recommends nodejs npm >/dev/null
fi

root=$(cd "$(dirname "$0")/.." && pwd)

# zlib and libmd for the WebAssembly build: Debian's source packages of exactly the installed
# -dev versions, unpacked into build-wasm-deps/. A private apt configuration holds deb-src
# twins of the machine's own package sources, which are never touched themselves.
fetch_wasm_sources() {
  local deps="$root/build-wasm-deps"
  local zlib_version libmd_version
  zlib_version=$(dpkg-query -W -f='${source:Version}' zlib1g-dev)
  libmd_version=$(dpkg-query -W -f='${source:Version}' libmd-dev)
  local stamp="zlib=$zlib_version libmd=$libmd_version"
  if [ -f "$deps/versions" ] && [ "$(cat "$deps/versions")" = "$stamp" ]; then
    return
  fi
  echo "setup: fetching zlib $zlib_version and libmd $libmd_version sources for WebAssembly"
  rm -rf "$deps"
  mkdir -p "$deps/apt/sources" "$deps/apt/lists/partial"
  # shellcheck disable=SC1091
  local suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed -E 's/^Types:.*$/Types: deb-src/' "$file" >"$deps/apt/sources/$(basename "$file")"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n -E 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" \
      >"$deps/apt/sources/$(basename "$file" .list).list"
  done
  local apt_private=(-qq -o Dir::Etc::SourceList=/dev/null
    -o "Dir::Etc::SourceParts=$deps/apt/sources" -o "Dir::State::Lists=$deps/apt/lists"
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  apt-get "${apt_private[@]}" update >/dev/null
  local package
  for package in "zlib=$zlib_version" "libmd=$libmd_version"; do
    # A security update's exact source may no longer be served: take the suite's current one.
    if ! (cd "$deps" && apt-get "${apt_private[@]}" source "$package" >/dev/null 2>&1); then
      echo "setup: source $package not served; using ${package%%=*} from $suite instead"
      (cd "$deps" && apt-get "${apt_private[@]}" source "${package%%=*}" >/dev/null 2>&1)
    fi
  done
  rm -rf "$deps/apt"
  echo "$stamp" >"$deps/versions"
}
fetch_wasm_sources

# The page's npm packages, installed again only when the lock file changed.
install_web_packages() {
  local web="$root/apps/web"
  local stamp="$web/node_modules/.installed-lock.json"
  if ! cmp -s "$web/package-lock.json" "$stamp" 2>/dev/null; then
    echo "setup: installing the page's npm packages"
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    cp "$web/package-lock.json" "$stamp"
  fi
}
install_web_packages
