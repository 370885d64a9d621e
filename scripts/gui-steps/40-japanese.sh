# VistaroJ and TrimloJ: the main window's menu bar shows its Japanese titles
# ("ファイル(F)", "表示(V)", "ヘルプ(H)" from the Japanese resources), not
# "?", replacement characters, mojibake or the English titles. The menu bar
# is drawn antialiased in the desktop's Japanese face, so it is not compared
# pixel for pixel: each title on the screen (the bar cut at its gaps) is
# compared by normalised cross-correlation with the title drawn by
# ImageMagick in the Japanese faces that fontconfig offers, and with the
# same drawing of each wrong form of it; the right text must look alike
# (0.5 or more) and clearly more alike than every wrong form (by 0.2).
# Each program runs with a profile of its own (no start-up password).

for program in VistaroJ TrimloJ; do
  [ -x "$BIN/$program" ] || fail "$BIN/$program is missing (run scripts/build)"
done
JDIR=$WORK/japanese
mkdir -p "$JDIR/config"
JA_FONTS=()
for family in 'sans-serif:lang=ja' 'Noto Sans CJK JP' 'IPAGothic'; do
  f=$(readlink -f "$(font_file "$family")")
  case " ${JA_FONTS[*]} " in *" $f "*) ;; *) [ -n "$f" ] && JA_FONTS+=("$f") ;; esac
done

# The top-level titles of a resource script's main menu, '&' removed.
menu_titles() {
  sed -n '/^IDR_MAINFRAME MENU/,/^END/p' "$1" | sed -n 's/^    POPUP "\(.*\)".*/\1/p' | tr -d '&'
}

# The wrong forms of a title: every non-ASCII character as "?", as U+FFFD,
# each of its code page 932 bytes as U+FFFD, those bytes read as code page
# 1252, and the English title.
wrong_forms() {
  perl -CSA -MEncode -e '
    my ($t, $english) = @ARGV;
    (my $q = $t) =~ s/[^\x00-\x7F]/?/g;
    (my $r = $t) =~ s/[^\x00-\x7F]/\x{FFFD}/g;
    my $bytes = encode("cp932", $t);
    (my $rb = $bytes) =~ s/[\x80-\xFF]/\x{FFFD}/g;
    my $moji = decode("cp1252", $bytes);
    print join("\n", $q, $r, $rb, $moji, $english), "\n";' "$1" "$2"
}

# ncc <item png> <background> <text> <font file>: likeness of the item and
# the text drawn in that font, both cut to their ink and set on one canvas.
ncc() {
  convert "$1" \( -background "$2" -fill '#1D1D1D' -font "$4" -density 96 -pointsize 9 \
    label:"$3" -colorspace gray -fuzz 10% -trim +repage -background "$2" \
    -gravity northwest -extent 160x24 \) -metric NCC -compare -format "%[distortion]" info: \
    2>/dev/null || echo 0
}

# check_menu_bar <program> <resource script>
check_menu_bar() {
  local program=$1 rc=$2 pid win bar items i=0 title english best font score worst wrong
  XDG_CONFIG_HOME=$JDIR/config "$BIN/$program" >"$JDIR/$program.out" 2>&1 &
  pid=$!
  PIDS+=("$pid")
  win=$(wait_window '^(Data Viewer|Calibrator)$') || fail "$program did not show its main window"
  sleep 1
  shot_window "$win" "japanese-$program"
  bar=$SHOTS/japanese-$program.png
  win_origin "$win"
  local background
  background=$(pixel_at "$bar" 2 2)
  # The titles: runs of columns with ink in the bar's top 17 rows, split at
  # gaps of 10 columns or more.
  items=$(ink_rows "$bar" 0 0 "$WW" 17 | awk '
    { for (i = 1; i <= length($0); i++) if (substr($0, i, 1) == "#") ink[i] = 1; w = length($0) }
    END { start = 0; gap = 0
          for (i = 1; i <= w + 10; i++) {
            if (ink[i]) { if (!start) start = i; last = i; gap = 0 }
            else if (start && ++gap >= 10) { print start - 1, last - start + 1; start = 0 }
          } }')
  local -a english_titles=()
  mapfile -t english_titles < <(menu_titles "${rc/\/ja\//\/en\/}")
  local -a titles=()
  mapfile -t titles < <(menu_titles "$rc")
  [ "$(wc -l <<<"$items")" -eq "${#titles[@]}" ] ||
    fail "$program: the menu bar shows $(wc -l <<<"$items") titles, the resources have ${#titles[@]} (see japanese-$program.png)"
  while read -r x w; do
    title=${titles[$i]}
    english=${english_titles[$i]:-}
    convert "$bar" -crop "${w}x17+${x}+0" +repage -colorspace gray -fuzz 10% -trim +repage \
      -background "$background" -gravity northwest -extent 160x24 "$JDIR/item.png"
    best=0 font=""
    for f in "${JA_FONTS[@]}"; do
      score=$(ncc "$JDIR/item.png" "$background" "$title" "$f")
      if awk -v a="$score" -v b="$best" 'BEGIN { exit !(a > b) }'; then best=$score font=$f; fi
    done
    awk -v a="$best" 'BEGIN { exit !(a >= 0.5) }' ||
      fail "$program: menu title $((i + 1)) does not look like \"$title\" (likeness $best; see japanese-$program.png)"
    worst=0
    while read -r wrong; do
      [ -n "$wrong" ] || continue
      score=$(ncc "$JDIR/item.png" "$background" "$wrong" "$font")
      awk -v a="$best" -v b="$score" 'BEGIN { exit !(a - b >= 0.2) }' ||
        fail "$program: menu title $((i + 1)) looks as much like \"$wrong\" ($score) as like \"$title\" ($best) (see japanese-$program.png)"
      awk -v a="$score" -v b="$worst" 'BEGIN { exit !(a > b) }' && worst=$score
    done < <(wrong_forms "$title" "$english")
    echo "gui-check: $program: menu title \"$title\" (likeness $best; of its wrong forms at most $worst)"
    i=$((i + 1))
  done <<<"$items"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

check_menu_bar VistaroJ resources/viewer/ja/viewer.rc
check_menu_bar TrimloJ resources/trimlo/ja/trimlo.rc
