# Helpers for the steps that follow, which read back what a person would see:
# screenshots of one window, pixel colours, and numbers read from the screen
# with digit shapes the program itself drew earlier in the same run.
# Sourced by scripts/gui-check before the other fragments; it runs nothing.
#
#   win_origin <id>                 sets WX, WY (the window's top-left on the
#                                   screen) and WW, WH (its size)
#   shot_window <id> <name>         the window alone, as $SHOTS/<name>.png
#   shot_until_changed <id> <name> <old png> <x> <y> <w> <h>
#                                   screenshots of the window as <name> until
#                                   the area differs from the same area of
#                                   <old png> (at most 5 s; fails when it
#                                   never does)
#   pixel_at <png> <x> <y>          the colour there, as #RRGGBB
#   count_colour <png> <#RRGGBB> <x> <y> <w> <h>
#                                   how many pixels of the area have it
#   same_area <png> <x> <y> <png2> <x2> <y2> <w> <h>
#                                   true when both areas are pixel for pixel
#                                   the same
#   ink_rows <png> <x> <y> <w> <h>  the area as text, one line per pixel row:
#                                   '#' for a dark pixel (text), '.' else
#   digits_learn <dir>              from <dir>/0.txt .. 9.txt (ink_rows of one
#                                   field showing each digit alone) and
#                                   <dir>/10.txt (the same field showing 10),
#                                   finds the digits' advance and cell; fails
#                                   when two digits look alike
#   digits_read <dir> <file>        the number that <file> (ink_rows of the
#                                   same kind of field) shows; fails when a
#                                   cell holds no known digit or is empty
#   text_shown <png> <x> <y> <w> <h> <font> <pixels> <text> [light]
#                                   true when the area shows exactly that
#                                   text: its dark pixels ('light': its light
#                                   pixels, for light text on a dark band),
#                                   cut to their bounding box, are alike
#                                   (ink_alike) those of the text drawn by
#                                   ImageMagick in that font file and pixel
#                                   size, smoothed as the programs draw their
#                                   texts; prints both shapes when they differ
#   font_file <family>              the file fontconfig takes for a family
#   open_menu <id> <pid> <x> <y>    a click on a menu bar title of the window
#                                   at (x, y), then waits until the program
#                                   <pid> shows one more window (the menu);
#                                   clicks again when it does not (3 tries)
#   write_calibration_unit <file>   the simulated unit the calibrator steps
#                                   talk to (tools/unitsim's description):
#                                   serial KQS000042, modules MOD000001-4
#   click_rel <id> <x> <y> [mods]   a click at a point of the window (its own
#                                   coordinates), holding the keys in mods
#                                   (e.g. ctrl) while it clicks

win_origin() {
  local info
  info=$(xwininfo -id "$1") || return 1
  WX=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  WY=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  WW=$(sed -n 's/^ *Width: *//p' <<<"$info")
  WH=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

shot_window() {
  import -window "$1" "$SHOTS/$2.png" 2>/dev/null || fail "no screenshot of window $1 ($2)"
}

shot_until_changed() {
  local id=$1 name=$2 old=$3 x=$4 y=$5 w=$6 h=$7
  for _ in $(seq 25); do
    sleep 0.2
    shot_window "$id" "$name"
    same_area "$old" "$x" "$y" "$SHOTS/$name.png" "$x" "$y" "$w" "$h" || return 0
  done
  return 1
}

pixel_at() {
  convert "$1" -format "%[hex:p{$2,$3}]" info:- 2>/dev/null | sed 's/^/#/; s/^\(#[0-9A-Fa-f]\{6\}\).*/\1/'
}

count_colour() {
  convert "$1" -crop "${5}x${6}+${3}+${4}" +repage -depth 8 txt:- 2>/dev/null | grep -ci " $2 " || true
}

same_area() {
  local a b
  a=$(convert "$1" -crop "$7x$8+$2+$3" +repage -depth 8 rgb:- | md5sum)
  b=$(convert "$4" -crop "$7x$8+$5+$6" +repage -depth 8 rgb:- | md5sum)
  [ "$a" = "$b" ]
}

ink_rows() {
  convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace gray ${6:+-negate} -depth 8 gray:- |
    od -An -v -tu1 -w"$4" |
    awk '{ s = ""; for (i = 1; i <= NF; i++) s = s ($i < 128 ? "#" : "."); print s }'
}

# Cuts ink rows (stdin) to the bounding box of their ink.
ink_trim() {
  awk '{ rows[NR] = $0
         i = index($0, "#")
         if (i) { if (!top) top = NR; bottom = NR
                  if (!left || i < left) left = i
                  for (j = length($0); j > 0; j--) if (substr($0, j, 1) == "#") break
                  if (j > right) right = j } }
       END { for (r = top; top && r <= bottom; r++) print substr(rows[r], left, right - left + 1) }'
}

