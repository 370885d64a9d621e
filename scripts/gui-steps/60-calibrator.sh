# shellcheck shell=bash
# The calibrator by real input, both builds, against a simulated unit on
# loopback that is stopped and started again between a calibration and the
# write: the host is typed and Connect clicked, the two-input module's first
# point is calibrated, the unit is stopped (its record saved) and started on
# the same address and port, and File > Write is chosen with the keyboard.
# The write must reach the restarted unit: its record shows the write of
# that point (module 1, channel bit 0), and no message box came up. In
# TrimloE the unit stays away until a keep-alive notices: a warning names the
# unit and the page shows the disconnected state before the unit returns.
# Sourced by scripts/gui-check on its display (see there).

calib_unit_start() { # <log file> [port]: starts the unit, sets CALIB_PID
  local out=$WORK/calib-unitsim-$RANDOM.out
  if [ -n "${2:-}" ]; then
    "$BIN/unitsim" "$WORK/calib-unit.txt" --log "$1" --seconds 300 --tcp-port "$2" >"$out" 2>&1 &
  else
    "$BIN/unitsim" "$WORK/calib-unit.txt" --log "$1" --seconds 300 >"$out" 2>&1 &
  fi
  CALIB_PID=$!
  PIDS+=("$CALIB_PID")
  for _ in $(seq 100); do
    grep -q '^unit 0 ' "$out" && break
    sleep 0.1
  done
  CALIB_ENDPOINT=$(sed -n 's/^unit 0 .* tcp \([0-9.]*:[0-9]*\).*/\1/p' "$out")
  [ -n "$CALIB_ENDPOINT" ] || fail "the simulated unit did not start: $(cat "$out")"
}

calib_unit_stop() { # ends the unit; its record is then in its log file
  kill -TERM "$CALIB_PID" 2>/dev/null || true
  wait "$CALIB_PID" 2>/dev/null || true
}

write_calibration_unit "$WORK/calib-unit.txt"

