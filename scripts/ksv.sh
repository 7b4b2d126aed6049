#!/usr/bin/env bash
# KSVSAVE set-up: installs the Debian packages that are missing, builds, and
# then starts the program ("run") or runs every test ("test").
#   bash scripts/ksv.sh run [ARGS...]   build and start the program
#   bash scripts/ksv.sh test            build and run all tests through CTest, then
#                                       say how many test functions were skipped
#   bash scripts/ksv.sh build           install and build only
# Works as root or through sudo; the build goes to ./build.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KSV_BUILD_DIR:-$here/build}"
mode="${1:-run}"
[ $# -gt 0 ] && shift

# What the program needs to build, run and be packaged (openssl brings the
# TLS library that Qt loads for the update server's https address; dpkg-dev
# the dpkg-shlibdeps that `cpack -G DEB` asks for the package's dependencies).
program_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libgl-dev
    qt6-image-formats-plugins libgif-dev libtiff-dev libxlsxwriter-dev libsodium-dev
    fonts-liberation2 xdg-utils
    openssl ca-certificates
    dpkg-dev
)
# What the tests need besides: the install test checks the desktop entry, the
# metainfo and the file type with the desktop's own tools; the export test
# reads the pictures back with ImageMagick's identify and the workbook with
# unzip.
test_packages=(
    poppler-utils xvfb xauth libbenchmark-dev imagemagick unzip
    desktop-file-utils appstream libxml2-utils shared-mime-info libfile-mimeinfo-perl
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() {
    # A compiler cache, where one is installed, makes rebuilds after a switch
    # of branch quick; the build does not need one.
    local launcher=()
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$here" -B "$build" -G Ninja "${launcher[@]}" "$@"
    cmake --build "$build" --parallel "$(nproc)"
}

case "$mode" in
run)
    install_missing "${program_packages[@]}"
    configure_and_build -DKSV_BUILD_TESTS=OFF -DKSV_BUILD_BENCHMARKS=OFF
    exec "$build/bin/ksvsave" "$@"
    ;;
build)
    install_missing "${program_packages[@]}"
    configure_and_build "$@"
    ;;
test)
    install_missing "${program_packages[@]}" "${test_packages[@]}"
    configure_and_build -DKSV_BUILD_TESTS=ON -DKSV_BUILD_BENCHMARKS=ON
    cd "$build"
    rm -f bench/ksv_bench.txt
    status=0
    ctest --output-on-failure --timeout 600 "$@" || status=$?
    # A test function that cannot run here (no rights to change user or to
    # mount) is skipped, and CTest counts its executable as passed: say how
    # many were skipped, and which.
    bash "$here/scripts/skipped-tests.sh" Testing/Temporary/LastTest.log || true
    # CTest keeps the output of passing tests to itself: show the benchmark figures.
    if [ -f bench/ksv_bench.txt ]; then
        echo "Benchmark figures (bench/ksv_bench.txt):"
        cat bench/ksv_bench.txt
    fi
    exit "$status"
    ;;
*)
    echo "usage: bash scripts/ksv.sh run|test|build" >&2
    exit 2
    ;;
esac
