# VistaroE with real input: a generated measurement opened from the command
# line (unit 0 chosen in Select Unit No. by a click), the Control window
# opened from the Window menu, the display group switched by a click on its
# tab, and the cursors set by clicks on the plot. What is checked, as a
# person would see it:
# - the tab click: the Control window's caption names the new group and the
#   plot shows other waveforms than before;
# - the clicks on the plot: a cyan cursor line at the clicked x, and the
#   Control window's "Data No." fields, read from the screen, show the sample
#   under the click (one sample per pixel at zoom x 1, sample 0 on the plot's
#   first grid line). The digits are read by their shapes as this Control
#   window drew them itself a moment before: cursor B stepped by its up arrow
#   from 0 to 10.
# A template (default.kqt beside the file, used because the profile says so)
# gives the file two display groups: "Temperatures" and "Pressures".

for program in VistaroE kqgen; do
  [ -x "$BIN/$program" ] || fail "$BIN/$program is missing (run scripts/build)"
done
VDATA=$WORK/viewer
mkdir -p "$VDATA" "$XDG_CONFIG_HOME/Zorvex Viewer Software"
"$BIN/kqgen" --demo "$VDATA" >/dev/null || fail "kqgen could not write the measurement"
perl - "$VDATA/default.kqt" <<'PERL' || fail "the template could not be written"
# The template file: a 208-byte header and one 197,744-byte body holding the
# display state and the 50 display groups (3,944 bytes each).
use strict;
my $out = shift;
my $header = pack("a32 x128 a28 l l x12", "KQ Template File", "KQ Template File Header",
                  0x1000000, 0x1000000);
# Cursors not set, label mode 0, display format 0x100FF, layout 0, group 0.
my $body = pack("l8", 0, -1, 0, -1, 0, 0x100FF, 0, 0);
my @groups = (["Temperatures", 0, 2, 4, 6], ["Pressures", 1, 3, 5, 7]);
for my $g (0 .. 49) {
    my ($name, @channels) = $g < @groups ? @{$groups[$g]} : ("", ());
    my $record = pack("a32 l l", $name, 0, scalar @channels);
    for my $s (0 .. 31) {
        if ($s < @channels) {
            my $colour = 0x02000000 | (0xFF << (8 * ($s % 3)));
            $record .= pack("l6 d2 l4 d2 l2", 1, $channels[$s], 1, 0, 0, 0, -100, 100, 0, 100,
                            0, 0, 100, -100, $colour, 0);
        } else {
            $record .= pack("l6 d2 l4 d2 l2", 0, -1, 0, 0, 0, 0, -22, 22, 0, 100, 0, 0, 22, -22,
                            0x02C0C0C0, 0);
        }
    }
    for my $p (0 .. 3) {
        my @words = (0) x 84;
        @words[0, 1] = (-1, -1);
        $words[36 + $_] = 32 for 0 .. 31;
        @words[68 .. 76] = (0, 1, 1, 0, 1, 0x02808080, 0x025C5C5C, 1, 0);
        $words[77] = 1;
        $record .= pack("l84", @words);
    }
    $body .= $record;
}
$body .= "\0" x (197744 - length $body);
open(my $f, ">", $out) or die "$out: $!";
binmode $f;
print $f $header, $body;
close $f or die "$out: $!";
PERL
cat >"$XDG_CONFIG_HOME/Zorvex Viewer Software/VistaroE.ini" <<'INI'
[Zorvex Viewer Software R3.03.01 Data Viewer R3.03.01 TemplateFile]
TemplateFileUse=1
INI

"$BIN/VistaroE" "$VDATA/demo.kqd" >"$WORK/vistaroe.out" 2>&1 &
VIEWER_PID=$!
PIDS+=("$VIEWER_PID")
units=$(wait_window '^Select Unit No\.$') || fail "VistaroE did not ask for the unit of the two-unit file"
sleep 0.3
shot viewer-select-unit
# "Unit 0" is the first cell of the unit sheet, below the prompt.
click_rel "$units" 60 47
wait_gone "$units" || fail "a click on Unit 0 did not close Select Unit No."
viewer=$(wait_window '^Data Viewer$') || fail "VistaroE did not show its main window"
sleep 1

# Window > Control; the Control window goes beside the Graph window.
open_menu "$viewer" "$VIEWER_PID" 150 8 || fail "a click on Window did not open the menu"
xdotool key o
control=$(wait_window '^Control\[demo\.kqd:Temperatures\]$') ||
  fail "Window > Control did not show the Control window of group Temperatures"
xdotool windowmove "$control" 820 600
sleep 0.5
shot_window "$viewer" viewer-temperatures
shot_window "$control" viewer-control-blank

# The display group: a click on the second tab, "Pressures".
click_rel "$viewer" 104 89
wait_window '^Control\[demo\.kqd:Pressures\]$' >/dev/null ||
  fail "a click on the Pressures tab did not switch the display group: Control shows \"$(xdotool getwindowname "$control")\""