if [ -x "$BIN/unitsim" ] && [ -x "$BIN/TrimloE" ] && [ -x "$BIN/TrimloJ" ]; then
  for CALIB_PROGRAM in TrimloE TrimloJ; do
    CALIB_SHOT=calib-${CALIB_PROGRAM,,}
    rm -rf "$HOME/.config" "$HOME/.local"
    calib_unit_start "$WORK/calib-before.log"
    CALIB_HOST=${CALIB_ENDPOINT%:*}
    CALIB_PORT=${CALIB_ENDPOINT#*:}
    KQ_UNIT_TCP_PORT=$CALIB_PORT KQ_UNIT_TCP_WAIT_TRIES=1500 KQ_TEST_LOOPBACK_ONLY=1 \
      "$BIN/$CALIB_PROGRAM" >"$WORK/$CALIB_SHOT.out" 2>&1 &
    PIDS+=($!)
    CALIB_APP=$!
    win=$(wait_window '^Calibrator$') || fail "$CALIB_PROGRAM did not show its window"
    sleep 0.5
    # Points of the screens are given in the view, which starts below the
    # menu bar: the window's height less the 420 rows of the screens and the
    # 18 rows of the status bar.
    eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(WIDTH|HEIGHT)=')"
    CALIB_TOP=$((HEIGHT - 420 - 18))
    calib_click() {
      xdotool mousemove --window "$win" "$1" $((CALIB_TOP + $2)) click 1
      sleep 0.4
    }
    # Host, Connect, the two-input module, ">>", "Calibrate", back to the
    # unit's page.
    calib_click 268 43
    xdotool type --delay 20 "$CALIB_HOST"
    xdotool key Return
    sleep 0.3
    calib_click 426 43
    sleep 1
    shot "$CALIB_SHOT-connected"
    xdotool search --onlyvisible --name '^(Warning|警告)$' >/dev/null 2>&1 &&
      fail "$CALIB_PROGRAM could not connect"
    # The kind-0 module's screen, with "Channel" beside its channel chooser;
    # the pointer then leaves the module button hidden under the screen,
    # which must leave the screen as it was drawn.
    calib_click 426 294
    sleep 0.5
    shot_window "$win" "$CALIB_SHOT-module0"
    xdotool mousemove --window "$win" 300 $((CALIB_TOP + 150))
    sleep 0.5
    shot_window "$win" "$CALIB_SHOT-module0-left"
    same_area "$SHOTS/$CALIB_SHOT-module0.png" 390 $((CALIB_TOP + 187)) \
      "$SHOTS/$CALIB_SHOT-module0-left.png" 390 $((CALIB_TOP + 187)) 73 50 ||
      fail "the hidden module button drew itself over $CALIB_PROGRAM's module screen"
    calib_click 50 400
    # The strain module's second step shows its reference "117.154 ohm"
    # (J: "117.154Ω") whole; the first step records nothing.
    calib_click 207 294
    sleep 0.3
    calib_click 567 400
    sleep 0.3
    calib_click 567 400
    sleep 0.5
    shot_window "$win" "$CALIB_SHOT-strain-step2"
    calib_click 50 400
    calib_click 353 294
    sleep 0.3
    calib_click 567 400
    sleep 0.3
    shot "$CALIB_SHOT-step"
    calib_click 567 400
    sleep 0.5
    shot "$CALIB_SHOT-calibrated"
    calib_click 50 400
    sleep 0.3

    # The unit stops and starts again at the same address and port.
    calib_unit_stop
    grep -q ' 23 ' "$WORK/calib-before.log" || grep -q 'slot 1 channel 0' "$WORK/calib-before.log" ||
      fail "the unit was not asked to calibrate: $(cat "$WORK/calib-before.log")"
    if [ "$CALIB_PROGRAM" = TrimloE ]; then
      # The next keep-alive (within 30 s) finds the unit gone: a warning
      # names it, and the page shows the disconnected state at once.
      lost=
      for _ in 1 2 3 4; do
        lost=$(wait_window '^Warning$') && break
      done
      [ -n "$lost" ] || fail "no message told that the connection to the unit was lost"
      sleep 0.3
      shot "$CALIB_SHOT-connection-lost"
      xdotool key Return
      wait_gone "$lost" || fail "the warning did not close"
      sleep 0.3
      shot "$CALIB_SHOT-disconnected"
    fi
    calib_unit_start "$WORK/calib-after.log" "$CALIB_PORT"
    [ "$CALIB_ENDPOINT" = "$CALIB_HOST:$CALIB_PORT" ] ||
      fail "the unit started again at $CALIB_ENDPOINT, not $CALIB_HOST:$CALIB_PORT"
    shot "$CALIB_SHOT-unit-restarted"

    # File > Write by the keyboard.
    xdotool mousemove --window "$win" 300 $((CALIB_TOP + 300)) key alt+f
    sleep 0.4
    shot "$CALIB_SHOT-file-menu"
    xdotool key w
    sleep 2
    shot "$CALIB_SHOT-written"
    xdotool search --onlyvisible --name '^(Warning|警告)$' >/dev/null 2>&1 &&
      fail "$CALIB_PROGRAM showed a message at Write"
    calib_unit_stop
    grep -qE 'count 6 words [^ ]+ (0x)?0*1( |$)' "$WORK/calib-after.log" ||
      fail "the restarted unit's record shows no write of module 1 channel 1: $(cat "$WORK/calib-after.log")"

    # Nothing is pending any more: File > Exit closes at once.
    xdotool key alt+f
    sleep 0.3
    xdotool key x
    wait_exit "$CALIB_APP" "$CALIB_PROGRAM"
    echo "gui-check: $CALIB_PROGRAM: the point calibrated before the unit restarted was written to it"
  done
else
  echo "gui-check: calibrator steps skipped: unitsim, TrimloE or TrimloJ is not built"
fi
