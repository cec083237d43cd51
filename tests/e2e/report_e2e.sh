#!/bin/sh
# SPDX-License-Identifier: MIT
# End-to-end test of the chart as a report in the real program under its own Xvfb without a
# window manager, driven by xdotool like a user: runs with different node counts typed into
# their box, the readout beside the cursor, the error view from the chart's menu (red and blue
# errors, no exact curves), the legend's rows in the colours of the drawn lines, Series3 and
# Series4 hidden by clicks on their legend rows, a PDF saved from the menu whose page, rendered
# by pdftoppm, has the curves where the screen has them, and earlier runs kept, pale, by the
# menu's "Keep earlier runs".
#
# Usage: report_e2e.sh PROGRAM [OUTPUT_DIR]   (screenshots are left in OUTPUT_DIR)
set -eu

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"

. "$(dirname "$0")/x_session.sh"
command -v pdftoppm >/dev/null || fail "pdftoppm is missing (poppler-utils)"
start_x

# Chart1 stands at 16, 104 of the client area, 825 x 353; its legend at its upper right.
CHART_X=16
CHART_Y=104

# Settles the screen: the cursor away from the chart, and the repaint done.
settle() {
    xdotool mousemove 1200 1000
    wait_until_settled "the repaint"
}

# A run with N nodes ($1) typed into the node count box.
run_with_nodes() {
    xdotool mousemove $(at 688 66) click 1
    xdotool key ctrl+a type "$1"
    xdotool mousemove $(at 136 500) click 1
    wait_until_waiting "the run of $1 nodes"
}

# Counts the curve colours in the plot (the chart left of its legend, whose lines begin at
# the screen's LEGEND_X): red blue green fuchsia
# white, like count_screen_colours.
plot_colours() {
    count_client_colours $((LEGEND_X - 192 - 20 - CHART_X - 50)) 290 $((CHART_X + 50)) $((CHART_Y + 20))
}

# The first screen row and column of a pixel of the colour $2 (ImageMagick's hex, e.g.
# #FFFF00) in the screenshot $1, within the chart: prints "X Y" of the screen, or nothing.
find_colour() {
    convert "$1" -crop "825x353+$((192 + CHART_X))+$((114 + CHART_Y))" +repage -depth 8 txt:- |
        awk -v want="$2" -v ox=$((192 + CHART_X)) -v oy=$((114 + CHART_Y)) '
            index($0, want) { split($1, xy, "[,:]"); print xy[1] + ox, xy[2] + oy; exit }'
}

"$PROGRAM" >"$WORK/program.log" 2>&1 &
APP_PID=$!
begin_step "the start"
wait_for 300 has_window || fail "no window Form1"
wait_until_waiting "the start"

# Runs: the default, then 2000 nodes, then 40, where the numerical curves stand apart from
# the exact ones.
begin_step "the runs"
xdotool mousemove $(at 136 500) click 1
wait_until_waiting "the default run"
run_with_nodes 2000
run_with_nodes 40
settle
import -window root "$OUT/runs.png"

