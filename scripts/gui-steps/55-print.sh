# shellcheck shell=bash
# Printing as a person sees it: VistaroE prints the Alarm/Mark List of a
# large generated file to a PDF by File > Print (Ctrl+P) and the Print
# dialog's OK; while the job runs, the "Printing" box stands on the screen
# with the document's name, the page being printed and Cancel; it closes
# with the job and the PDF is there afterwards. Needs VistaroE and kqgen.

print_steps() {
  local data=$WORK/data/print pdf=$WORK/print-list.pdf pid unit frame dialog box seen=""
  mkdir -p "$data"
  "$BIN/kqgen" --demo "$data" 4000000 >"$WORK/kqgen-print.out" 2>&1 ||
    fail "kqgen could not write the large file"
  KQ_PRINT_TO_PDF=$pdf "$BIN/VistaroE" "$data/demo.kqd" >"$WORK/vistaro-print.out" 2>&1 &
  pid=$!
  PIDS+=("$pid")
  unit=$(wait_window '^Select Unit No\.$') || fail "VistaroE did not ask for the unit"
  sleep 0.5
  click_at "$unit" 150 690
  frame=$(wait_window '^Data Viewer') || fail "VistaroE did not show its main window"
  sleep 1.5
  # Window > Alarm/Mark, then File > Print by its accelerator.
  xdotool windowactivate --sync "$frame" key alt+w
  sleep 0.4
  xdotool key m
  sleep 1.5
  xdotool key ctrl+p
  dialog=$(wait_window '^Print$') || fail "Ctrl+P did not open the Print dialog"
  sleep 0.5
  shot print-dialog
  xdotool key Return
  wait_gone "$dialog" || fail "OK did not close the Print dialog"
  # The box while the job prints: the screen is taken as soon as it shows.
  for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name '^Printing$' 2>/dev/null | tail -n 1 || true)
    if [ -n "$box" ]; then
      sleep 0.2
      import -window root "$SHOTS/print-box.png" 2>/dev/null || true
      seen=$box
      break
    fi
    [ -s "$pdf" ] && break
    sleep 0.05
  done
  [ -n "$seen" ] || fail "no Printing box was shown while the list printed"
  wait_gone "$seen" || fail "the Printing box stayed after the job"
  for _ in $(seq 100); do
    [ -s "$pdf" ] && break
    sleep 0.1
  done
  head -c 5 "$pdf" 2>/dev/null | grep -q '^%PDF-' || fail "the printed PDF is not there"
  shot print-done
  kill -0 "$pid" 2>/dev/null || fail "VistaroE ended with the print job"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "gui-check: print: VistaroE showed the Printing box during the job and wrote the PDF"
}

if [ -x "$BIN/VistaroE" ] && [ -x "$BIN/kqgen" ]; then
  print_steps
else
  echo "gui-check: print steps skipped: VistaroE or kqgen is not built"
fi
