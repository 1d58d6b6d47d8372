#!/bin/sh
# The package test: checks the built .deb with lintian, then installs it with apt-get into a
# clean Debian 12 root that mmdebstrap makes from Debian's archive for this test alone (and
# throws away afterwards), uses the installed programs there, removes the package and checks
# that nothing is left behind (packaging/test-installed.sh).
#   test-package.sh DEB VERSION-LINE
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
mirror=${DESKLAB_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${DESKLAB_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}
started=$(date +%s)

echo "== lintian $(basename "$deb")"
# Errors fail the test; warnings and notes are shown for the record.
lintian --fail-on error --info "$deb"

echo "== a clean Debian 12 root"
# Besides apt, the root holds the tools the test itself uses (a virtual X server to see the
# windows, the desktop entry checker) and shared-mime-info, which the GLib those tools bring
# recommends and so keeps installed after the removal: none of it counts as left behind.
mmdebstrap --mode=root --variant=apt \
    --include=desktop-file-utils,shared-mime-info,xvfb,xauth,x11-utils \
    --customize-hook="copy-in '$deb' '$here/packaging/test-installed.sh' \
'$here/tests/data/pto/oficina.PTO' /tmp" \
    --customize-hook="chroot \"\$1\" sh /tmp/test-installed.sh /tmp/$(basename "$deb") \
'$version' /tmp/oficina.PTO" \
    bookworm /dev/null \
    "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
    "deb $security bookworm-security main"

echo "== package test passed in $(($(date +%s) - started)) s"
