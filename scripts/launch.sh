#!/usr/bin/env bash
# launch.sh PROGRAM-DIR CONTENT-DIR [ARGUMENT...]: the vorscience command, for
# ./run and for the installed launcher alike.
#
# Before the suite starts it checks what it can explain better than the
# suite's own messages (no terminal, a terminal too small, a terminal type
# the system does not know, content or programs missing), then prepares the
# student's workspace and starts the suite there. The shipped content is
# refreshed on every start (but while another copy runs there); the student's
# own score file is made fresh only when there is none.
set -euo pipefail
programs=$1
content=$2
shift 2

say() { printf 'vorscience: %s\n' "$*" >&2; }
pause=""
fail() {
    say "$@"
    # started from the desktop, the window would close before this is read
    if [ -n "$pause" ] && [ -t 0 ]; then read -r -p "Press Enter to close this window. " _ || true; fi
    exit 1
}

usage() {
    cat <<'EOF'
Usage: vorscience [--workspace DIR] [--pause]
       vorscience report [--workspace DIR]... [--class-folder DIR]... [--csv] [--class] [--print]
       vorscience --help | --version

Starts VOR SCIENCE, the science-reasoning practice suite, in the student's
workspace: $XDG_DATA_HOME/vorscience, by default ~/.local/share/vorscience.
It needs a terminal of at least 80 columns and 25 rows.

  --workspace DIR   work in DIR instead: its score file ss_vor.dat is the
                    student's name, answers and time left
  report            print the student's score report (as the printed page);
                    for a class, CSV and the class's item analysis see
                    vorscience report --help
  --pause           when VOR SCIENCE cannot start, wait for Enter before
                    ending (the desktop entry uses it: its window would
                    close before the message could be read)
  --help            show this text
  --version         show the version

The manual: man vorscience
EOF
}

# The workspace: an XDG data folder must be an absolute path to count.
data_home=${XDG_DATA_HOME:-}
[[ $data_home == /* ]] || data_home=${HOME:+$HOME/.local/share}
workspace=${data_home:+$data_home/vorscience}

case ${1:-} in
report)
    shift
    [ -n "$workspace" ] || [[ " $* " == *" --workspace"* || " $* " == *" --class-folder"* || " $* " == *" --help "* ]] ||
        fail "no home folder (HOME is not set): name the workspace with --workspace DIR"
    exec "$programs/vorreport" "$content" "$workspace" "$@"
    ;;
--version)
    [ $# -eq 1 ] || fail "--version takes nothing after it"
    exec "$programs/vorreport" --version
    ;;
esac
while [ $# -gt 0 ]; do
    case $1 in
    -h | --help)
        usage
        exit 0
        ;;
    --workspace)
        [ $# -ge 2 ] || fail "--workspace needs a folder (see vorscience --help)"
        workspace=$2
        shift 2
        ;;
    --pause)
        pause=yes
        shift
        ;;
    --workspace=*)
        workspace=${1#--workspace=}
        shift
        ;;
    *)
        say "unknown option '$1' (see vorscience --help)"
        exit 2
        ;;
    esac
done
[ -n "$workspace" ] || fail "no home folder (HOME is not set): name the workspace with --workspace DIR"

[ -x "$programs/vorstart" ] || fail "the suite's programs are missing from $programs: install VOR SCIENCE again"
[ -f "$content/as_vor.dat" ] || fail "the suite's content is missing from $content: install VOR SCIENCE again"

# A headless run (VOR_HEADLESS, for tests) has no terminal to check; its key
# and screen files are named from here, before the move into the workspace.
if [ -n "${VOR_HEADLESS:-}" ]; then
    [[ $VOR_HEADLESS == /* ]] || export VOR_HEADLESS="$PWD/$VOR_HEADLESS"
    [[ -z ${VOR_HEADLESS_SCREEN:-} || $VOR_HEADLESS_SCREEN == /* ]] ||
        export VOR_HEADLESS_SCREEN="$PWD/$VOR_HEADLESS_SCREEN"
else
    [ -t 0 ] && [ -t 1 ] ||
        fail "VOR SCIENCE is a full-screen program: start it in a terminal window (here its input or output is not a terminal)"
    # bash makes an unset TERM "dumb" for itself: the environment tells
    case $(printenv TERM || true) in
    "") fail "TERM is not set, so the terminal's type is unknown: set it (for example TERM=xterm-256color) and start again" ;;
    dumb) fail "this terminal (TERM=dumb) cannot show a full screen: start VOR SCIENCE in a terminal window" ;;
    esac
    # The suite goes on as on an xterm where the system has no description of
    # the terminal; this note stays on the screen after the suite has ended.
    if ! infocmp "$TERM" >/dev/null 2>&1; then
        say "this system has no description of the terminal type '$TERM' (TERM); going on as on an xterm." \
            "If keys or colours look wrong, install ncurses-term or set TERM to a type it knows."
    fi
    # A terminal smaller than 80x25 is the suite's to handle: it asks the
    # terminal to grow and waits until it is large enough.
fi

error=$(mkdir -p "$workspace" 2>&1) || fail "the workspace can't be made: ${error#mkdir: }"
# A copy of the suite already running there (it holds the lock beside the
# score file) keeps its files as they are; vorstart then says it is running.
if ! command -v flock >/dev/null || flock -n "$workspace/ss_vor.lck" true 2>/dev/null; then
    find "$content" -maxdepth 1 -type f ! -name '.*' ! -name 'README*' -exec cp -f -t "$workspace/" {} + ||
        fail "the content could not be copied into the workspace $workspace"
    if [ ! -s "$workspace/ss_vor.dat" ]; then
        "$programs/vorreport" --fresh-score-file >"$workspace/ss_vor.dat" ||
            fail "the score file $workspace/ss_vor.dat can't be made"
    fi
fi
cd "$workspace"
exec "$programs/vorstart"
