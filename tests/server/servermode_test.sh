#!/usr/bin/env bash
# Kodex against a real Firebird server, used by two operating-system users at once.
#
#   servermode_test.sh KODEX-CLI KODEX-DATAGEN KODEX-SERVERPEER DEMO-CORPUS
#
# Installs Debian's server package when it is missing (no service is started: the machine may
# have no service manager, and other processes use the embedded engine of the same Firebird),
# then runs a server of its own: a configuration folder in a temporary folder with the aliases
# kodex-data and kodex-profiles, a copy of the package's security database with a fresh SYSDBA
# password, listening on 127.0.0.1 only, started as the firebird user without a service manager
# and stopped by its process id at the end, also when a check fails. The system's Firebird
# configuration is left as the package installed it.
#
# Kodex finds the password where an office keeps it: the machine's settings (Tolvaro.conf,
# DatabaseUser and DatabasePassword), readable by root and a group of the Kodex users only.
#
# Checks: two users open the data module at once and get different UIDs in the one profile
# database; each writes a note, a bookmark, a filter and an area and sees only his own; both
# read the data database while one of them applies an update package, and both see the new
# release; the same database as a local file is refused to the second user while the first has
# it open. Needs root; exits 77 (skipped) otherwise.
set -euo pipefail

cli=$1 datagen=$2 peer=$3 corpus=$4

if [ "$(id -u)" != 0 ]; then
  echo "SKIP: the server test needs root (users, the server package)"
  exit 77
fi
for tool in setpriv useradd groupadd usermod; do
  if ! command -v "$tool" >/dev/null; then echo "SKIP: $tool missing"; exit 77; fi
done

work=$(mktemp -d /tmp/kodex-server-test.XXXXXX)
server_pid=
own_policy=
failed=0

# Stops the server by its process id: asked first, killed when it has not ended after ten
# seconds (the server keeps running on a termination request now and then, as the package's own
# init script knows, which kills it after a while too).
stop_server() {
  [ -n "$server_pid" ] || return 0
  kill "$server_pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

cleanup() {
  stop_server
  [ -n "$own_policy" ] && rm -f /usr/sbin/policy-rc.d
  if [ "$failed" != 0 ] && [ -f "$work/root/firebird.log" ]; then
    echo "== firebird.log"; tail -n 40 "$work/root/firebird.log"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  failed=1
  echo "FAIL: $*" >&2
  exit 1
}

# ---- The server package, installed once; nothing may start a service meanwhile.
if ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q "install ok installed"; then
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\n# Written by the Kodex server test while it installs the server.\nexit 101\n' \
      >/usr/sbin/policy-rc.d
    chmod 755 /usr/sbin/policy-rc.d
    own_policy=1
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! apt-get install -y -q --no-install-recommends firebird3.0-server >"$work/apt.log" 2>&1; then
    apt-get update -q >>"$work/apt.log" 2>&1 || true
    if ! apt-get install -y -q --no-install-recommends firebird3.0-server >>"$work/apt.log" 2>&1; then
      tail -n 20 "$work/apt.log"
      echo "SKIP: the package firebird3.0-server cannot be installed"
      exit 77
    fi
  fi
  [ -n "$own_policy" ] && rm -f /usr/sbin/policy-rc.d && own_policy=
fi
fblib=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)/firebird/3.0
[ -x /usr/sbin/firebird ] || fail "/usr/sbin/firebird missing after the installation"
[ -f /var/lib/firebird/3.0/system/security3.fdb ] || fail "the package's security database is missing"

# ---- Users: two readers in a group that may read the database password.
getent group kodex-db >/dev/null || groupadd --system kodex-db
for u in kodex-ctenar1 kodex-ctenar2; do
  id "$u" >/dev/null 2>&1 ||
    useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "$u"
  id -nG "$u" | grep -qw kodex-db || usermod -a -G kodex-db "$u"
  mkdir -p "$work/home/$u/tmp"
  chown -R "$u:" "$work/home/$u"
  chmod 700 "$work/home/$u" "$work/home/$u/tmp"
done
chmod 755 "$work" "$work/home"
mkdir -p "$work/bin"
cp "$cli" "$work/bin/kodex-cli"
cp "$peer" "$work/bin/kodex-serverpeer"
chmod 755 "$work/bin" "$work/bin/"*

