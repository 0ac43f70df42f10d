# Installs the Debian packages the suite needs to build, run and test, when any
# of them is missing. Sourced by ./run and ./test.
vor_packages_build="build-essential cmake pkg-config libncurses-dev ncurses-term libchafa-dev libglib2.0-dev libsixel-dev zlib1g-dev libcups2-dev go-md2man"
vor_packages_test="libvterm-dev googletest libgtest-dev clang libclang-rt-14-dev dialog chafa cups-daemon cups-client libfaketime dpkg-dev file lintian desktop-file-utils"

vor_install() {
    local missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing || return 1
}
