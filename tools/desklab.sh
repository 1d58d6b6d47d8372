#!/bin/sh
# One entry point for a newcomer on Debian 12:
#   tools/desklab.sh run    installs what is missing, builds and starts DESKLAB
#   tools/desklab.sh test   installs what is missing, builds and runs every test
#   tools/desklab.sh test-asan   the same with AddressSanitizer and UBSan, in build-asan/
#   tools/desklab.sh package     builds the Debian package build/desklab_VERSION_ARCH.deb
#   tools/desklab.sh test-package   builds the package and tests it installed in a clean
#                                   Debian 12 root (slow: it downloads the root and Qt)
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
packages="cmake g++ make pkg-config qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev \
libgl1-mesa-dev libsqlcipher-dev libpq-dev poppler-utils xvfb xauth fonts-liberation fonts-dejavu-core \
qt6-translations-l10n libxlsxwriter-dev libshp-dev python3-openpyxl \
dpkg-dev file lintian desktop-file-utils mmdebstrap"
# What the browser test of the self-assessment form needs, for the test commands only.
test_packages="chromium chromium-driver python3-selenium postgresql-15 openssl"

install_missing() {
    missing=""
    for p in $packages; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Instalando:$missing"
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing
}

build() {
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" -j "$(nproc)"
}

# The package is made from the same build the tests ran on.
package() {
    install_missing
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" -j "$(nproc)" --target desklab desklab-cli desklab_catalogue \
        desklab_help desklab_template desklab_packaging_files
    rm -f "$build"/desklab_*.deb
    (cd "$build" && cpack -G DEB)
    deb=$(ls "$build"/desklab_*.deb)
    echo "Paquete: $deb"
}

case "${1:-}" in
run)
    install_missing
    build
    exec "$build/bin/desklab"
    ;;
test)
    packages="$packages $test_packages"
    install_missing
    build
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2
    ;;
test-asan)
    # A memory fault or undefined behaviour ends the test that meets it, so the run fails.
    # Leak reports are off: Qt and fontconfig keep caches until exit by design.
    # The tools that draw the pictures and build the data run during the build, sanitized too.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    packages="$packages $test_packages"
    install_missing
    build="$here/build-asan"
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDESKLAB_ASAN=ON
    cmake --build "$build" -j "$(nproc)"
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2
    ;;
package)
    package
    ;;
test-package)
    package
    [ "$(id -u)" -eq 0 ] && sudo="" || sudo="sudo"
    $sudo "$here/packaging/test-package.sh" "$deb" "$("$build/bin/desklab-cli" --version |
        sed 's/^desklab-cli //')"
    ;;
*)
    echo "uso: tools/desklab.sh run|test|test-asan|package|test-package" >&2
    exit 2
    ;;
esac