password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
mkdir -p "$work/xdg"
printf '[General]\nDatabaseUser=SYSDBA\nDatabasePassword=%s\n' "$password" >"$work/xdg/Tolvaro.conf"
chown root:kodex-db "$work/xdg/Tolvaro.conf"
chmod 640 "$work/xdg/Tolvaro.conf"
chmod 755 "$work/xdg"

# as USER PROGRAM ARGS...: runs a program as one of the readers, in his own home.
as() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i PATH=/usr/bin:/bin HOME="$work/home/$user" TMPDIR="$work/home/$user/tmp" \
    LANG=C.UTF-8 XDG_CONFIG_DIRS="$work/xdg" "$@"
}

# ---- The data: the demo collection, and a package that makes its next release.
"$datagen" build "$corpus" "$work/old" >/dev/null
cp -r "$corpus" "$work/newcorpus"
sed -i 's|^@vydání 1 .*|&\n@vydání 2 2026-12-31 160/2026 1 Demonstrační sbírka|' "$work/newcorpus/collection.txt"
sed -i 's|^@název Zákon o obecních kronikách$|@název Zákon o obecních kronikách a letopisech|' \
  "$work/newcorpus/acts/1958-sb-080.txt"
"$datagen" package "$corpus" "$work/newcorpus" "$work/pkg" >/dev/null
chmod -R a+rX "$work/pkg"
mkdir -p "$work/db"
cp "$work/old/PREDPISY.FDB" "$work/db/PREDPISY.FDB"

# ---- The server's own configuration folder.
port=3050
while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
  port=$((port + 1))
  [ "$port" -lt 3100 ] || fail "no free port between 3050 and 3099"
done
server=127.0.0.1
[ "$port" = 3050 ] || server="127.0.0.1/$port"
root=$work/root
mkdir -p "$root/intl" "$work/lock" "$work/adminlock"
for name in plugins firebird.msg plugins.conf lib; do
  [ -e "$fblib/$name" ] && ln -s "$fblib/$name" "$root/$name"
done
cp "$fblib/intl/libfbintl.so" "$root/intl/"
ln -s "$fblib/intl/fbintl.conf" "$root/intl/fbintl.conf"
cat >"$root/firebird.conf" <<EOF
ServerMode = Super
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
SecurityDatabase = $root/security3.fdb
AuthServer = Srp
WireCrypt = Enabled
EOF
cat >"$root/databases.conf" <<EOF
kodex-data = $work/db/PREDPISY.FDB
kodex-profiles = $work/db/PROFILES.FDB
EOF
cp /var/lib/firebird/3.0/system/security3.fdb "$root/security3.fdb"
echo "create or alter user SYSDBA password '$password' using plugin Srp; commit;" |
  FIREBIRD=$root FIREBIRD_LOCK=$work/adminlock isql-fb -q -user SYSDBA "$root/security3.fdb" ||
  fail "the SYSDBA password cannot be set"
chown -R firebird:firebird "$root" "$work/db" "$work/lock"
chmod 700 "$work/db" "$work/lock"

# ---- The server, as the firebird user, without a service manager.
setpriv --reuid=firebird --regid=firebird --init-groups \
  env FIREBIRD="$root" FIREBIRD_LOCK="$work/lock" /usr/sbin/firebird >"$work/server.out" 2>&1 &
server_pid=$!
answered=
for _ in $(seq 100); do
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.out"; fail "the server ended at once"; }
  if echo "select count(*) from KODEXY;" |
    timeout 10 isql-fb -q -user SYSDBA -password "$password" "$server:kodex-data" >/dev/null 2>&1; then
    answered=1
    break
  fi
  sleep 0.3
done
[ -n "$answered" ] || fail "the server does not answer on $server"
echo "== server $server (pid $server_pid) answers"

# Without the password nobody gets in.
if echo "select 1 from RDB\$DATABASE;" |
  timeout 10 isql-fb -q -user SYSDBA -password quillbark "$server:kodex-data" >/dev/null 2>&1; then
  fail "the server lets SYSDBA in with the built-in password"
fi

