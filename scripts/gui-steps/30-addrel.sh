# AddrelE with real input against a simulated unit on loopback: the unit
# answers on 127.255.255.255 (tools/unitsim), the program is aimed there
# (KQ_UNIT_BROADCAST, KQ_UNIT_UDP_PORT) and refuses any other destination
# (KQ_TEST_LOOPBACK_ONLY=1). A click on Search; then File > Exit by the
# mouse and the keyboard. What is checked on the screen: the message line
# reads "Please search Zorvex." before and "Please select Zorvex which does
# address setting." after the search, and the list's first row shows the
# unit's host name, serial number and model; texts compared pixel for pixel
# with the same text drawn by ImageMagick in the list's font (Liberation
# Sans, 12 pixels). AddrelE then ends with exit code 0.

for program in AddrelE unitsim; do
  [ -x "$BIN/$program" ] || fail "$BIN/$program is missing (run scripts/build)"
done
ADIR=$WORK/addrel
mkdir -p "$ADIR"
cat >"$ADIR/unit.txt" <<'UNIT'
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
"$BIN/unitsim" "$ADIR/unit.txt" --seconds 300 >"$ADIR/unitsim.out" 2>&1 &
UNITSIM_PID=$!
PIDS+=("$UNITSIM_PID")
UDP_PORT=""
for _ in $(seq 100); do
  UDP_PORT=$(sed -n 's/^udp 127\.255\.255\.255:\([0-9]*\) .*/\1/p' "$ADIR/unitsim.out")
  [ -n "$UDP_PORT" ] && break
  sleep 0.1
done
[ -n "$UDP_PORT" ] || fail "the simulated unit did not start: $(cat "$ADIR/unitsim.out")"

KQ_TEST_LOOPBACK_ONLY=1 KQ_UNIT_BROADCAST=127.255.255.255 KQ_UNIT_UDP_PORT=$UDP_PORT \
  KQ_UNIT_UDP_WAIT_MS=300 "$BIN/AddrelE" >"$ADIR/addrele.out" 2>&1 &
ADDREL_PID=$!
PIDS+=("$ADDREL_PID")
addrel=$(wait_window '^Address Setting$') || fail "AddrelE did not show its window"
sleep 1
# The view starts below the menu bar: the window's height less the view's
# 420 rows and the status bar's 18.
win_origin "$addrel"
MENU=$((WH - 420 - 18))
LIST_FONT=$(font_file 'Liberation Sans')
shot_window "$addrel" addrel-start
text_shown "$SHOTS/addrel-start.png" 80 $((MENU + 8)) 290 18 "$LIST_FONT" 12 "Please search Zorvex." ||
  fail "before Search the message line does not read \"Please search Zorvex.\" (see addrel-start.png)"

click_rel "$addrel" 25 $((MENU + 10))
listed=""
for _ in $(seq 20); do
  sleep 0.5
  shot_window "$addrel" addrel-searched
  if text_shown "$SHOTS/addrel-searched.png" 79 $((MENU + 59)) 124 16 "$LIST_FONT" 12 "BOILER-ROOM" 2>/dev/null; then
    listed=1
    break
  fi
done
[ -n "$listed" ] || {
  text_shown "$SHOTS/addrel-searched.png" 79 $((MENU + 59)) 124 16 "$LIST_FONT" 12 "BOILER-ROOM" || true
  fail "Search did not list the unit BOILER-ROOM (see addrel-searched.png)"
}
text_shown "$SHOTS/addrel-searched.png" 206 $((MENU + 59)) 76 16 "$LIST_FONT" 12 "S5K000101" ||
  fail "the listed unit does not show serial number S5K000101 (see addrel-searched.png)"
text_shown "$SHOTS/addrel-searched.png" 286 $((MENU + 59)) 86 16 "$LIST_FONT" 12 "Zorvex(Sp. 3)" ||
  fail "the listed unit does not show model Zorvex(Sp. 3) (see addrel-searched.png)"
text_shown "$SHOTS/addrel-searched.png" 80 $((MENU + 8)) 290 18 "$LIST_FONT" 12 \
  "Please select Zorvex which does address setting." ||
  fail "after Search the message line does not ask to select a unit (see addrel-searched.png)"

# File > Exit: the menu by a click, its last item by the keyboard.
open_menu "$addrel" "$ADDREL_PID" 20 8 || fail "a click on File did not open the menu"
xdotool key Down Return
wait_exit "$ADDREL_PID" AddrelE
kill "$UNITSIM_PID" 2>/dev/null || true
wait "$UNITSIM_PID" 2>/dev/null || true
echo "gui-check: AddrelE: Search listed the simulated unit BOILER-ROOM"
