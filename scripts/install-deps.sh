#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# the one npm package a test runs (tests/jcampcheck). Idempotent: when every
# package is present it downloads nothing.
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config mold
  qt6-base-dev qt6-translations-l10n libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql postgresql
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth
  liblcms2-dev libbenchmark-dev colord-data qt6-charts-dev
  libxlsxwriter-dev # the .xlsx export (runtime: libxlsxwriter4, through shlibdeps)
  libgsf-1-dev # Shimadzu .spc and JASCO .jws, OLE2 files (runtime: libgsf-1-114, through shlibdeps)
  libnlopt-dev # the blend trials' optimiser (runtime: libnlopt0, through shlibdeps)
  libssl-dev # SHA-256 through libcrypto, in the zintra-sha256 module (runtime: libssl3, through shlibdeps)
  libfontconfig-dev # the font configuration read on a second thread at start-up (runtime: libfontconfig1, through shlibdeps)
  libreoffice-calc-nogui unzip
  clang-14 libclang-rt-14-dev
  poppler-utils cups printer-driver-cups-pdf
  desktop-file-utils appstream dpkg-dev groff-base
  clang-format
  argyll # test-only: spec2cie, the spectra tests' independent oracle
  sqlite3 # test-only: a second program holding the history's file locked, a file edited by another tool
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# Test-only: Node.js runs npm's jcampconverter on the JCAMP-DX files we write
# (tst_jcampconverter). Looked for as commands: a machine may have another
# build of Node.js, which brings its own npm.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]} == 0)); then
  echo "All build and test packages are present."
else
  echo "Installing: ${missing[*]}"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# jcampconverter at the versions of tests/jcampcheck/package-lock.json, into
# that folder's node_modules (ignored by git); nothing is downloaded when the
# installed copy came from the same lock file.
check="$(cd "$(dirname "$0")/.." && pwd)/tests/jcampcheck"
if ! cmp -s "$check/package-lock.json" "$check/node_modules/.zintra-lock"; then
  echo "Installing jcampconverter (npm) into tests/jcampcheck"
  (cd "$check" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$check/package-lock.json" "$check/node_modules/.zintra-lock"
fi
