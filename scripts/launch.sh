#!/usr/bin/env bash
# launch.sh PROGRAM-DIR CONTENT-DIR: prepares the student's workspace and starts
# the suite there. The shipped content is refreshed on every start (but while
# another copy runs there); the student's own score file is made fresh only
# when there is none.
set -euo pipefail
programs=$1
content=$2
workspace="${XDG_DATA_HOME:-$HOME/.local/share}/vorscience"
mkdir -p "$workspace"
# A copy of the suite already running there (it holds the lock beside the
# score file) keeps its files as they are; vorstart then says it is running.
if ! command -v flock >/dev/null || flock -n "$workspace/ss_vor.lck" true; then
    find "$content" -maxdepth 1 -type f ! -name '.*' ! -name 'README*' -exec cp -f {} "$workspace/" \;
    if [ ! -s "$workspace/ss_vor.dat" ]; then
        printf 'NEW STUDENT\n2100\n2100\n0\n99\n0000000000000000000000000000000000000000' >"$workspace/ss_vor.dat"
    fi
fi
cd "$workspace"
first=vorstart
exec "$programs/$first"
