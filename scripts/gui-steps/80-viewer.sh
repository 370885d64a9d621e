# The data viewer, both builds, with real X input: View > Tag No. changes
# the Alarm/Mark List's label column at once (its picture differs right after
# the menu command, before any other input), and in General Display Settings
# a click on the tab "02" selects group 02, whose page then takes a click in
# its Y-axis cell. Then the window layout: the Graph and Sheet windows are
# tiled, File > Save Display Setting writes the .kqv, the program ends, and
# started again on the same file it shows every window at its saved place
# and size (the reopened picture equals the tiled one pixel for pixel; the
# MDI children are not X windows, so the picture is what tells where they
# are). Needs VistaroE, VistaroJ and kqgen.
# shellcheck shell=bash

# viewer_region <window> <name>: a screenshot of the window alone.
viewer_shot() {
  import -window "$1" "$SHOTS/$2.png" 2>/dev/null || fail "no screenshot of $2"
}

# viewer_differs <a> <b>: whether two screenshots differ in any pixel.
viewer_differs() {
  local pixels
  pixels=$(compare -metric AE "$SHOTS/$1.png" "$SHOTS/$2.png" null: 2>&1 || true)
  [ "${pixels%% *}" != "0" ]
}

viewer_steps() {
  local build=$1 data=$WORK/data/viewer$1 pid frame dialog view_x yaxis_x yaxis_y
  # Where the menu bar's View sits in each build.
  view_x=$([ "$build" = E ] && echo 96 || echo 150)
  mkdir -p "$data"
  "$BIN/kqgen" --demo "$data" >"$WORK/kqgen$build.out" 2>&1 || fail "kqgen did not write the demo file"
  "$BIN/Vistaro$build" "$data/demo.kqd" >"$WORK/vistaro$build.out" 2>&1 &
  pid=$!
  PIDS+=("$pid")
  # The demo file holds two units: Unit 0 is chosen.
  local unit
  if [ "$build" = E ]; then
    unit=$(wait_window '^Select Unit No\.$') || fail "VistaroE did not ask for the unit"
  else
    unit=$(wait_window '^ユニット番号の選択$') || fail "VistaroJ did not ask for the unit"
  fi
  sleep 0.5
  viewer_shot "$unit" "viewer$build-unit"
  click_at "$unit" 150 690
  frame=$(wait_window '^Data Viewer') || fail "Vistaro$build did not show its main window"
  xdotool windowsize "$frame" 1200 900
  sleep 1.5
  viewer_shot "$frame" "viewer$build-open"

  # Window > Alarm/Mark (mnemonic m in both builds).
  xdotool windowactivate --sync "$frame" key alt+w
  sleep 0.4
  xdotool key m
  sleep 1.5
  viewer_shot "$frame" "viewer$build-list"
  # View > Tag No. (mnemonic o in both builds): the menu by a click, since
  # the list window now holds the focus; the picture is taken at once.
  xdotool mousemove --window "$frame" "$view_x" 8 click 1
  sleep 0.5
  xdotool key o
  sleep 0.4
  viewer_shot "$frame" "viewer$build-list-tagno"
  viewer_differs "viewer$build-list" "viewer$build-list-tagno" ||
    fail "Vistaro$build: View > Tag No. did not change the Alarm/Mark List"

  # View > General Display Settings (mnemonic d in both builds).
  xdotool mousemove --window "$frame" "$view_x" 8 click 1
  sleep 0.5
  xdotool key d
  if [ "$build" = E ]; then
    dialog=$(wait_window '^General Display Settings$') || fail "VistaroE: no General Display Settings"
  else
    dialog=$(wait_window '^表示設定$') || fail "VistaroJ: no General Display Settings"
  fi
  sleep 1
  viewer_shot "$dialog" "viewer$build-settings-01"
  # The tab "02": the second 24-pixel tab of the page strip at (5, 5).
  xdotool mousemove --window "$dialog" 41 14 click 1
  sleep 0.6
  viewer_shot "$dialog" "viewer$build-settings-02"
  viewer_differs "viewer$build-settings-01" "viewer$build-settings-02" ||
    fail "Vistaro$build: a click on the tab 02 did not select group 02"
  # The Y-axis check box of the page's first row.
  if [ "$build" = E ]; then yaxis_x=186 yaxis_y=106; else yaxis_x=186 yaxis_y=100; fi
  xdotool mousemove --window "$dialog" "$yaxis_x" "$yaxis_y" click 1
  sleep 0.6
  viewer_shot "$dialog" "viewer$build-settings-02-edited"
  viewer_differs "viewer$build-settings-02" "viewer$build-settings-02-edited" ||
    fail "Vistaro$build: group 02's page did not take the click"
  xdotool key Escape
  wait_gone "$dialog" || fail "Vistaro$build: Esc did not close General Display Settings"

  xdotool windowactivate --sync "$frame" key alt+f
  sleep 0.4
  xdotool key x
  sleep 1
  # A question about unsaved display settings is answered No.
  if kill -0 "$pid" 2>/dev/null; then xdotool key n; fi
  wait_exit "$pid" "Vistaro$build"
  echo "gui-check: Vistaro$build: the label mode showed at once; group 02 was edited by clicks"
}