font_file() {
  fc-match -f '%{file}' "$1"
}

text_shown() {
  local png=$1 x=$2 y=$3 w=$4 h=$5 font=$6 size=$7 text=$8 light=${9:-}
  local seen wanted reference
  reference=$(mktemp --suffix=.png)
  convert -background white -fill black -font "$font" -density 72 -pointsize "$size" \
    label:"$text" "$reference" || { rm -f "$reference"; return 1; }
  seen=$(ink_rows "$png" "$x" "$y" "$w" "$h" ${light:+negate} | ink_trim)
  wanted=$(ink_rows "$reference" 0 0 $(identify -format "%w %h" "$reference") | ink_trim)
  rm -f "$reference"
  [ -n "$wanted" ] && ink_alike "$seen" "$wanted" && return 0
  echo "expected \"$text\":" >&2
  echo "$wanted" >&2
  echo "on the screen:" >&2
  echo "$seen" >&2
  return 1
}

# ink_alike <seen> <wanted>: true when two ink pictures (ink_trim output) are
# the same text. Both renderers smooth their edges, so a pixel near the 50 %
# threshold may fall either way, and the two hint stems a little differently:
# the boxes may differ by a pixel, and at the best shift of up to a pixel each
# way at most a quarter of the wanted ink (3 pixels for a tiny text) may
# differ. Another text, or one with a character more or less, has another
# box or differs far more.
ink_alike() {
  awk -v seen="$1" -v wanted="$2" '
    function load(text, grid, dims,   n, lines, r, c) {
      n = split(text, lines, "\n")
      dims["h"] = n; dims["w"] = 0; dims["ink"] = 0
      for (r = 1; r <= n; r++) {
        if (length(lines[r]) > dims["w"]) dims["w"] = length(lines[r])
        for (c = 1; c <= length(lines[r]); c++)
          if (substr(lines[r], c, 1) == "#") { grid[r, c] = 1; dims["ink"]++ }
      }
    }
    function abs(v) { return v < 0 ? -v : v }
    BEGIN {
      load(seen, s, sd); load(wanted, t, td)
      if (abs(sd["h"] - td["h"]) > 1 || abs(sd["w"] - td["w"]) > 1) exit 1
      best = -1
      for (dy = -1; dy <= 1; dy++) for (dx = -1; dx <= 1; dx++) {
        diff = 0
        for (r = 0; r <= td["h"] + 1; r++) for (c = 0; c <= td["w"] + 1; c++)
          if (((r, c) in t) != ((r + dy, c + dx) in s)) diff++
        if (best < 0 || diff < best) best = diff
      }
      allowed = td["ink"] / 4; if (allowed < 3) allowed = 3
      exit !(best <= allowed)
    }'
}