# ---- Two users at once: one profile database, different UIDs, each his own data.
as kodex-ctenar1 "$work/bin/kodex-serverpeer" "-s=$server" write Ctenar1 >"$work/w1" 2>"$work/e1" &
p1=$!
as kodex-ctenar2 "$work/bin/kodex-serverpeer" "-s=$server" write Ctenar2 >"$work/w2" 2>"$work/e2" &
p2=$!
wait "$p1" || { cat "$work/e1"; fail "the first user cannot work on the server"; }
wait "$p2" || { cat "$work/e2"; fail "the second user cannot work on the server"; }
uid1=$(sed -n 's/^uid //p' "$work/w1")
uid2=$(sed -n 's/^uid //p' "$work/w2")
[ -n "$uid1" ] && [ -n "$uid2" ] && [ "$uid1" != "$uid2" ] ||
  fail "the users' UIDs are not two different ones: '$uid1' '$uid2'"
for n in 1 2; do
  as "kodex-ctenar$n" "$work/bin/kodex-serverpeer" "-s=$server" show >"$work/s$n" 2>"$work/e$n" ||
    { cat "$work/e$n"; fail "user $n cannot read his data"; }
  other=$((3 - n))
  for kind in note "bookmark 2" filter area; do
    grep -qx "$kind Ctenar$n" "$work/s$n" || { cat "$work/s$n"; fail "user $n lacks his $kind"; }
  done
  if grep -q "Ctenar$other" "$work/s$n"; then cat "$work/s$n"; fail "user $n sees the other's data"; fi
done
[ -f "$work/db/PROFILES.FDB" ] || fail "the profile database is not where the alias says"
echo "== two users on the server: UIDs $uid1 and $uid2, each with his own data"

# ---- Both read while one applies an update package.
as kodex-ctenar1 "$work/bin/kodex-serverpeer" "-s=$server" read 12 >"$work/r1" 2>"$work/e1" &
r1=$!
as kodex-ctenar2 "$work/bin/kodex-serverpeer" "-s=$server" read 12 >"$work/r2" 2>"$work/e2" &
r2=$!
sleep 3
as kodex-ctenar1 "$work/bin/kodex-cli" update "-s=$server" "$work/pkg/a00.zip" >"$work/u" 2>"$work/ue" ||
  { cat "$work/ue"; fail "the update package was not applied on the server"; }
wait "$r1" || { cat "$work/e1"; fail "the first reader failed during the update"; }
wait "$r2" || { cat "$work/e2"; fail "the second reader failed during the update"; }
for n in 1 2; do
  grep -Eq '^releases [0-9]+,[0-9]+$' "$work/r$n" ||
    { cat "$work/r$n"; fail "reader $n did not see the old and then the new release"; }
done
as kodex-ctenar2 "$work/bin/kodex-cli" list "-s=$server" --all --date=2026-12-31 >"$work/l" 2>"$work/le" ||
  { cat "$work/le"; fail "the list cannot be read after the update"; }
grep -q "Zákon o obecních kronikách a letopisech" "$work/l" || fail "the update is not in the list"
echo "== both users read while the update was applied; both saw the new release"

stopped=$server_pid
stop_server
kill -0 "$stopped" 2>/dev/null && fail "the server did not stop"

# ---- The same database as a local file: the second user is refused while the first has it.
mkdir -p "$work/local"
cp "$work/db/PREDPISY.FDB" "$work/local/PREDPISY.FDB"
chmod 777 "$work/local"
chmod 666 "$work/local/PREDPISY.FDB"
as kodex-ctenar1 "$work/bin/kodex-serverpeer" "-d=$work/local" read 8 >"$work/r1" 2>"$work/e1" &
r1=$!
sleep 3
if as kodex-ctenar2 "$work/bin/kodex-cli" list "-d=$work/local" >"$work/l" 2>"$work/le"; then
  fail "a second user opened the local database while the first had it open"
fi
grep -q "síťovém režimu" "$work/le" || { cat "$work/le"; fail "the refusal does not point to server mode"; }
wait "$r1" || { cat "$work/e1"; fail "the first user could not read the local database"; }
echo "== a local database: the second user is refused, and pointed to server mode"
echo "OK"
