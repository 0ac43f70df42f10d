#!/usr/bin/env bash
# Shows the symbol pictures in a real terminal and scores what it shows.
#   bench/xterm_shot.sh BENCH_PICTURES CONTENT_DIR OUT_DIR
# BENCH_PICTURES (the benchmark program) writes each picture as a terminal gets
# it; each is shown in xterm (DejaVu Sans Mono) under Xvfb, the window taken
# with xwd into OUT_DIR as NAME.png (to look at) and NAME.ppm (to score), and
# the benchmark scores them all.
# Needs: xvfb xterm xdotool x11-apps imagemagick fonts-dejavu-core (bench only).
set -euo pipefail
bench=$1
content=$2
out=$3
font=${VOR_SHOT_FONT:-DejaVu Sans Mono}
size=${VOR_SHOT_FONT_SIZE:-10}
display=:${VOR_SHOT_DISPLAY:-77}

mkdir -p "$out"
"$bench" "$content" --screens "$out"

Xvfb "$display" -screen 0 2400x1600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

for screen in "$out"/*.txt; do
    name=$(basename "$screen" .txt)
    geometry=${name##*-}  # COLSxROWS of the picture area
    xterm -fa "$font" -fs "$size" -geometry "$geometry+0+0" -b 0 -bw 0 +sb -bg black -fg white \
        -xrm 'XTerm*cursorColor: black' -e sh -c "printf '\033[?25l'; cat '$screen'; sleep 60" &
    term=$!
    window=$(xdotool search --sync --pid "$term" | head -1)
    sleep 0.4  # the text drawn
    xwd -id "$window" -silent | convert xwd:- "$out/$name.png"
    convert "$out/$name.png" "$out/$name.ppm"
    kill "$term" 2>/dev/null || true
    wait "$term" 2>/dev/null || true
done
"$bench" "$content" --score "$out"
