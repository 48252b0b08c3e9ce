#!/usr/bin/env bash
# The Debian package end to end: cpack builds it, apt-get installs it on this machine, Kodex
# starts from /usr/bin in test mode on a copy of the installed demo collection, and a purge
# leaves none of the package's files behind.
#
#   test_package.sh BUILDDIR
#
# Needs root and dpkg; exits with 77 (skipped) without them, or when a kodex package is already
# installed, which the test would otherwise replace and remove.
set -euo pipefail

build=$1
skip() { echo "PŘESKOČENO: $*"; exit 77; }
fail() { echo "CHYBA: $*" >&2; exit 1; }

[ "$(id -u)" = 0 ] || skip "instalace balíčku potřebuje práva správce (root)"
command -v dpkg >/dev/null && command -v apt-get >/dev/null || skip "systém nemá dpkg a apt-get"
if dpkg-query -W -f='${Status}' kodex 2>/dev/null | grep -q "install ok installed"; then
  skip "balíček kodex už je nainstalován; test by ho nahradil a odstranil"
fi

work=$(mktemp -d /tmp/kodex-package-test.XXXXXX)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    dpkg --purge kodex >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== cpack"
(cd "$build" && cpack -G DEB -B "$work/out") > "$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack nesestavil balíček"
}
debs=("$work"/out/kodex_*.deb)
[ -f "${debs[0]}" ] || fail "cpack nenapsal kodex_*.deb"
deb=${debs[0]}

echo "== obsah balíčku $deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libfbclient2 firebird3.0-server-core qt6-qpa-plugins libqt6widgets6 libqt6svg6 \
            libqt6printsupport6 libqt6network6 zlib1g libjpeg62-turbo libzip4 libssl3; do
  grep -Eq "(^|, )$need( |,|$)" <<<"$depends" || fail "závislost $need chybí"
done
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/contents"
for file in /usr/bin/kodex /usr/bin/kodex-cli /usr/bin/kodex-datagen /usr/bin/kodex-update \
            /usr/share/kodex/help/index.html /usr/share/kodex/demo/PREDPISY.FDB \
            /usr/share/applications/cz.tolvaro.Kodex.desktop \
            /usr/share/metainfo/cz.tolvaro.Kodex.metainfo.xml \
            /usr/share/icons/hicolor/scalable/apps/kodex.svg \
            /usr/share/icons/hicolor/16x16/apps/kodex.png \
            /usr/share/icons/hicolor/48x48/apps/kodex.png \
            /usr/share/icons/hicolor/256x256/apps/kodex.png; do
  grep -qxF "$file" "$work/contents" || fail "balíček neobsahuje $file"
done

echo "== instalace"
export DEBIAN_FRONTEND=noninteractive
installed=1
apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" \
  > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get nenainstaloval balíček"; }
dpkg -L kodex > "$work/files"

demo=/usr/share/kodex/demo
[ "$(stat -c %a "$demo/PREDPISY.FDB")" = 644 ] || fail "ukázková databáze nemá práva 0644"
[ "$(stat -c %U "$demo/PREDPISY.FDB")" = root ] || fail "ukázková databáze nepatří správci"
if command -v fbstat >/dev/null; then
  # The header is read on a copy: the installed file is left exactly as the package put it.
  cp "$demo/PREDPISY.FDB" "$work/header.fdb"
  fbstat -h "$work/header.fdb" | grep -q "read only" ||
    fail "ukázková databáze není v režimu jen pro čtení"
fi
grep -qxF "Exec=kodex -d=$demo" /usr/share/applications/cz.tolvaro.Kodex.desktop ||
  fail "položka nabídky neotevírá ukázková data"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/cz.tolvaro.Kodex.desktop ||
    fail "položka nabídky neprošla kontrolou"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net /usr/share/metainfo/cz.tolvaro.Kodex.metainfo.xml ||
    fail "popis AppStream neprošel kontrolou"
fi

