# shellcheck shell=bash
# ---- names: File > Open of paths with non-ASCII characters -------------------
# VistaroE opens a data file in a folder with Latin-1 letters, VistaroJ one
# in a folder with a Japanese name whose characters end in the bytes '\' and
# '|' of code page 932 ("ソ" 83 5C, "表" 95 5C, "ポ" 83 7C). Each viewer starts
# in that folder, so its file dialog shows it; Ctrl+O, the file's name typed,
# Enter. The dialog takes the name (no "File not found." box), the file
# opens (the screenshots show its graph window) and, after File > Exit, it
# heads the viewer's recent-file list. Sourced by scripts/gui-check.
names_open() {
  local program=$1 folder=$2 name=$3 label=$4 codepage=$5 out="$WORK/$1-names.out"
  local frame open pid
  (cd "$folder" && exec "$BIN/$program") >"$out" 2>&1 &
  pid=$!
  PIDS+=("$pid")
  frame=$(wait_window '^Data Viewer') || fail "$program did not show its main window"
  sleep 0.5
  shot "names-$label-start"
  xdotool mousemove --window "$frame" 300 300 key ctrl+o
  open=$(wait_window '^(Open|ファイルを開く)$') || fail "$program: Ctrl+O did not open the file dialog"
  sleep 0.5
  shot "names-$label-dialog"
  xdotool type --delay 20 "$name"
  xdotool key Return
  sleep 1
  shot "names-$label-opened"
  wait_gone "$open" || fail "$program: the dialog refused $folder/$name"
  if xdotool search --onlyvisible --name '^(Open|ファイルを開く)$' >/dev/null 2>&1; then
    fail "$program: a box came up for $folder/$name"
  fi
  sleep 1
  shot "names-$label-shown"
  # File > Exit: the menu by a click, the item by its mnemonic. The file
  # then stands first in the recent-file list the viewer keeps.
  xdotool mousemove --window "$frame" 20 10 click 1
  sleep 0.5
  xdotool key x
  wait_exit "$pid" "$program"
  # The profile keeps the path in the program's code page.
  grep -rqF "$(printf '%s' "$folder/$name" | iconv -f UTF-8 -t "$codepage")" "$XDG_CONFIG_HOME" ||
    fail "$program did not open $folder/$name: $(cat "$out")"
}

if [ -x "$BIN/VistaroE" ] && [ -x "$BIN/VistaroJ" ] && [ -x "$BIN/kqgen" ]; then
  latin="$WORK/data/Données été"
  japanese="$WORK/data/ソフト表ポート"
  mkdir -p "$latin" "$japanese"
  "$BIN/kqgen" --sample ring le "$WORK/data/names.kqd" >/dev/null
  cp "$WORK/data/names.kqd" "$latin/plain.kqd"
  cp "$WORK/data/names.kqd" "$japanese/plain.kqd"
  names_open VistaroE "$latin" plain.kqd latin CP1252
  names_open VistaroJ "$japanese" plain.kqd japanese CP932
  echo "gui-check: names: File > Open opened files in non-ASCII folders in VistaroE and VistaroJ"
fi
