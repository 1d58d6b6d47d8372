#!/bin/sh
# Runs inside a clean Debian root: installs the package with apt-get, uses the installed
# programs, removes the package and checks that nothing is left behind.
#   test-installed.sh DEB VERSION-LINE PTO-FILE
set -eu
deb=$1
expected_version=$2
pto=$3
work=/root/desklab-test
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
# The programs keep the user's settings in the home folder, which is the user's, not the
# package's: it lies in the work folder, outside the comparison.
export HOME=$work/home

step() { echo "== $*"; }
fail() { echo "FALLO: $*" >&2; exit 1; }

# Every path outside the folders that change by themselves (caches, logs, package lists).
snapshot() {
    find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
        -o -path /var/cache -o -path /var/log -o -path /var/lib/apt -o -path /var/lib/dpkg \
        -o -path "$work" \) -prune -o -print | sort
}

# Starts the installed desklab on a file and checks that it keeps running (it waits at the
# window the file asks for) instead of failing; with a display, that the window is there.
starts_on() {
    title=$2
    QT_QPA_PLATFORM=offscreen desklab "$1" >"$work/offscreen.log" 2>&1 &
    pid=$!
    sleep 5
    kill -0 "$pid" 2>/dev/null || { cat "$work/offscreen.log"; fail "desklab $1 ended at once"; }
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
        desklab "$1" >/dev/null 2>&1 &
        pid=$!
        for i in $(seq 1 40); do
            xwininfo -root -tree | grep -q "\"$2\"" && { kill $pid; exit 0; }
            sleep 0.5
        done
        kill $pid; xwininfo -root -tree; exit 1' sh "$1" "$title" ||
        fail "desklab $1 does not show \"$title\""
}

mkdir -p "$work" "$HOME"
snapshot >"$work/before"

step "apt-get install $deb"
apt-get install -y -q "$deb"

step "versions"
[ "$(desklab-cli --version)" = "desklab-cli $expected_version" ] || fail "desklab-cli --version"
[ "$(desklab --version)" = "desklab $expected_version" ] || fail "desklab --version"

step "an answers file made and read by the installed desklab-cli"
printf 'clave\n' | desklab-cli create "$work/OFICINA.pue"
printf 'clave\n' | desklab-cli add "$work/OFICINA.pue" --grupo 1 --num 7 --puesto Recepción
printf 'clave\n' | desklab-cli list "$work/OFICINA.pue" | tee "$work/list"
grep -q "Recepción" "$work/list" || fail "the workstation is not listed"
desklab-cli catalogue | wc -l | grep -qx 81 || fail "the catalogue is not found"
printf 'clave\n' | desklab-cli report listado-todos "$work/OFICINA.pue" --pdf "$work/todos.pdf"
[ -s "$work/todos.pdf" ] || fail "no report"
printf 'nueva\n' | desklab-cli import "$pto" "$work/ANTIGUO.pue"

step "the installed desklab on the answers file and on a version-1 file"
starts_on "$work/OFICINA.pue" "Abrir archivo"
starts_on "$pto" "Importar archivo desklab"

step "desktop entry, file types, manual pages, completion"
desktop-file-validate /usr/share/applications/desklab.desktop
[ -f /usr/share/mime/packages/desklab.xml ] || fail "no MIME type"
[ -f /usr/share/icons/hicolor/scalable/apps/desklab.svg ] || fail "no icon"
zcat /usr/share/man/man1/desklab-cli.1.gz | grep -q "ESTADO DE SALIDA" || fail "no manual page"
bash -n /usr/share/bash-completion/completions/desklab-cli

step "apt-get purge desklab"
apt-get purge -y -q desklab
apt-get autoremove --purge -y -q
snapshot >"$work/after"
if ! diff -u "$work/before" "$work/after"; then
    fail "files left behind after the removal"
fi
! dpkg-query -W desklab 2>/dev/null | grep -q . || fail "desklab still known to dpkg"
echo "== package test passed"
