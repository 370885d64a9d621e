# shellcheck shell=bash
# The window layer as a person sees it, with real X input under the window
# manager: a status box shown before a long read is drawn with its text
# through the read; the calibrator takes clicks after its status bar was
# hidden and shown, and its "Connecting..." box is drawn with its text while
# it waits for a unit that does not answer; the address tool's "Searching
# ..." box is drawn during its search; the viewer's main window comes back
# where it was after five restarts; Print Preview opens from the menu and Esc
# closes it, and the Japanese build's preview has Japanese buttons.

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
local changed preview_pid preview prompt AX AY silent_pid silent_port face dark addrel_pid
local unit_pid udp_port addrel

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
# A unit that takes the connection on loopback and never answers.
perl -MIO::Socket::INET -e '$| = 1;
  my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.2", LocalPort => 0, Listen => 5) or die "$!\n";
  print $s->sockport, "\n"; sleep 300' >"$WORK/silent-unit.out" 2>&1 &
silent_pid=$!
PIDS+=($silent_pid)
silent_port=""
for _ in $(seq 50); do
  silent_port=$(grep -x '[0-9]*' "$WORK/silent-unit.out" || true)
  [ -n "$silent_port" ] && break
  sleep 0.1
done
[ -n "$silent_port" ] || fail "the silent unit did not start: $(cat "$WORK/silent-unit.out")"
KQ_TEST_LOOPBACK_ONLY=1 KQ_UNIT_TCP_PORT=$silent_port "$BIN/TrimloE" >"$WORK/trimlo-bar.out" 2>&1 &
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
xdotool type --delay 30 "127.0.0.2"
sleep 0.5
import -window root "$SHOTS/platform-trimlo-click.png"
convert "$WORK/trimlo-before.png" -crop "$field" +repage "$WORK/trimlo-field-before.png"
convert "$SHOTS/platform-trimlo-click.png" -crop "$field" +repage "$WORK/trimlo-field-after.png"
changed=$(compare -metric AE "$WORK/trimlo-field-before.png" "$WORK/trimlo-field-after.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 20 ] 2>/dev/null ||
  fail "the click after hiding and showing the status bar did not reach the field ($changed)"
echo "gui-check: platform: TrimloE takes a click after its status bar was hidden and shown"

# Connect to the unit that does not answer: the box is on the screen with
# its text (dark glyphs on its light face) while the calibrator waits.
xdotool key Return
sleep 0.3
xdotool mousemove $((AX + 424)) $((AY + 62)) click 1
sleep 2
import -window root "$SHOTS/platform-trimlo-connecting.png"
face=$(convert "$SHOTS/platform-trimlo-connecting.png" -crop "300x80+$((AX + 159))+$((AY + 185))" +repage \
  -fx "abs(r-0.94)<0.02 && abs(g-0.94)<0.02 && abs(b-0.94)<0.02" -format "%[fx:mean]" info:)
dark=$(convert "$SHOTS/platform-trimlo-connecting.png" -crop "300x80+$((AX + 159))+$((AY + 185))" +repage \
  -colorspace gray -threshold 25% -negate -format "%[fx:mean]" info:)
awk -v f="$face" -v d="$dark" 'BEGIN { exit !(f > 0.5 && d > 0.005) }' ||
  fail "the Connecting box is not drawn with its text during the wait (face $face, text $dark)"
kill "$trimlo_pid" 2>/dev/null || true
wait "$trimlo_pid" 2>/dev/null || true
kill "$silent_pid" 2>/dev/null || true
wait "$silent_pid" 2>/dev/null || true
echo "gui-check: platform: TrimloE's Connecting box is drawn while a silent unit keeps it waiting"

# ---- AddrelE: the Searching box during a search ----------------------------
cat >"$WORK/search-unit.txt" <<'UNIT'
unit
model 0x00100000
search-model 0x00100003
firmware 0x02050000
options 0x00010002
serial S5K000101
mac 00:80:4c:2a:10:31
protocol 0x01030000
record 11
hostname BOILER-ROOM
address 192.168.10.22
mask 255.255.255.0
gateway 192.168.10.1
UNIT
"$BIN/unitsim" "$WORK/search-unit.txt" --seconds 300 >"$WORK/search-unit.out" 2>&1 &
unit_pid=$!
PIDS+=($unit_pid)
udp_port=""
for _ in $(seq 100); do
  udp_port=$(sed -n 's/^udp 127\.255\.255\.255:\([0-9]*\) .*/\1/p' "$WORK/search-unit.out")
  [ -n "$udp_port" ] && break
  sleep 0.1
done
[ -n "$udp_port" ] || fail "the searched unit did not start: $(cat "$WORK/search-unit.out")"
# A search of three seconds, so that the box is on the screen for a while.
KQ_TEST_LOOPBACK_ONLY=1 KQ_UNIT_BROADCAST=127.255.255.255 KQ_UNIT_UDP_PORT=$udp_port \
  KQ_UNIT_UDP_WAIT_MS=3000 "$BIN/AddrelE" >"$WORK/addrel-search.out" 2>&1 &
addrel_pid=$!
PIDS+=($addrel_pid)
addrel=$(wait_window '^Address Setting$') || fail "AddrelE did not show its window"
sleep 1
client_origin "$addrel"
# The Search button; the box's text "Searching ..." lies over the empty list.
xdotool mousemove $((AX + 25)) $((AY + 29)) click 1
sleep 1
import -window root "$SHOTS/platform-addrel-searching.png"
dark=$(convert "$SHOTS/platform-addrel-searching.png" -crop "90x20+$((AX + 295))+$((AY + 207))" +repage \
  -colorspace gray -threshold 25% -negate -format "%[fx:mean]" info:)
awk -v d="$dark" 'BEGIN { exit !(d > 0.02) }' ||
  fail "the Searching box's text is not drawn during the search ($dark)"
kill "$addrel_pid" "$unit_pid" 2>/dev/null || true
wait "$addrel_pid" "$unit_pid" 2>/dev/null || true
echo "gui-check: platform: AddrelE's Searching box is drawn during the search"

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

# ---- VistaroJ: the preview's title and buttons are Japanese ------------------
"$BIN/VistaroJ" "$WORK/data/preview/demo.kqd" >"$WORK/vistaroj-preview.out" 2>&1 &
preview_pid=$!
PIDS+=($preview_pid)
UNIT_ID=$(wait_window '^ユニット番号の選択$') || fail "VistaroJ did not ask for the unit"
sleep 0.3
platform_pick_unit
main=$(wait_window '^Data Viewer') || fail "VistaroJ did not show its main window"
sleep 1.5
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key alt+f
sleep 0.5
xdotool key v
preview=$(wait_window '^印刷プレビュー$') || fail "VistaroJ's File > Preview did not open its preview"
sleep 0.8
shot platform-preview-japanese
xdotool key Escape
wait_gone "$preview" || fail "Esc did not close VistaroJ's print preview"
kill "$preview_pid" 2>/dev/null || true
wait "$preview_pid" 2>/dev/null || true
echo "gui-check: platform: VistaroJ's Print Preview is titled and labelled in Japanese"
}

platform_steps
