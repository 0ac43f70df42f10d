#!/usr/bin/env bash
# package_check.sh BUILD-DIR: makes the Debian package from a configured and
# built tree (with its tests), checks it with lintian (informational and
# pedantic tags too), and tries it as a user would: unpacked into a scratch
# root, and (as root, where no vorscience is installed) with dpkg -i, each
# time the installed launcher is started under a terminal from another folder
# by the tree's end-to-end cases of an installed suite (the title, the menu, 0
# when the student leaves, 1 on a fatal stop, the tests' switches inert), and
# its report is asked for. The package is removed again.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vorscience-package.XXXXXX")
installed=""
cleanup() {
    [ -z "$installed" ] || dpkg --purge vorscience >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

check() {
    local what=$1
    shift
    "$@" || {
        echo "package check: $what" >&2
        exit 1
    }
}

rm -f "$build"/vorscience_*.deb
log=$(cd "$build" && cpack -G DEB 2>&1) || {
    echo "$log" >&2
    echo "package check: cpack failed" >&2
    exit 1
}
deb=$(ls "$build"/vorscience_*.deb)
echo "-- $(basename "$deb")"
status=0
log=$(lintian -i -I --pedantic --fail-on error "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$log" || true
check "lintian reports errors" [ "$status" -eq 0 ]
# what Debian's own packages are built and stripped to avoid
for tag in hardening-no-bindnow hardening-no-relro hardening-no-fortify-functions hardening-no-pie \
    binary-has-unneeded-section unstripped-binary-or-object; do
    if grep -q "^[EWIP]: vorscience: $tag" <<<"$log"; then check "lintian reports $tag" false; fi
done

files=$(dpkg-deb -c "$deb")
for path in ./usr/bin/vorscience ./usr/libexec/vorscience/vorstart ./usr/libexec/vorscience/vorreport \
    ./usr/share/vorscience/content/as_vor.dat ./usr/share/man/man1/vorscience.1.gz \
    ./usr/share/doc/vorscience/README.md ./usr/share/applications/vorscience.desktop; do
    check "the package lacks $path" grep -q " $path\$" <<<"$files"
done
for size in 16 22 24 32 48 64 128 256; do
    path=./usr/share/icons/hicolor/${size}x${size}/apps/vorscience.png
    check "the package lacks $path" grep -q " $path\$" <<<"$files"
done

# The installed suite under a terminal, by the end-to-end cases; then the
# report of a new student's score file.
cases=$build/e2e/installed_e2e_test
check "$cases is not built (the package is checked from a tree built with its tests)" [ -x "$cases" ]
walk() {
    local launcher=$1 home=$scratch/home
    rm -rf "$home"
    mkdir -p "$home/lab"
    check "$launcher fails the end-to-end cases of an installed suite" \
        env VOR_INSTALLED_LAUNCHER="$launcher" "$cases" --gtest_brief=1
    printf 'NEW STUDENT\n2100\n2100\n0\n99\n%040d' 0 >"$home/lab/ss_vor.dat"
    local report
    report=$(cd "$home" && env -i PATH="$PATH" HOME="$home" "$launcher" report --workspace lab)
    check "$launcher report gave no report" grep -q '^   Questions Correct    =  0$' <<<"$report"
    check "$launcher --version names no version" grep -q '^vorscience [0-9]' <<<"$("$launcher" --version)"
}

dpkg-deb -x "$deb" "$scratch/root"
hints=$(desktop-file-validate "$scratch/root/usr/share/applications/vorscience.desktop" 2>&1) || true
check "desktop-file-validate finds fault with the desktop entry: $hints" [ -z "$hints" ]
walk "$scratch/root/usr/bin/vorscience"
echo "-- unpacked into a scratch root: the launcher reaches the title and the menu"

if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' vorscience 2>/dev/null | grep -q installed; then
    installed=yes
    dpkg -i "$deb" >/dev/null
    walk /usr/bin/vorscience
    if command -v man >/dev/null; then check "man vorscience finds no page" man -w vorscience >/dev/null; fi
    dpkg --purge vorscience >/dev/null
    installed=""
    check "dpkg --purge left /usr/bin/vorscience" [ ! -e /usr/bin/vorscience ]
    check "dpkg --purge left /usr/libexec/vorscience" [ ! -e /usr/libexec/vorscience ]
    echo "-- installed with dpkg -i: the launcher reaches the title and the menu; removed again"
fi
