#!/usr/bin/env bash
# The Debian packages as a site's administrator installs them, on this
# machine: apt resolves their Depends, the installed programs run, the
# manual pages are found, the talvero: handler is the system's and the
# generic xdg-open of a session without a desktop environment reaches
# `talvero open-url`, and purging leaves no file behind.
#
#   tests/package/install_test.sh PACKAGES_FOLDER
#
# Needs root (CI is root). It changes the system only while it runs: every
# package it installed, the Depends apt added included, is purged at the
# end, whatever the outcome. Then no file the packages held may remain, nor
# anything in the places their scripts and service write; the files of
# /usr, /etc, /opt and /var/lib are compared with those found before, and
# any other difference (another program's work meanwhile) is shown. Refuses
# to run (fails) where talvero is installed already, rather than remove a
# site's own installation.
set -euo pipefail

packages=$(cd "${1:?usage: install_test.sh PACKAGES_FOLDER}" && pwd)
fail() { echo "install test: FAILED: $*" >&2; exit 1; }
step() { echo "install test: $*" >&2; }

[ "$(id -u)" -eq 0 ] || fail "needs root (it installs the packages)"
client=$(ls "$packages"/talvero_*.deb) || fail "no talvero package in $packages"
server=$(ls "$packages"/talvero-server_*.deb) || fail "no talvero-server package in $packages"
for package in talvero talvero-server; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'installed'; then
    fail "$package is installed on this machine already; the test would remove it"
  fi
done

work=$(mktemp -d /tmp/talvero-install-test.XXXXXX)
xvfb_pid=""
snapshot() {
  find /usr /etc /opt /var/lib -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/lib/ucf \
       -o -path /var/lib/systemd/timers -o -path /var/lib/xkb \) -prune -o -print 2>/dev/null | sort
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
# Where the packages' scripts, triggers and service may write.
ours='^(/var/lib/talvero-server|/var/lib/private/talvero-server|/etc/systemd/system/.*talvero|/etc/xdg/(talvero|vezezivaz)|/usr/lib/x86_64-linux-gnu/talvero|/usr/share/doc/talvero)'
apt() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600 "$@" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; return 1; }
}
cleanup() {
  local status=$?
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  # Everything this test installed goes, the Depends apt added too.
  local added="" package
  for package in $(cat "$work/packages.added" 2>/dev/null); do
    installed "$package" && added="$added $package"
  done
  if [ -n "$added" ]; then
    step "purging$added"
    apt purge $added || status=1
  fi
  local file
  for file in $(cat "$work/files.packaged" 2>/dev/null); do
    [ -f "$file" ] || [ -L "$file" ] || continue
    echo "install test: FAILED: the purge left $file" >&2
    status=1
  done
  snapshot >"$work/files.after"
  if ! diff "$work/files.before" "$work/files.after" >"$work/files.diff"; then
    if grep -E "^[<>] " "$work/files.diff" | cut -c3- | grep -Eq "$ours"; then
      echo "install test: FAILED: the purge left the system changed (< gone, > left behind):" >&2
      grep -E "^[<>] " "$work/files.diff" | grep -E "^. $ours" >&2
      status=1
    fi
    echo "install test: changed meanwhile, not by these packages:" >&2
    grep -E "^[<>] " "$work/files.diff" | grep -Ev "^. $ours" >&2 || true
  fi
  rm -rf "$work"
  [ $status -eq 0 ] && step "passed"
  exit $status
}

snapshot >"$work/files.before"
trap cleanup EXIT

step "contents"
dpkg-deb -c "$client" >"$work/client.list"
dpkg-deb -c "$server" >"$work/server.list"
for file in ./usr/bin/talvero ./usr/bin/vezezivaz ./usr/lib/x86_64-linux-gnu/talvero/talvero-gui.so \
            ./usr/lib/x86_64-linux-gnu/talvero/vezezivaz-gui.so ./usr/share/applications/talvero-url.desktop \
            ./usr/share/applications/vezezivaz.desktop ./usr/share/icons/hicolor/scalable/apps/talvero.svg \
            ./usr/share/man/man1/talvero.1.gz ./usr/share/man/man1/vezezivaz.1.gz \
            ./usr/share/doc/talvero/README.md ./usr/share/doc/talvero/copyright; do
  grep -q " $file\$" "$work/client.list" || fail "talvero lacks $file"