# The digit cells: with right-aligned text and digits of one advance, the
# last digit sits in the same cell whatever the number, and each digit
# before it one advance further left. The learnt cell is the columns
# [right - advance, right) of the field.
digits_learn() {
  local dir=$1
  awk -v dir="$dir" '
    function inkleft(file,   line, i, l) {
      l = -1
      while ((getline line < file) > 0)
        for (i = 1; i <= length(line); i++)
          if (substr(line, i, 1) == "#" && (l < 0 || i < l)) l = i
      close(file)
      return l
    }
    function inkright(file,   line, i, r) {
      r = -1
      while ((getline line < file) > 0)
        for (i = length(line); i >= 1; i--)
          if (substr(line, i, 1) == "#") { if (i > r) r = i; break }
      close(file)
      return r
    }
    function cell(file, from, to,   line, s) {
      s = ""
      while ((getline line < file) > 0) s = s substr(line, from, to - from) "/"
      close(file)
      return s
    }
    BEGIN {
      right = 0; minleft = 100000
      for (d = 0; d <= 9; d++) {
        l = inkleft(dir "/" d ".txt"); r = inkright(dir "/" d ".txt")
        if (l < 0) { print "digit " d " shows no ink" > "/dev/stderr"; exit 1 }
        if (r + 1 > right) right = r + 1
        if (l < minleft) minleft = l
      }
      advance = inkleft(dir "/1.txt") - inkleft(dir "/10.txt")
      if (advance <= 0 || right - advance > minleft) {
        print "digits overlap their cells (advance " advance ")" > "/dev/stderr"; exit 1
      }
      for (d = 0; d <= 9; d++) {
        shape[d] = cell(dir "/" d ".txt", right - advance, right)
        for (e = 0; e < d; e++)
          if (shape[e] == shape[d]) { print "digits " e " and " d " look alike" > "/dev/stderr"; exit 1 }
        print d, shape[d] > (dir "/shapes")
      }
      print advance, right > (dir "/cell")
    }'
}

digits_read() {
  local dir=$1 file=$2
  awk -v dir="$dir" -v file="$file" '
    BEGIN {
      getline cellline < (dir "/cell"); split(cellline, c, " "); advance = c[1]; right = c[2]
      while ((getline line < (dir "/shapes")) > 0) { split(line, p, " "); digit[p[2]] = p[1] }
      n = 0
      while ((getline line < file) > 0) rows[n++] = line
      number = ""
      for (j = 0; right - (j + 1) * advance >= 1; j++) {
        from = right - (j + 1) * advance
        s = ""; ink = 0
        for (k = 0; k < n; k++) {
          part = substr(rows[k], from, advance)
          if (index(part, "#")) ink = 1
          s = s part "/"
        }
        if (!ink) break
        if (!(s in digit)) { print "cell " j " from the right holds no known digit" > "/dev/stderr"; exit 1 }
        number = digit[s] number
      }
      if (number == "") { print "the field is empty" > "/dev/stderr"; exit 1 }
      print number + 0
    }'
}

click_rel() {
  local id=$1 x=$2 y=$3 mods=${4:-}
  win_origin "$id" || return 1
  xdotool mousemove "$((WX + x))" "$((WY + y))"
  if [ -n "$mods" ]; then
    xdotool keydown "$mods" click 1 keyup "$mods"
  else
    xdotool click 1
  fi
}

open_menu() {
  local id=$1 pid=$2 x=$3 y=$4 before
  before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)
  for _ in 1 2 3; do
    click_rel "$id" "$x" "$y"
    for _ in $(seq 15); do
      sleep 0.1
      [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -gt "$before" ] && return 0
    done
  done
  return 1
}

write_calibration_unit() {
  cat >"$1" <<'UNIT'
unit
model 0x00100005
options 0x10002
firmware 0x03120000
serial KQS000042
mac 00:80:4c:10:00:01
frequency 60
protocol 0x01020000
module 0 code=0xF0000010 serial=MOD000001 times=1700000000,-1,1700000300,1700000600
module 1 code=0xF0001C10 serial=MOD000002 times=1600000000
module 2 code=0x0080C010 serial=MOD000003 counters=100/9000
module 3 code=0x01004010 serial=MOD000004
UNIT
}