# viewer_open <build> <file>: starts the viewer on the file, chooses Unit 0
# and sets VIEWER_PID and VIEWER_FRAME.
viewer_open() {
  local build=$1 unit
  "$BIN/Vistaro$build" "$2" >>"$WORK/vistaro$build.out" 2>&1 &
  VIEWER_PID=$!
  PIDS+=("$VIEWER_PID")
  if [ "$build" = E ]; then
    unit=$(wait_window '^Select Unit No\.$') || fail "VistaroE did not ask for the unit"
  else
    unit=$(wait_window '^ユニット番号の選択$') || fail "VistaroJ did not ask for the unit"
  fi
  sleep 0.5
  click_at "$unit" 150 690
  VIEWER_FRAME=$(wait_window '^Data Viewer') || fail "Vistaro$build did not show its main window"
}

# viewer_exit <build>: File > Exit; a question about unsaved settings: No.
viewer_exit() {
  xdotool windowactivate --sync "$VIEWER_FRAME" key alt+f
  sleep 0.4
  xdotool key x
  sleep 1
  if kill -0 "$VIEWER_PID" 2>/dev/null; then xdotool key n; fi
  wait_exit "$VIEWER_PID" "Vistaro$1"
}

viewer_layout_steps() {
  local build=$1 data=$WORK/data/layout$1 size
  mkdir -p "$data"
  "$BIN/kqgen" --demo "$data" >"$WORK/kqgen-layout$build.out" 2>&1 || fail "kqgen did not write the demo file"
  viewer_open "$build" "$data/demo.kqd"
  xdotool windowsize "$VIEWER_FRAME" 1200 900
  sleep 1
  # Window > Sheet, then Window > Tile (mnemonics s and t in both builds).
  xdotool windowactivate --sync "$VIEWER_FRAME" key alt+w
  sleep 0.4
  xdotool key s
  sleep 1.5
  viewer_shot "$VIEWER_FRAME" "viewer$build-layout-default"
  xdotool windowactivate --sync "$VIEWER_FRAME" key alt+w
  sleep 0.4
  xdotool key t
  sleep 1.5
  viewer_shot "$VIEWER_FRAME" "viewer$build-layout-tiled"
  viewer_differs "viewer$build-layout-default" "viewer$build-layout-tiled" ||
    fail "Vistaro$build: Window > Tile moved no window"
  # File > Save Display Setting (Ctrl+S) writes <data file>.kqv.
  xdotool key ctrl+s
  for _ in $(seq 50); do
    [ -s "$data/demo.kqd.kqv" ] && break
    sleep 0.1
  done
  [ -s "$data/demo.kqd.kqv" ] || fail "Vistaro$build: Ctrl+S wrote no display-setting file"
  sleep 0.5
  viewer_exit "$build"

  viewer_open "$build" "$data/demo.kqd"
  size=$(xdotool getwindowgeometry "$VIEWER_FRAME" | sed -n 's/^ *Geometry: //p')
  [ "$size" = 1200x900 ] || fail "Vistaro$build: the main window came back at $size, not 1200x900"
  sleep 2
  viewer_shot "$VIEWER_FRAME" "viewer$build-layout-reopened"
  if viewer_differs "viewer$build-layout-tiled" "viewer$build-layout-reopened"; then
    fail "Vistaro$build: the saved window layout did not come back"
  fi
  viewer_exit "$build"
  echo "gui-check: Vistaro$build: the tiled layout saved in the .kqv came back after a restart"
}

if [ -x "$BIN/VistaroE" ] && [ -x "$BIN/VistaroJ" ] && [ -x "$BIN/kqgen" ]; then
  viewer_steps E
  viewer_steps J
  viewer_layout_steps E
  viewer_layout_steps J
else
  echo "gui-check: viewer steps skipped: VistaroE, VistaroJ or kqgen is not built"
fi
