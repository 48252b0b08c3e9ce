#!/usr/bin/env bash
# Sets up Kodex on a fresh Debian 12 machine (run as root) and either starts the program on the
# demo collection ("run") or runs every test ("test").
#
#   bash scripts/setup.sh run    install, build, create the demo data, start Kodex
#   bash scripts/setup.sh test   install, build, run all tests through ctest
#
# The build goes to build/ beside this folder (KODEX_BUILD_DIR overrides it); generated data
# stays under the build folder, never in the work tree.
set -euo pipefail

mode=${1:-}
case "$mode" in
  run|test) ;;
  *) echo "Použití: bash scripts/setup.sh run|test" >&2; exit 2 ;;
esac

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KODEX_BUILD_DIR:-$top/build}

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  zlib1g-dev libjpeg-dev libzip-dev libssl-dev libsqlite3-dev
  hunspell-cs hunspell-tools
  libgtest-dev
  fonts-liberation2 xvfb xauth util-linux
  poppler-utils
  dpkg-dev appstream desktop-file-utils
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== Instaluji balíčky: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

build_all() {
  echo "== Překládám do $build"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)"
}

install_packages
build_all

if [ "$mode" = test ]; then
  echo "== Spouštím testy"
  cd "$build"
  export QT_QPA_PLATFORM=offscreen
  ctest --output-on-failure -j"$(nproc)" --timeout 900
  exit $?
fi

# The demo collection is built from the corpus in data/demo, again whenever a corpus file or the
# builder is newer than the last build. The stamp file records that build: the database itself
# cannot, because the program writes to it whenever it opens it.
demo="$build/demo"
corpus="$top/data/demo"
datagen="$build/tools/datagen/kodex-datagen"
stamp="$demo/.built-from-corpus"
if [ ! -f "$demo/PREDPISY.FDB" ] || [ ! -f "$stamp" ] || [ "$datagen" -nt "$stamp" ] ||
   [ -n "$(find "$corpus" -newer "$stamp" -print -quit)" ]; then
  echo "== Sestavuji ukázková data z $corpus do $demo"
  "$datagen" build "$corpus" "$demo"
  touch "$stamp"
else
  echo "== Ukázková data v $demo jsou aktuální"
fi
if [ -x "$build/src/app/kodex" ]; then
  echo "== Spouštím Kodex"
  exec "$build/src/app/kodex" -d="$demo"
fi
echo "== Hotovo. Grafický program zatím není součástí sestavení; seznam předpisů ukázkových dat vypíše:"
echo "   $build/src/cli/kodex-cli list -d=$demo"
"$build/src/cli/kodex-cli" list -d="$demo" | head -n 20
