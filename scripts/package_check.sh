#!/usr/bin/env bash
# package_check.sh BUILD-DIR: makes the Debian package from a configured and
# built tree, checks it with lintian, and tries it as a user would: unpacked
# into a scratch root, and (as root, where no vorscience is installed) with
# dpkg -i, each time the installed launcher is run headless from another
# folder through the opening screens to the main menu, and its report is
# asked for. The package is removed again.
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
log=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$log" || true
check "lintian reports errors" [ "$status" -eq 0 ]
files=$(dpkg-deb -c "$deb")
for path in ./usr/bin/vorscience ./usr/libexec/vorscience/vorstart ./usr/libexec/vorscience/vorreport \
    ./usr/share/vorscience/as_vor.dat ./usr/share/man/man1/vorscience.1.gz \
    ./usr/share/applications/vorscience.desktop ./usr/share/icons/hicolor/256x256/apps/vorscience.png; do
    check "the package lacks $path" grep -q " $path\$" <<<"$files"
done

# One short walk: the logo, the title screen, the main menu of a new student;
# then the report of that student's score file.
walk() {
    local launcher=$1 where=$scratch/elsewhere home=$scratch/home
    rm -rf "$where" "$home"
    mkdir -p "$where" "$home"
    printf '<Space><Space><Space>' >"$where/keys.txt"
    local status=0
    (cd "$where" && env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 VOR_HEADLESS=keys.txt \
        VOR_HEADLESS_SCREEN=screen.txt "$launcher" 2>/dev/null) || status=$?
    # 75: the keys ran out with the menu waiting for the next one
    check "$launcher ended with status $status instead of waiting in the menu" [ "$status" -eq 75 ]
    check "$launcher did not reach the main menu" grep -q 'VOR SCIENCE MENU : TEST #2' "$where/screen.txt"
    check "$launcher did not show the new student" grep -q 'STUDENT: NEW STUDENT' "$where/screen.txt"
    check "$launcher made no score file in the workspace" [ -f "$home/.local/share/vorscience/ss_vor.dat" ]
    local report
    report=$(cd "$where" && env -i PATH="$PATH" HOME="$home" "$launcher" report)
    check "$launcher report gave no report" grep -q '^   Questions Correct    =  0$' <<<"$report"
    check "$launcher --version names no version" grep -q '^vorscience [0-9]' <<<"$("$launcher" --version)"
}

dpkg-deb -x "$deb" "$scratch/root"
walk "$scratch/root/usr/bin/vorscience"
echo "-- unpacked into a scratch root: the launcher reaches the menu"

if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' vorscience 2>/dev/null | grep -q installed; then
    installed=yes
    dpkg -i "$deb" >/dev/null
    walk /usr/bin/vorscience
    if command -v man >/dev/null; then check "man vorscience finds no page" man -w vorscience >/dev/null; fi
    dpkg --purge vorscience >/dev/null
    installed=""
    check "dpkg --purge left /usr/bin/vorscience" [ ! -e /usr/bin/vorscience ]
    check "dpkg --purge left /usr/libexec/vorscience" [ ! -e /usr/libexec/vorscience ]
    echo "-- installed with dpkg -i: the launcher reaches the menu; removed again"
fi
