#!/usr/bin/env bash
# launch.sh PROGRAM-DIR CONTENT-DIR [ARGUMENT...]: the vorscience command, for
# ./run and for the installed launcher alike.
#
# Before the suite starts it checks what it can explain better than the
# suite's own messages (no terminal, a terminal too small, a terminal type
# the system does not know, content or programs missing), then prepares the
# student's workspace and starts the suite there. The workspace holds the
# student's own files alone: the score file, made fresh when there is none,
# and the lock the programs take. The programs read the shipped content from
# CONTENT-DIR, which they are told in VOR_CONTENT.
#
# Exit statuses: 0 when the student leaves, 1 (with the reason on one line)
# when the suite can't run or stops on a fatal error, 2 for a wrong command
# line, 128+n after signal n. The suite's opening program ends with these
# itself (VOR_COMMAND_STATUS); `vorscience report` has its own.
set -euo pipefail
programs=$1
content=$2
shift 2

say() { printf 'vorscience: %s\n' "$*" >&2; }
pause=""
fail() {
    [ $# -eq 0 ] || say "$@"  # without words: the reason is said already
    # started from the desktop, the window would close before this is read
    if [ -n "$pause" ] && [ -t 0 ]; then read -r -p "Press Enter to close this window. " _ || true; fi
    exit 1
}
wrong_command_line() {
    say "$* (see vorscience --help)"
    exit 2
}

usage() {
    cat <<'EOF'
Usage: vorscience [--workspace DIR] [--pause]
       vorscience report [--workspace DIR]... [--class-folder DIR]... [--csv] [--class] [--print]
       vorscience --help | --version

Starts VOR SCIENCE, the science-reasoning practice suite, in the student's
workspace: $XDG_DATA_HOME/vorscience, by default ~/.local/share/vorscience.
The workspace holds the student's score file ss_vor.dat (name, answers and
time left) and the lock ss_vor.lck. It needs a terminal of at least 80
columns and 25 rows.

  --workspace DIR   work in DIR instead (made when it is missing); also
  --workspace=DIR
  report            print the student's score report (as the printed page);
                    for a class, CSV and the class's item analysis see
                    vorscience report --help
  --pause           when VOR SCIENCE cannot start, wait for Enter before
                    ending (the desktop entry uses it: its window would
                    close before the message could be read)
  --help            show this text
  --version         show the version

Exit status: 0 when the student leaves, 1 when VOR SCIENCE can't run or
stops on an error, 2 for a wrong command line, 128+n after signal n.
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
    [ $# -eq 1 ] || wrong_command_line "--version takes nothing after it"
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
        [ $# -ge 2 ] && [ -n "$2" ] || wrong_command_line "--workspace needs a folder"
        workspace=$2
        shift 2
        ;;
    --pause)
        pause=yes
        shift
        ;;
    --workspace=*)
        workspace=${1#--workspace=}
        [ -n "$workspace" ] || wrong_command_line "--workspace needs a folder"
        shift
        ;;
    *)
        wrong_command_line "unknown option '$1'"
        ;;
    esac
done
[ -n "$workspace" ] || fail "no home folder (HOME is not set): name the workspace with --workspace DIR"

# (a folder named like an option, "-x", is a folder all the same)
[[ $workspace == /* ]] || workspace=$PWD/$workspace

for program in vorstart vormenu vorskmnu vortest vorexpl vortutor vorskill vorscore vorname vorreport; do
    [ -x "$programs/$program" ] || fail "the suite's programs are missing from $programs: install VOR SCIENCE again"
done
[ -f "$content/as_vor.dat" ] || fail "the suite's content is missing from $content: install VOR SCIENCE again"
content=$(cd -- "$content" && pwd)

if [ ! -t 0 ] || [ ! -t 1 ]; then
    fail "VOR SCIENCE is a full-screen program: start it in a terminal window (here its input or output is not a terminal)"
else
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

error=$(mkdir -p -- "$workspace" 2>&1) || fail "the workspace can't be made: ${error#mkdir: }"
# The student's files and the shipped ones stay apart, whatever the prefix.
[ ! "$workspace" -ef "$content" ] ||
    fail "the workspace $workspace is the suite's content folder: name another with --workspace DIR"
cd -- "$workspace"
# A first score file, for "NEW STUDENT" (an empty one is replaced); anything
# in its place that is not a score file is named in one line. Copies of the
# content that an older version put here are left alone and never read.
"$programs/vorreport" --fresh-score-file || fail
export VOR_CONTENT=$content VOR_COMMAND_STATUS=1
exec "$programs/vorstart"
