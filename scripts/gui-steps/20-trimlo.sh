# TrimloE with real input against a simulated unit on loopback (tools/unitsim
# on 127.0.0.2; KQ_TEST_LOOPBACK_ONLY=1 makes the calibrator refuse any other
# address): the start-up password typed into its prompt, the unit's host
# typed into the unit information screen, Connect clicked, then the button of
# the module in slot 0 clicked. What is checked on the screen: the Model line
# reads "-" before and "Zorvex /Y2 /F4 (Sp. 5)" after Connect (model code
# 0x00100005 with options 0x10002), and the module's screen shows its model
# "KQ410-GLX-R21" in the title band and its serial number "MOD000001". Texts
# are compared pixel for pixel with the same text drawn by ImageMagick in the
# font the calibrator draws with (Liberation Sans, 11 pixels; the title 12
# pixels bold).

for program in TrimloE unitsim; do
  [ -x "$BIN/$program" ] || fail "$BIN/$program is missing (run scripts/build)"
done
TDIR=$WORK/trimlo
mkdir -p "$TDIR"
write_calibration_unit "$TDIR/unit.txt"
"$BIN/unitsim" "$TDIR/unit.txt" --seconds 300 >"$TDIR/unitsim.out" 2>&1 &
UNITSIM_PID=$!
PIDS+=("$UNITSIM_PID")
for _ in $(seq 100); do
  grep -q '^unit 0 ' "$TDIR/unitsim.out" && break
  sleep 0.1
done
ENDPOINT=$(sed -n 's/^unit 0 .* tcp \([0-9.]*:[0-9]*\).*/\1/p' "$TDIR/unitsim.out")
[ -n "$ENDPOINT" ] || fail "the simulated unit did not start: $(cat "$TDIR/unitsim.out")"

# The start-up password "Secret-1", stored as the calibrator stores it
# (PBKDF2-HMAC-SHA256; fewer rounds than the calibrator's own 600,000, which
# it accepts, to keep the check quick).
mkdir -p "$XDG_CONFIG_HOME/HALVERN Vistaro"
perl -MDigest::SHA=hmac_sha256 -MMIME::Base64 -e '
  my ($password, $rounds) = ("Secret-1", 1000);
  my $salt = join "", map { chr(int(rand(256))) } 1 .. 16;
  my $u = hmac_sha256($salt . pack("N", 1), $password);
  my $hash = $u;
  for (2 .. $rounds) { $u = hmac_sha256($u, $password); $hash ^= $u }
  print "[Calibrator]\nPassword=pbkdf2-sha256\$$rounds\$", encode_base64($salt, ""), "\$",
        encode_base64($hash, ""), "\n";' >"$XDG_CONFIG_HOME/HALVERN Vistaro/Calibrator.ini" ||
  fail "the password could not be stored"

KQ_TEST_LOOPBACK_ONLY=1 KQ_UNIT_TCP_PORT=${ENDPOINT#*:} "$BIN/TrimloE" >"$TDIR/trimloe.out" 2>&1 &
TRIMLO_PID=$!
PIDS+=("$TRIMLO_PID")
prompt=$(wait_window '^Password$') || fail "TrimloE did not ask for its start-up password"
sleep 0.3
xdotool type --delay 20 "Secret-1"
shot trimlo-password
xdotool key Return
wait_gone "$prompt" || fail "Enter did not close the password prompt"
calib=$(wait_window '^Calibrator$') || fail "the right password did not open the calibrator"
sleep 0.5

# Points of the screens are given in the view, which starts below the menu
# bar: the window's height less the screens' 420 rows and the status bar's 18.
win_origin "$calib"
VIEW_TOP=$((WH - 420 - 18))
LABEL_FONT=$(font_file 'Liberation Sans')
TITLE_FONT=$(font_file 'Liberation Sans:bold')
# model_line <shot> <text>: the Model line of the unit information screen.
model_line() {
  text_shown "$SHOTS/$1.png" 149 $((VIEW_TOP + 58)) 200 20 "$LABEL_FONT" 11 "$2"
}
shot_window "$calib" trimlo-start
model_line trimlo-start "-" || fail "the Model line does not read \"-\" before Connect (see trimlo-start.png)"

click_rel "$calib" 268 $((VIEW_TOP + 43))
xdotool type --delay 20 "${ENDPOINT%:*}"
xdotool key Return
sleep 0.3
click_rel "$calib" 424 $((VIEW_TOP + 43))
connected=""
for _ in $(seq 20); do
  sleep 0.5
  shot_window "$calib" trimlo-connected
  if model_line trimlo-connected "Zorvex /Y2 /F4 (Sp. 5)" 2>/dev/null; then
    connected=1
    break
  fi
done
[ -n "$connected" ] || {
  model_line trimlo-connected "Zorvex /Y2 /F4 (Sp. 5)" || true
  fail "after Connect the Model line does not read \"Zorvex /Y2 /F4 (Sp. 5)\" (see trimlo-connected.png; $(cat "$TDIR/trimloe.out"))"
}

# The module button of slot 0 (the rightmost of the six).
click_rel "$calib" 426 $((VIEW_TOP + 294))
sleep 1
shot_window "$calib" trimlo-module
text_shown "$SHOTS/trimlo-module.png" 200 $((VIEW_TOP + 1)) 217 16 "$TITLE_FONT" 12 "KQ410-GLX-R21" light ||
  fail "the module button did not open the screen of KQ410-GLX-R21 (see trimlo-module.png)"
text_shown "$SHOTS/trimlo-module.png" 100 $((VIEW_TOP + 55)) 200 20 "$LABEL_FONT" 11 "MOD000001" ||
  fail "the module screen does not show serial number MOD000001 (see trimlo-module.png)"

kill "$TRIMLO_PID" "$UNITSIM_PID" 2>/dev/null || true
wait "$TRIMLO_PID" "$UNITSIM_PID" 2>/dev/null || true
echo "gui-check: TrimloE: the password opened it, Connect showed the unit's model, the module button opened the module's screen"