# The legend: Series3's row has the green of its drawn line, Series4's the fuchsia one below
# it (the first green of the chart: the plot's green curve stays below the legend's rows).
set -- $(find_colour "$OUT/runs.png" "#008000")
[ $# -eq 2 ] || fail "no legend row of Series3 (no green line) in the chart"
LEGEND_X=$1
ROW3_Y=$2
set -- $(convert "$OUT/runs.png" -crop "30x40+$((LEGEND_X - 2))+$((ROW3_Y + 4))" +repage -depth 8 txt:- |
    awk -v ox=$((LEGEND_X - 2)) -v oy=$((ROW3_Y + 4)) 'index($0, "#FF00FF") { split($1, xy, "[,:]"); print xy[1] + ox, xy[2] + oy; exit }')
[ $# -eq 2 ] || fail "no legend row of Series4 (no fuchsia line) below Series3's"
ROW4_Y=$2
echo "legend lines at x $LEGEND_X, Series3 y $ROW3_Y, Series4 y $ROW4_Y"

set -- $(plot_colours)
echo "after the runs: red $1 blue $2 green $3 fuchsia $4"
[ "$1" -ge 30 ] && [ "$2" -ge 30 ] && [ "$3" -ge 30 ] && [ "$4" -ge 30 ] ||
    fail "after the runs the plot lacks a curve (red $1 blue $2 green $3 fuchsia $4)"

# Hovering shows the readout box beside the cursor.
begin_step "the readout"
expect_readout "$OUT/readout.png"

# The PDF from the menu (its fourth entry), into a path typed into the program's dialog.
begin_step "the PDF"
xdotool mousemove $(at 400 250) click 3
wait_until_waiting "the chart's menu"
xdotool key Down Down Down Down
wait_until_waiting "the menu's fourth entry"
import -window root "$OUT/menu_pdf.png"
xdotool key Return
wait_for 100 has_window "Save picture as PDF" || fail "no dialog \"Save picture as PDF\""
wait_until_waiting "the dialog"
xdotool key ctrl+a
xdotool type --delay 5 "$WORK/chart.pdf"
xdotool key Return
wait_for 100 test -s "$WORK/chart.pdf" || fail "no PDF written"
wait_for 100 has_no_window "Save picture as PDF" || fail "the dialog stayed"
wait_until_waiting "the save"
[ "$(head -c 5 "$WORK/chart.pdf")" = "%PDF-" ] || fail "the file is not a PDF"
pdftoppm -png -r 96 -singlefile "$WORK/chart.pdf" "$OUT/chart_pdf"
# The page is the chart's size, give or take the rounding of its size to whole points.
set -- $(identify -format '%w %h' "$OUT/chart_pdf.png")
[ "$1" -ge 825 ] && [ "$1" -le 826 ] && [ "$2" -ge 353 ] && [ "$2" -le 354 ] ||
    fail "the PDF's page renders at $1 x $2, not the chart's 825 x 353"

# Band by band across the plot, the colours of the page where the screen has them.
settle
import -window root -crop "825x353+$((192 + CHART_X))+$((114 + CHART_Y))" +repage "$OUT/chart_screen.png"
count_image_colours() {
    convert "$1" -crop "$2" +repage -depth 8 txt:- | awk -F'[(,)]' '
        NR > 1 {
            r = $3 + 0; g = $4 + 0; b = $5 + 0
            if (r >= 200 && g <= 90 && b <= 90) red++
            else if (r <= 90 && g <= 90 && b >= 200) blue++
            else if (r <= 80 && g >= 100 && g <= 170 && b <= 80) green++
            else if (r >= 200 && g <= 90 && b >= 200) fuchsia++
        }
        END { printf "%d %d %d %d\n", red, blue, green, fuchsia }'
}
PLOT_W=$((LEGEND_X - 20 - 192 - CHART_X - 50))
band=0
while [ "$band" -lt 4 ]; do
    area="$((PLOT_W / 4))x290+$((50 + band * PLOT_W / 4))+20"
    screen=$(count_image_colours "$OUT/chart_screen.png" "$area")
    page=$(count_image_colours "$OUT/chart_pdf.png" "$area")
    echo "band $band: screen $screen, page $page"
    set -- $screen $page
    for colour in 1 2 3 4; do
        eval "s=\${$colour}"
        eval "p=\${$((colour + 4))}"
        if [ "$s" -ge 20 ] && [ "$p" -lt $((s / 4)) ]; then
            fail "band $band, colour $colour: $s pixels on screen, $p on the PDF's page"
        fi
        if [ "$s" -eq 0 ] && [ "$p" -ge 40 ]; then
            fail "band $band, colour $colour: none on screen, $p on the PDF's page"
        fi
    done
    band=$((band + 1))
done

# The error view from the menu (Show errors, by its key): the errors in red and blue, the
# exact curves gone.
begin_step "the error view"
xdotool mousemove $(at 400 250) click 3
wait_until_waiting "the chart's menu"
xdotool key e
settle
import -window root "$OUT/errors.png"
set -- $(plot_colours)
echo "error view: red $1 blue $2 green $3 fuchsia $4"
[ "$1" -ge 30 ] && [ "$2" -ge 30 ] || fail "the error view lacks an error curve (red $1 blue $2)"
[ "$3" -eq 0 ] && [ "$4" -eq 0 ] || fail "the error view shows the exact curves (green $3 fuchsia $4)"
xdotool mousemove $(at 400 250)
wait_until_settled "the readout over the errors"
import -window root "$OUT/errors_readout.png"
xdotool click 3
wait_until_waiting "the chart's menu"
xdotool key e
settle
set -- $(plot_colours)
[ "$3" -ge 30 ] && [ "$4" -ge 30 ] || fail "back from the error view, no exact curves (green $3 fuchsia $4)"

# Series3 and Series4 hidden by clicks on their legend rows: green and fuchsia gone, red and
# blue stay, also after another run.
begin_step "Series3 and Series4 hidden"
xdotool mousemove "$((LEGEND_X + 10))" "$ROW3_Y" click 1
wait_until_waiting "the click on Series3's legend row"
xdotool mousemove "$((LEGEND_X + 10))" "$ROW4_Y" click 1
settle
import -window root "$OUT/hidden.png"
set -- $(plot_colours)
echo "Series3 and Series4 hidden: red $1 blue $2 green $3 fuchsia $4"
[ "$3" -eq 0 ] && [ "$4" -eq 0 ] || fail "hidden series still drawn (green $3 fuchsia $4)"
[ "$1" -ge 30 ] && [ "$2" -ge 30 ] || fail "hiding took other curves away (red $1 blue $2)"
run_with_nodes 60
settle
import -window root "$OUT/hidden_after_run.png"
set -- $(plot_colours)
[ "$3" -eq 0 ] && [ "$4" -eq 0 ] || fail "a run showed the hidden series (green $3 fuchsia $4)"
[ "$1" -ge 30 ] && [ "$2" -ge 30 ] || fail "after a run, red $1 blue $2"

# "Keep earlier runs" from the menu (by its key): a run of 8 steps stays, pale, beside the run of
# 500 after it, with a legend row of its own below the four; turned off, it goes.
count_exact() { # screenshot, crop, ImageMagick's hex colour
    convert "$1" -crop "$2" +repage -depth 8 txt:- | grep -c "$3" || true
}
PLOT_CROP="$((LEGEND_X - 192 - 20 - CHART_X - 50))x290+$((192 + CHART_X + 50))+$((114 + CHART_Y + 20))"
LEGEND_CROP="60x200+$((LEGEND_X - 2))+$((ROW4_Y + 4))"
begin_step "earlier runs kept"
xdotool mousemove "$((LEGEND_X + 10))" "$ROW3_Y" click 1
wait_until_waiting "the click on Series3's legend row"
xdotool mousemove "$((LEGEND_X + 10))" "$ROW4_Y" click 1
wait_until_waiting "the click on Series4's legend row"
xdotool mousemove $(at 400 250) click 3
wait_until_waiting "the chart's menu"
xdotool key k
wait_until_waiting "Keep earlier runs"
run_with_nodes 8
run_with_nodes 500
settle
import -window root "$OUT/kept.png"
pale_red=$(count_exact "$OUT/kept.png" "$PLOT_CROP" "#FF7373")
pale_blue=$(count_exact "$OUT/kept.png" "$PLOT_CROP" "#7373FF")
legend_red=$(count_exact "$OUT/kept.png" "$LEGEND_CROP" "#FF7373")
echo "kept run of 8 steps: pale red $pale_red, pale blue $pale_blue, in its legend row $legend_red"
[ "$pale_red" -ge 30 ] && [ "$pale_blue" -ge 30 ] ||
    fail "the kept run is not drawn pale (red $pale_red, blue $pale_blue)"
[ "$legend_red" -ge 4 ] || fail "no legend row of the kept run below Series4's"
xdotool mousemove $(at 400 250) click 3
wait_until_waiting "the chart's menu"
xdotool key k
settle
import -window root "$OUT/kept_off.png"
pale_red=$(count_exact "$OUT/kept_off.png" "$PLOT_CROP" "#FF7373")
legend_red=$(count_exact "$OUT/kept_off.png" "$LEGEND_CROP" "#FF7373")
[ "$pale_red" -eq 0 ] && [ "$legend_red" -eq 0 ] ||
    fail "turned off, the kept run stays (plot $pale_red, legend $legend_red)"

begin_step "Alt+C"
xdotool key alt+c
wait_for_exit 100 "Alt+C did not end the program"
echo "PASS (screenshots in $OUT)"