done
for file in ./usr/bin/talvero-server ./usr/lib/systemd/system/talvero-server.service \
            ./usr/share/man/man8/talvero-server.8.gz ./usr/share/doc/talvero-server/copyright; do
  grep -q " $file\$" "$work/server.list" || fail "talvero-server lacks $file"
done
dpkg-deb -f "$client" Depends | grep -q libqt6widgets6 || fail "talvero's Depends lack the screens' Qt"
for library in libcurl libcups2; do  # opened when first used, so named by the build
  dpkg-deb -f "$client" Depends | grep -q "$library" || fail "talvero's Depends lack $library"
done
dpkg-deb -f "$client" Recommends | grep -q 'libreoffice-writer-nogui, cups-client' || fail "talvero's Recommends"

step "installing (apt resolves the Depends)"
# What apt is about to install is what the test purges at the end.
DEBIAN_FRONTEND=noninteractive apt-get install -s --no-install-recommends "$client" "$server" |
  awk '$1 == "Inst" {print $2}' >"$work/packages.added"
grep -qx talvero "$work/packages.added" || fail "apt would not install talvero: $(cat "$work/packages.added")"
apt install --no-install-recommends "$client" "$server"
dpkg -L talvero talvero-server >"$work/files.packaged"

step "the installed programs"
for program in talvero vezezivaz talvero-server; do
  /usr/bin/$program --version | grep -Eq "^$program [0-9]+\.[0-9]+ \(revision " || fail "$program --version"
done
for page in talvero vezezivaz "8 talvero-server"; do
  # shellcheck disable=SC2086
  man -w $page >/dev/null || fail "man -w $page finds no page"
done
for entry in talvero-url vezezivaz; do
  desktop-file-validate /usr/share/applications/$entry.desktop || fail "$entry.desktop is not valid"
done
grep -qx 'Exec=/usr/bin/talvero open-url %u' /usr/share/applications/talvero-url.desktop || fail "Exec of the handler"
systemd-analyze verify /usr/lib/systemd/system/talvero-server.service || fail "the server's unit is not valid"
[ -e /etc/systemd/system/multi-user.target.wants/talvero-server.service ] && fail "the server's unit is enabled"

# The screens' module, from the private library folder: the module loads
# (Qt with it) and reports the program's failure to read the bag.
printf 'not a bag\n' >"$work/bag"
QT_QPA_PLATFORM=offscreen LD_DEBUG=libs /usr/bin/talvero properties "$work/bag" 2>"$work/properties.err" && fail "a bad bag was read"
grep -q '/usr/lib/x86_64-linux-gnu/talvero/talvero-gui.so' "$work/properties.err" || fail "talvero-gui.so not loaded"
grep -q "talvero properties: $work/bag: 13 : " "$work/properties.err" || fail "the module's report: $(tail -3 "$work/properties.err")"

step "talvero demo, from the installed program"
(cd "$work" && HOME="$work/home" XDG_STATE_HOME="$work/state" /usr/bin/talvero demo --out "$work/demo" >"$work/demo.out" 2>&1) ||
  { cat "$work/demo.out" >&2; fail "talvero demo"; }
[ "$(find "$work/demo" -name '*.doc' | wc -l)" -ge 1 ] || fail "talvero demo wrote no document"
[ "$(find "$work/demo" -name '*.pdf' | wc -l)" -ge 1 ] || fail "talvero demo wrote no PDF"

step "a talvero: link through xdg-open, under Xvfb without a desktop environment"
mkdir -p "$work/home"
# Xvfb picks a free display and tells its number through the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
display=""
read -r -t 30 display <"$work/display" || true
[ -n "$display" ] || fail "Xvfb did not start"
# A user without a handler of their own: the system's serves. The link has
# a parameter no link may set, so open-url refuses it before any screen:
# its message proves that xdg-open reached it.
user=(env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY=":$display" XDG_STATE_HOME="$work/state")
[ "$("${user[@]}" xdg-mime query default x-scheme-handler/talvero)" = talvero-url.desktop ] ||
  fail "the system's handler of talvero: links is not talvero-url.desktop"
"${user[@]}" xdg-open 'talvero:generate?type=Order&template=0000000000000001&oid=0000000000000121&print=1' \
  >"$work/open.out" 2>&1 || true
grep -q '^talvero open-url: ' "$work/open.out" || fail "xdg-open did not reach talvero open-url: $(cat "$work/open.out")"

step "removal"
apt purge talvero talvero-server
