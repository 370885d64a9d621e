# shellcheck shell=bash
# The window layer as a person sees it, with real X input under the window
# manager: a status box shown before a long read is drawn with its text
# through the read; the calibrator takes clicks after its status bar was
# hidden and shown; the viewer's main window comes back where it was after
# five restarts; Print Preview opens from the menu and Esc closes it.

# Absolute position of a window's client area: sets AX and AY.
client_origin() {
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "AX="$4} /Absolute upper-left Y/{print "AY="$4}')"
}

# The viewer's question which unit of a file to show, when it asks: sets
# UNIT_ID (empty when it did not ask within 5 s).
platform_find_unit() {
  UNIT_ID=""
  for _ in $(seq 50); do
    UNIT_ID=$(xdotool search --onlyvisible --name '^Select Unit No' 2>/dev/null | tail -n 1 || true)
    [ -n "$UNIT_ID" ] && break
    sleep 0.1
  done
  [ -z "$UNIT_ID" ] || sleep 0.3
}

# Picks the first unit in that question.
platform_pick_unit() {
  [ -n "$UNIT_ID" ] || return 0
  client_origin "$UNIT_ID"
  xdotool mousemove $((AX + 60)) $((AY + 50)) click 1
}

platform_steps() {
local BIG viewer_pid shooter drawn frame face dark rects round pid main r trimlo_pid calib field
local changed preview_pid preview prompt AX AY

# ---- VistaroE: the Status box during a large open ---------------------------
# The read takes well under a second once the file is in the page cache, so
# the screen is taken again and again from the click on; one of the shots
# must show the box with its text on its face.
BIG=$WORK/data/big
"$BIN/kqgen" --demo "$BIG" 4000000 >/dev/null || fail "kqgen could not write the large file"
"$BIN/VistaroE" "$BIG/demo.kqd" >"$WORK/vistaro-big.out" 2>&1 &
PIDS+=($!)
viewer_pid=$!
platform_find_unit
(for i in $(seq -w 1 30); do import -window root "$WORK/read-$i.png" 2>/dev/null; done) &
shooter=$!
platform_pick_unit
wait "$shooter"
# The middle of the screen, where the centred box's text band lies: the
# box's face (light grey) with dark glyphs on it.
drawn=""
for frame in "$WORK"/read-*.png; do
  face=$(convert "$frame" -crop 320x90+480+470 +repage \
    -fx "abs(r-0.753)<0.03 && abs(g-0.753)<0.03 && abs(b-0.753)<0.03" -format "%[fx:mean]" info:)
  dark=$(convert "$frame" -crop 320x90+480+470 +repage -colorspace gray -threshold 25% -negate \
    -format "%[fx:mean]" info:)
  if awk -v f="$face" -v d="$dark" 'BEGIN { exit !(f > 0.4 && d > 0.005) }'; then
    drawn=$frame
    break
  fi
done
[ -n "$drawn" ] || fail "no shot during the read showed the Status box with its text"
cp "$drawn" "$SHOTS/platform-status-box.png"
kill "$viewer_pid" 2>/dev/null || true
wait "$viewer_pid" 2>/dev/null || true
rm -rf "$BIG" "$WORK"/read-*.png
echo "gui-check: platform: the Status box is drawn with its text during a large read"

# ---- VistaroE: the main window's placement over five restarts ---------------
rects=()
for round in 1 2 3 4 5 6; do
  "$BIN/VistaroE" >"$WORK/vistaro-place-$round.out" 2>&1 &
  pid=$!
  PIDS+=($pid)
  main=$(wait_window '^Data Viewer') || fail "VistaroE did not show its main window (round $round)"
  sleep 0.8
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key alt+F4
  wait_exit "$pid" "VistaroE (round $round)"
  rects+=("$(cat "$XDG_CONFIG_HOME"/*/VistaroE.ini 2>/dev/null | grep '^RectNormalPosition=' | head -n 1)")
done
shot platform-placement
for r in "${rects[@]:1}"; do
  [ "$r" = "${rects[0]}" ] || fail "the main window moved between restarts: ${rects[*]}"
done
[ -n "${rects[0]}" ] || fail "VistaroE saved no placement"
echo "gui-check: platform: the viewer's placement stays ${rects[0]#*=} over five restarts"

# ---- TrimloE: View > Status Bar hidden and shown, then a click --------------
"$BIN/TrimloE" >"$WORK/trimlo-bar.out" 2>&1 &
trimlo_pid=$!
PIDS+=($trimlo_pid)
# A start-up password an earlier step stored is typed in when asked.
for _ in $(seq 30); do
  prompt=$(xdotool search --onlyvisible --name '^Password$' 2>/dev/null | tail -n 1 || true)
  [ -n "$prompt" ] && break
  xdotool search --onlyvisible --name '^Calibrator$' >/dev/null 2>&1 && break
  sleep 0.1
done
if [ -n "$prompt" ]; then
  sleep 0.3
  xdotool type --delay 20 "Secret-1"
  xdotool key Return
  wait_gone "$prompt" || fail "Enter did not close the calibrator's password prompt"
fi
calib=$(wait_window '^Calibrator$') || fail "TrimloE did not show its window"
sleep 0.5
xdotool windowactivate --sync "$calib" 2>/dev/null || true
for _ in 1 2; do
  xdotool key alt+v
  sleep 0.4
  xdotool key s
  sleep 0.6
done
shot platform-trimlo-bar-toggled
client_origin "$calib"
# The IP address field of page 0: the click opens its editor, the keys go in.
field="200x16+$((AX + 160))+$((AY + 55))"
import -window root "$WORK/trimlo-before.png"
xdotool mousemove $((AX + 260)) $((AY + 62)) click 1
sleep 0.3
xdotool type --delay 30 "127.0.0.1"
sleep 0.5
import -window root "$SHOTS/platform-trimlo-click.png"
convert "$WORK/trimlo-before.png" -crop "$field" +repage "$WORK/trimlo-field-before.png"
convert "$SHOTS/platform-trimlo-click.png" -crop "$field" +repage "$WORK/trimlo-field-after.png"
changed=$(compare -metric AE "$WORK/trimlo-field-before.png" "$WORK/trimlo-field-after.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 20 ] 2>/dev/null ||
  fail "the click after hiding and showing the status bar did not reach the field ($changed)"
kill "$trimlo_pid" 2>/dev/null || true
wait "$trimlo_pid" 2>/dev/null || true
echo "gui-check: platform: TrimloE takes a click after its status bar was hidden and shown"

# ---- VistaroE: Print Preview, Next Page, Esc --------------------------------
"$BIN/kqgen" --demo "$WORK/data/preview" >/dev/null || fail "kqgen could not write the demo file"
"$BIN/VistaroE" "$WORK/data/preview/demo.kqd" >"$WORK/vistaro-preview.out" 2>&1 &
preview_pid=$!
PIDS+=($preview_pid)
platform_find_unit
platform_pick_unit
main=$(wait_window '^Data Viewer') || fail "VistaroE did not show its main window"
sleep 1.5
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key alt+f
sleep 0.5
xdotool key v
preview=$(wait_window '^Print Preview$') || fail "File > Preview did not open the preview"
sleep 0.8
shot platform-preview-open
# Next Page (Page Down), then Esc ends the preview and the viewer goes on.
xdotool key Next
sleep 0.5
shot platform-preview-next
xdotool key Escape
wait_gone "$preview" || fail "Esc did not close the print preview"
kill -0 "$preview_pid" 2>/dev/null || fail "VistaroE ended with the preview"
shot platform-preview-closed
kill "$preview_pid" 2>/dev/null || true
wait "$preview_pid" 2>/dev/null || true
echo "gui-check: platform: Print Preview opens with its tool bar and Esc closes it"
}

platform_steps