echo "== Kodex v testovacím režimu"
mkdir -p "$work/data" "$work/home" "$work/config" "$work/runtime"
chmod 0700 "$work/runtime"
cp -a "$demo"/. "$work/data"/
chmod u+w "$work/data"/*
# The copy is an ordinary writable collection: test mode then writes its protocol beside it.
/usr/bin/kodex-cli mode -d="$work/data" read-write || fail "kodex-cli mode nepřepnul kopii do režimu čtení a zápis"
status=0
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=offscreen timeout 300 /usr/bin/kodex -d="$work/data" /testmode \
  > "$work/kodex.log" 2>&1 || status=$?
protocol="$work/data/_protokol.txt"
if [ "$status" != 0 ]; then
  cat "$work/kodex.log"
  [ -f "$protocol" ] && cat "$protocol"
  fail "Kodex skončil se stavem $status"
fi
[ -f "$protocol" ] || fail "Kodex nenapsal protokol"
grep -q '^\*\*\* START: ' "$protocol" || fail "protokol nemá začátek"
grep -q '^\*\*\* STOP: ' "$protocol" || fail "protokol nemá konec"
grep -qx '\*\*\* POČET EXCEPTIONS: 0 \*\*\*' "$protocol" || fail "protokol hlásí výjimky"
if grep -Eq 'Chyba|Exception|Nemohu otevřít' "$protocol"; then
  cat "$protocol"
  fail "protokol obsahuje nálezy"
fi

echo "== kodex-cli na nainstalované sbírce"
# An administrator may start the programs on the installed collection itself: its database stays
# as the package put it (read-only mode), and what the programs leave beside it goes with the
# package.
/usr/bin/kodex-cli list -d="$demo" > "$work/list.txt" 2>&1 || { cat "$work/list.txt"; fail "kodex-cli list selhal"; }
grep -q "118/1992" "$work/list.txt" || fail "kodex-cli list nevypsal ukázkové předpisy"
dpkg --verify kodex || fail "soubory balíčku se změnily"

echo "== dva běžní uživatelé najednou na nainstalované sbírce"
# The menu entry's case: ordinary users open the installed collection side by side, each with a
# profile of their own in their own folder, and nothing is written beside the collection.
readers=()
if command -v setpriv >/dev/null && command -v useradd >/dev/null; then
  for name in kodex-ctenar1 kodex-ctenar2; do
    id -u "$name" >/dev/null 2>&1 ||
      useradd --system --no-create-home --shell /usr/sbin/nologin "$name" || fail "useradd $name"
    readers+=("$name")
  done
fi
if [ ${#readers[@]} = 2 ]; then
  chmod 0755 "$work"
  before=$(ls -A "$demo" | sort)
  as_user() {  # NAME COMMAND...: runs COMMAND as NAME in a home folder of its own below $work
    local name=$1 home="$work/home-$1"
    shift
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$home" TMPDIR="$home/tmp" \
      QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
      setpriv --reuid="$name" --regid="$name" --init-groups -- "$@"
  }
  pids=()
  for name in "${readers[@]}"; do
    mkdir -p "$work/home-$name/tmp"
    chown -R "$name:$name" "$work/home-$name"
    chmod 0700 "$work/home-$name"
    (
      as_user "$name" timeout 300 /usr/bin/kodex -d="$demo" /testmode &&
        as_user "$name" /usr/bin/kodex-cli search -d="$demo" "vodoměr" &&
        as_user "$name" /usr/bin/kodex-cli notes -d="$demo"
    ) > "$work/reader-$name.log" 2>&1 &
    pids+=($!)
  done
  for i in 0 1; do
    wait "${pids[$i]}" || { cat "$work/reader-${readers[$i]}.log"; fail "uživatel ${readers[$i]} nemohl sbírku číst"; }
  done
  for name in "${readers[@]}"; do
    grep -q "^předpisů: [1-9]" "$work/reader-$name.log" || {
      cat "$work/reader-$name.log"
      fail "hledání uživatele $name nic nenašlo"
    }
    found=$(find "$work/home-$name" -name PROFILES.FDB -user "$name" | head -1)
    [ -n "$found" ] || fail "uživatel $name nemá vlastní profil ve své složce"
    protocol=$(find "$work/home-$name" -name _protokol.txt | head -1)
    [ -n "$protocol" ] && grep -qx '\*\*\* POČET EXCEPTIONS: 0 \*\*\*' "$protocol" ||
      fail "testovací režim uživatele $name nenapsal čistý protokol"
  done
  [ "$(ls -A "$demo" | sort)" = "$before" ] || fail "čtenáři zapsali něco vedle nainstalované sbírky"
else
  echo "(přeskočeno: setpriv nebo useradd chybí)"
fi
dpkg --verify kodex || fail "soubory balíčku se změnily"

echo "== odstranění"
apt-get purge -y -q -o DPkg::Lock::Timeout=300 kodex > "$work/purge.log" 2>&1 || {
  cat "$work/purge.log"
  fail "apt-get neodstranil balíček"
}
installed=0
if dpkg-query -W -f='${Status}' kodex 2>/dev/null | grep -q "installed"; then
  fail "balíček je po odstranění stále evidován"
fi
left=()
while read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
done < "$work/files"
[ ${#left[@]} = 0 ] || fail "po odstranění zůstaly soubory: ${left[*]}"
[ ! -e /usr/share/kodex ] || fail "po odstranění zůstala složka /usr/share/kodex"
echo "== v pořádku"
