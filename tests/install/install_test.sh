#!/usr/bin/env bash
# The program installed as a desktop program.
#   install_test.sh tree    SOURCE BUILD VERSION   cmake --install into a temporary DESTDIR:
#                                                  the files, their validators, the file
#                                                  type and the default application
#   install_test.sh package SOURCE BUILD VERSION   the README's cpack command: the .deb,
#                                                  its dependencies and its files
#   install_test.sh system  SOURCE BUILD VERSION   the .deb installed with apt, the program
#                                                  run from /usr/bin, then removed (root only,
#                                                  and only with CI or KSV_TEST_SYSTEM_INSTALL=1)
# Exit status 0 passed, 1 failed, 77 skipped (with the reason on standard output).
set -euo pipefail

mode="$1"
source_dir="$2"
build_dir="$3"
version="$4"

id=com.kestrova.ksvsave
mime=application/x-ksvproj
example="$source_dir/examples/Example.KSVProj"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
skip() {
    echo "skipped: $*"
    exit 77
}
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (bash scripts/ksv.sh test installs it)"
    done
}
expect_equal() { # what, expected, actual
    [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

tmp="$(mktemp -d)"
cleanup_tmp() { rm -rf "$tmp"; }
trap cleanup_tmp EXIT

# Nothing of the user's own desktop set-up or settings takes part: xdg-mime
# runs in its generic mode, the program keeps its settings in the temporary
# folder.
clean_desktop_env() {
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID XDG_MENU_PREFIX
    export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_CONFIG_DIRS="$tmp/config-dirs"
    export XDG_DATA_HOME="$tmp/data" XDG_DATA_DIRS=/usr/share
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS" "$XDG_DATA_HOME"
}

# Files that must be taken for a project, and one that must not: the glob
# ignores letter case (shown by a file without the "[FILE INFO]" header), and
# the header tells a project without its extension.
make_sample_files() {
    mkdir -p "$tmp/files"
    cp "$example" "$tmp/files/some.KSVProj"
    cp "$example" "$tmp/files/lower case.ksvproj"
    printf 'damaged\r\n' >"$tmp/files/DAMAGED.KSVPROJ"
    cp "$example" "$tmp/files/estimate"
    printf 'just a note\n' >"$tmp/files/note.txt"
}
samples=(
    "some.KSVProj|$mime"
    "lower case.ksvproj|$mime"
    "DAMAGED.KSVPROJ|$mime"
    "estimate|$mime"
    "note.txt|text/plain"
)

check_filetypes() { # where the answers come from, for the messages
    local entry name expected
    for entry in "${samples[@]}"; do
        name="${entry%%|*}"
        expected="${entry#*|}"
        expect_equal "xdg-mime query filetype '$name' ($1)" "$expected" \
            "$(xdg-mime query filetype "$tmp/files/$name")"
    done
    expect_equal "xdg-mime query default $mime ($1)" "$id.desktop" "$(xdg-mime query default "$mime")"
}

png_size() { # width x height from the PNG header
    local bytes
    read -r -a bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
    echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

icon_sizes=(16 22 24 32 48 64 128 256)
brochures=(Plenvor Kestrova Orvanta Bellwyn Quillon)
help_topics=(HLP_CONTENTS Program_Setup STEP1 STEP2 STEP3 STEP4)

# Every file the installed program consists of, below the prefix.
installed_files() {
    echo bin/ksvsave
    echo lib/ksvsave/ksvsave-formats.so
    local t b s
    for t in "${help_topics[@]}"; do echo "share/ksvsave/KSVSAVE_32/$t.htm"; done
    echo share/ksvsave/KSVSAVE_32/help.css
    for b in "${brochures[@]}"; do echo "share/ksvsave/${b}Brochure.pdf"; done
    echo "share/applications/$id.desktop"
    echo "share/mime/packages/$id.xml"
    echo "share/metainfo/$id.metainfo.xml"
    echo "share/icons/hicolor/scalable/apps/$id.svg"
    for s in "${icon_sizes[@]}"; do echo "share/icons/hicolor/${s}x${s}/apps/$id.png"; done
    echo share/man/man1/ksvsave.1.gz
}

# The results the build tree's program prints for the example project.
expected_results() {
    XDG_CONFIG_HOME="$tmp/config-build" "$build_dir/bin/ksvsave" --calc "$example"
}

check_program() { # the installed executable
    local program="$1" results
    expect_equal "$program --version" "$version" "$("$program" --version)"
    results="$("$program" --calc "$example")" || fail "$program --calc $example failed"
    grep -q $'^L001\t' <<<"$results" || fail "$program --calc printed no results: $results"
    expect_equal "$program --calc $example" "$(expected_results)" "$results"
    # The formats written through the export module: the installed program
    # finds its module.
    local out="$tmp/exports-$RANDOM"
    mkdir -p "$out"
    "$program" --report --format gif --out "$out/report.gif" "$example" || fail "$program --report --format gif failed"
    "$program" --report --format xlsx --out "$out/report.xlsx" "$example" || fail "$program --report --format xlsx failed"
    for file in report.1.gif report.2.gif report.xlsx; do
        [ -s "$out/$file" ] || fail "$program wrote no $file"
    done
}

readme_block() {
    # The indented command lines of the README's "Install as a desktop program" section.
    sed -n '/^## Install as a desktop program/,/^## /p' "$source_dir/README.md" | sed -n 's/^    //p'
}
readme_has() {
    grep -qxF -- "$1" <<<"$(readme_block)" || fail "the README's install section does not say: $1"
}

case "$mode" in
tree)
    need desktop-file-validate appstreamcli xmllint update-mime-database update-desktop-database xdg-mime mimetype
    stage="$tmp/stage"
    DESTDIR="$stage" cmake --install "$build_dir" --prefix /usr >"$tmp/install.log" 2>&1 ||
        { cat "$tmp/install.log"; fail "cmake --install failed"; }
    prefix="$stage/usr"
    while read -r file; do
        [ -f "$prefix/$file" ] || fail "not installed: $file"
    done < <(installed_files)
    [ -x "$prefix/bin/ksvsave" ] || fail "bin/ksvsave is not executable"
    for s in "${icon_sizes[@]}"; do
        expect_equal "size of the ${s}x$s icon" "${s}x$s" "$(png_size "$prefix/share/icons/hicolor/${s}x${s}/apps/$id.png")"
    done

    desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
    xmllint --noout "$prefix/share/mime/packages/$id.xml" || fail "xmllint on the MIME package"
    entry="$prefix/share/applications/$id.desktop"
    for line in "Name=Kestrova Energy Saving Estimator" "Exec=ksvsave %f" "Categories=Office;" \
        "MimeType=$mime;" "Icon=$id"; do
        grep -qxF "$line" "$entry" || fail "the desktop entry lacks: $line"
    done
    gzip -t "$prefix/share/man/man1/ksvsave.1.gz" || fail "the manual page is no gzip file"

    clean_desktop_env
    check_program "$prefix/bin/ksvsave"

    # Before the file type is registered nothing knows it; if something
    # does, a ksvsave package is installed on this machine and would hide
    # what this test looks for.
    make_sample_files
    [ "$(xdg-mime query filetype "$tmp/files/some.KSVProj")" != "$mime" ] ||
        fail "$mime is known before registering it: remove the installed ksvsave package first"

    # Registered for the user, as a desktop does it from the installed files.
    mkdir -p "$XDG_DATA_HOME/mime/packages" "$XDG_DATA_HOME/applications"
    cp "$prefix/share/mime/packages/$id.xml" "$XDG_DATA_HOME/mime/packages/"
    update-mime-database "$XDG_DATA_HOME/mime"
    cp "$entry" "$XDG_DATA_HOME/applications/"
    update-desktop-database "$XDG_DATA_HOME/applications"
    check_filetypes "registered in a temporary XDG_DATA_HOME"
    echo "passed: installed tree, validators and file type"
    ;;

package)
    need cpack dpkg-deb dpkg-shlibdeps readelf
    arch="$(dpkg --print-architecture)"
    deb="ksvsave_${version}_${arch}.deb"
    readme_has "cd build && cpack -G DEB"
    readme_has "sudo apt install ./ksvsave_${version}_amd64.deb"

    rm -f "$build_dir/$deb"
    (cd "$build_dir" && cpack -G DEB) >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack -G DEB failed"; }
    [ -f "$build_dir/$deb" ] || { cat "$tmp/cpack.log"; fail "cpack wrote no $deb"; }

    info="$(dpkg-deb --info "$build_dir/$deb")"
    echo "$info"
    field() { sed -n "s/^ $1: //p" <<<"$info"; }
    expect_equal "Package" ksvsave "$(field Package)"
    expect_equal "Version" "$version" "$(field Version)"
    expect_equal "Architecture" "$arch" "$(field Architecture)"
    expect_equal "Section" misc "$(field Section)"
    [ -n "$(field Maintainer)" ] || fail "the package names no maintainer"
    # One comma-separated list of package names and versions; alternatives
    # ("a | b") count as listed.
    depends=",$(field Depends | tr -d ' ' | tr '|' ','),"
    depends_on() {
        [[ "$depends" == *",$1,"* || "$depends" == *",$1("* ]] || fail "Depends lacks $1: $depends"
    }
    for p in fonts-liberation2 xdg-utils qt6-qpa-plugins; do depends_on "$p"; done
    # Every library the program and its export module link comes with a
    # package the .deb depends on.
    while read -r binary lib; do
        path="$(ldd "$binary" | awk -v l="$lib" '$1 == l { print $3 }')"
        [ -n "$path" ] || fail "ldd does not find $lib"
        # dpkg knows a library by the path its package ships, which may be
        # the path ldd names or, across a symbolic link, the real file.
        owner="$(dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1)" ||
            owner="$(dpkg -S "$(readlink -f "$path")" | head -n1 | cut -d: -f1)"
        [ -n "$owner" ] || fail "no package holds $path"
        depends_on "$owner"
    done < <(for binary in "$build_dir/bin/ksvsave" "$build_dir/bin/ksvsave-formats.so"; do
        readelf -d "$binary" | sed -n "s|.*Shared library: \\[\\(.*\\)\\]|$binary \\1|p"
    done)

    contents="$(dpkg-deb --contents "$build_dir/$deb")"
    files="$(awk '$1 !~ /^d/ { print $NF }' <<<"$contents")"
    while read -r file; do
        grep -qxF "./usr/$file" <<<"$files" || fail "the package lacks /usr/$file"
    done < <(installed_files)
    # Nothing else: no test programs or build tools ride along.
    expect_equal "number of files in the package" "$(installed_files | wc -l)" "$(wc -l <<<"$files")"
    grep -qE '^-rwxr-xr-x root/root .* \./usr/bin/ksvsave$' <<<"$contents" ||
        fail "/usr/bin/ksvsave is not an executable of root: $(grep bin/ksvsave <<<"$contents")"
    echo "passed: $deb"
    ;;

system)
    [ "$(id -u)" -eq 0 ] || skip "installing the package system-wide needs root"
    [ -n "${CI:-}" ] || [ "${KSV_TEST_SYSTEM_INSTALL:-}" = 1 ] ||
        skip "installing the package system-wide happens only with CI or KSV_TEST_SYSTEM_INSTALL=1"
    need apt dpkg-query xdg-mime mimetype
    arch="$(dpkg --print-architecture)"
    deb="ksvsave_${version}_${arch}.deb"
    [ -f "$build_dir/$deb" ] || fail "no $deb in $build_dir (the package test writes it)"
    if dpkg-query -W -f='${Status}' ksvsave 2>/dev/null | grep -q ' installed$'; then
        fail "a ksvsave package is installed already; this test removes what it installs, so remove that one first"
    fi

    remove() {
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 remove --purge -y ksvsave
    }
    installed() { dpkg-query -W -f='${Status}' ksvsave 2>/dev/null | grep -q ' installed$'; }
    # Whatever happens below, the package goes again.
    cleanup_system() {
        if dpkg-query -W ksvsave >/dev/null 2>&1; then remove >/dev/null 2>&1 || dpkg --purge ksvsave || true; fi
        cleanup_tmp
    }
    trap cleanup_system EXIT

    readme_has "sudo apt install ./ksvsave_${version}_amd64.deb"
    (cd "$build_dir" && DEBIAN_FRONTEND=noninteractive apt -o DPkg::Lock::Timeout=300 install -y "./$deb") \
        >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt install ./$deb failed"; }
    installed || fail "apt did not install ksvsave"
    expect_equal "the program on the path" /usr/bin/ksvsave "$(command -v ksvsave)"

    clean_desktop_env
    check_program /usr/bin/ksvsave
    # The package's triggers registered the file type and the desktop entry
    # for everybody: a user with no set-up of their own gets them.
    make_sample_files
    check_filetypes "system-wide after apt install"
    if command -v man >/dev/null 2>&1; then
        expect_equal "man -w ksvsave" /usr/share/man/man1/ksvsave.1.gz "$(man -w ksvsave)"
    fi

    remove >"$tmp/remove.log" 2>&1 || { cat "$tmp/remove.log"; fail "apt-get remove ksvsave failed"; }
    ! dpkg-query -W ksvsave >/dev/null 2>&1 || fail "ksvsave is still known to dpkg after the purge"
    while read -r file; do
        [ ! -e "/usr/$file" ] || fail "/usr/$file is left after the removal"
    done < <(installed_files)
    [ ! -e /usr/share/ksvsave ] || fail "/usr/share/ksvsave is left after the removal"
    [ "$(xdg-mime query filetype "$tmp/files/some.KSVProj")" != "$mime" ] ||
        fail "$mime is still registered after the removal"
    echo "passed: installed with apt, run from /usr/bin, removed"
    ;;

*)
    echo "usage: install_test.sh tree|package|system SOURCE BUILD VERSION" >&2
    exit 2
    ;;
esac