# The plot: from the value axis to the right end of the pane.
shot_until_changed "$viewer" viewer-pressures "$SHOTS/viewer-temperatures.png" 145 160 400 200 ||
  fail "the plot did not change with the display group (see viewer-pressures.png)"
sleep 0.3
shot_window "$viewer" viewer-pressures

# Sample 0 of the plot: its first grid line (grey 0x808080) right of the
# value axis, the leftmost found on three rows between the horizontal grid
# lines (a waveform may hide it on one of them).
PLOT_Y=250
x0=""
for y in 200 250 300; do
  x=$(convert "$SHOTS/viewer-pressures.png" -crop "300x1+100+$y" +repage -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),0: .* #808080 .*/\1/p' | head -n 1)
  [ -n "$x" ] && { [ -z "$x0" ] || [ $((100 + x)) -lt "$x0" ]; } && x0=$((100 + x))
done
[ -n "$x0" ] || fail "no grid line on the plot (see viewer-pressures.png)"

# Field areas in the Control window: the text of "Data No." at cursor A and
# at cursor B (left of their arrows), and B's up arrow.
A_FIELD=(143 31 82 22)
B_FIELD=(239 31 82 22)
B_UP=(325 36)
DIGITS=$WORK/viewer-digits
mkdir -p "$DIGITS"
control_field() { # <shot name> <field array name> <output>
  local -n area=$2
  ink_rows "$SHOTS/$1.png" "${area[@]}" >"$3"
}

# A click on sample 0, then B stepped up to 10: the digit shapes.
click_rel "$viewer" "$x0" "$PLOT_Y"
shot_until_changed "$control" viewer-control-0 "$SHOTS/viewer-control-blank.png" "${B_FIELD[@]}" ||
  fail "a click on the plot left Data No. blank (see viewer-control-0.png)"
sleep 0.3
shot_window "$control" viewer-control-0
control_field viewer-control-0 B_FIELD "$DIGITS/0.txt"
previous=viewer-control-0
for n in $(seq 1 10); do
  click_rel "$control" "${B_UP[@]}"
  shot_until_changed "$control" "viewer-control-b$n" "$SHOTS/$previous.png" "${B_FIELD[@]}" ||
    fail "B's up arrow did not change Data No. (see viewer-control-b$n.png)"
  previous=viewer-control-b$n
  control_field "viewer-control-b$n" B_FIELD "$DIGITS/$n.txt"
done
digits_learn "$DIGITS" || fail "the digits of Data No. could not be told apart (see viewer-control-b*.png)"

# check_cursor <shot> <x>: a cyan cursor line crosses the plot at x.
check_cursor() {
  local cyan
  cyan=$(count_colour "$SHOTS/$1.png" "#00FFFF" "$2" 160 1 200)
  [ "$cyan" -ge 100 ] || fail "no cursor line at x $2 of the plot (see $1.png)"
}
# check_data_no <shot> <field> <expected>
check_data_no() {
  local number
  control_field "$1" "$2" "$WORK/viewer-field.txt"
  number=$(digits_read "$DIGITS" "$WORK/viewer-field.txt") ||
    fail "Data No. ($2) could not be read (see $1.png)"
  [ "$number" = "$3" ] || fail "Data No. ($2) shows $number, not $3 (see $1.png)"
}

# A click 200 pixels right of sample 0 sets both cursors to sample 200.
click_rel "$viewer" $((x0 + 200)) "$PLOT_Y"
shot_until_changed "$control" viewer-control-200 "$SHOTS/$previous.png" "${A_FIELD[@]}" ||
  fail "a click on the plot did not change Data No. of cursor A (see viewer-control-200.png)"
sleep 0.3
shot_window "$viewer" viewer-cursor-200
shot_window "$control" viewer-control-200
check_cursor viewer-cursor-200 $((x0 + 200))
check_data_no viewer-control-200 A_FIELD 200
check_data_no viewer-control-200 B_FIELD 200

# Ctrl and a click 350 pixels right of sample 0 move cursor A alone.
click_rel "$viewer" $((x0 + 350)) "$PLOT_Y" ctrl
shot_until_changed "$control" viewer-control-350 "$SHOTS/viewer-control-200.png" "${A_FIELD[@]}" ||
  fail "Ctrl and a click on the plot did not change Data No. of cursor A (see viewer-control-350.png)"
sleep 0.3
shot_window "$viewer" viewer-cursor-350
shot_window "$control" viewer-control-350
check_cursor viewer-cursor-350 $((x0 + 350))
check_cursor viewer-cursor-350 $((x0 + 200))
check_data_no viewer-control-350 A_FIELD 350
check_data_no viewer-control-350 B_FIELD 200

kill "$VIEWER_PID" 2>/dev/null || true
wait "$VIEWER_PID" 2>/dev/null || true
echo "gui-check: VistaroE: the Pressures tab switched the group; clicks on the plot set cursor A to 200 and 350, read from the Control window"
