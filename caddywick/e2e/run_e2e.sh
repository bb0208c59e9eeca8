#!/usr/bin/env bash
# End-to-end test of Caddywick on a real window: starts its own Xvfb on a
# free display and drives the window with xdotool as a person would.
# Started without a terminal (as from the desktop's menu), the window has
# the class caddywick and its file requesters open in the home folder. A
# View without an input brings up the message requester. A program of the
# home folder, picked by its bare name, is listed and shown in the viewer,
# titled with its name; a View clicked while the viewer is open runs once
# the viewer has been closed. A program picked by typing its full path is
# listed next; then a View of a file the lister cannot read shows the
# failure requester and no viewer (not the earlier listing again). A ZX80
# program (.o) sets the machine, so its View lists it with varrick. A
# Convert with no output chosen opens the Output requester on the input's
# name with .81, and Return writes the snapshot there; the title says
# "created". Then the direction is set, an output picked by its full path
# and Convert pressed ("created" again); a View onto that snapshot asks
# first, and Cancel keeps it ("kept"); a Convert onto a file of before
# asks, and Replace converts over it ("replaced"). Then the main window is
# closed; the converted files are checked, and that the temporary file is
# gone. Screenshots and timings go to OUT_DIR; the timings file holds one
# "name milliseconds" line per figure.
#
# usage: run_e2e.sh BIN_DIR CLOSE_WINDOW SOURCE_DIR OUT_DIR
# Ends with 77 (skipped) when Xvfb, xdotool, ImageMagick's import or
# python3 is missing.
set -euo pipefail
bin_dir=$1
close_window=$2
source_dir=$3
out_dir=$4

for tool in Xvfb xdotool import python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
for program in caddywick quenby tamsel multiview varrick; do
  if [[ ! -x "$bin_dir/$program" ]]; then
    echo "FAIL: $bin_dir/$program is not built"
    exit 1
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/caddywick-e2e-XXXXXX")
xvfb_pid=
caddywick_pid=
finish() {
  if [[ -n "$caddywick_pid" ]] && kill -0 "$caddywick_pid" 2>/dev/null; then
    kill "$caddywick_pid" 2>/dev/null || true
  fi
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -f "$scratch/caddywick.log" ]]; then
    echo "--- caddywick's output:"
    cat "$scratch/caddywick.log"
  fi
  if [[ -f "$scratch/caddywick.err" ]]; then
    echo "--- caddywick's error stream:"
    cat "$scratch/caddywick.err"
  fi
  exit 1
}

now() { date +%s.%N; }
milliseconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) * 1000 }'; }

# Waits (up to 15 s) for a visible window whose name matches $1; prints its
# id. Polls every 10 ms, so the timings below are close to the truth.
wait_window() {
  local id=
  for _ in $(seq 1500); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.01
  done
  fail "no window named $1"
}

# Waits (up to 15 s) for a visible window named $1 other than the main
# window; prints its id.
wait_other() {
  local id=
  for _ in $(seq 750); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "$main" | head -1) || true
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.02
  done
  fail "no window named $1 besides the main window"
}

# Waits (up to 15 s) until the main window's title is $1.
wait_title() {
  local title=
  for _ in $(seq 150); do
    title=$(xdotool getwindowname "$main" 2>/dev/null) || true
    [[ "$title" == "$1" ]] && return 0
    sleep 0.1
  done
  fail "the window's title is '$title', not '$1'"
}

# Presses the left (Replace) or right (Cancel) button of the two-button
# requester $1 and waits until it has gone. The two buttons, at least 60
# pixels wide each, stand 8 pixels apart about the middle.
press_button() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local x=$((WIDTH / 2 + 30))
  [[ "$2" == left ]] && x=$((WIDTH / 2 - 30))
  xdotool mousemove --window "$1" "$x" $((HEIGHT - 29)) click 1
  for _ in $(seq 150); do
    xdotool search --onlyvisible --name '^Caddywick$' 2>/dev/null | grep -qvx "$main" || return 0
    sleep 0.1
  done
  fail "the question did not close"
}

# Presses OK in the message requester $1 and waits until it has gone.
press_ok() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --window "$1" $((WIDTH / 2)) $((HEIGHT - 29)) click 1
  for _ in $(seq 150); do
    xdotool search --onlyvisible --name '^Caddywick$' 2>/dev/null | grep -qvx "$main" || return 0
    sleep 0.1
  done
  fail "the message requester did not close"
}

# Picks a file in the requester titled $1: types $2 into its File field
# (which has the focus) and presses Return.
pick() {
  local requester
  requester=$(wait_window "$1")
  sleep 0.3
  [[ -n "${3:-}" ]] && shot "$requester" "$3"
  xdotool mousemove --window "$requester" 200 150
  xdotool type --delay 20 "$2"
  sleep 0.2
  xdotool key Return
  wait_gone "$1"
}

# Clicks the gadget at $1 $2 of the main window, a moment after the last
# action.
click() {
  sleep 0.3
  xdotool mousemove --window "$main" "$1" "$2" click 1
}

# Waits (up to 15 s) until no visible window matches $1.
wait_gone() {
  for _ in $(seq 150); do
    if ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  fail "window $1 did not close"
}

shot() { import -window "$1" "$out_dir/$2"; }

# The program's drawer: Caddywick with the tools beside it, and a program.
# The user's home holds another program and an icon; the scratch folder a
# socket named like a program, which exists but cannot be read. The T:
# folder, home and temporary folder lie in the scratch folder.
drawer=$scratch/drawer
home=$scratch/home
mkdir -p "$drawer" "$scratch/runtime" "$home" "$out_dir"
chmod 700 "$scratch/runtime"
cp "$bin_dir/caddywick" "$drawer/"
for tool in quenby tamsel multiview varrick; do
  [[ -x "$bin_dir/$tool" ]] && ln -s "$bin_dir/$tool" "$drawer/$tool"
done
cp "$source_dir/examples/frog.p" "$drawer/frog.p"
cp "$source_dir/examples/frog.o" "$drawer/frog.o"
printf 'a file of before\n' >"$drawer/old.81"
cp "$source_dir/examples/frog.p" "$home/toad.p"
touch "$home/toad.info"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$scratch/broken.p"
export XDG_RUNTIME_DIR=$scratch/runtime HOME=$home TMPDIR=$scratch
temp_file=$XDG_RUNTIME_DIR/zxtools-t/caddywick.temp

# A display of our own.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$scratch/display" ]] && break
  sleep 0.1
done
[[ -s "$scratch/display" ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$scratch/display")

# The gadgets' centres inside the window: the screen font is 14 pixels high,
# so rows are 18 pixels high and start 4 pixels down; the columns start at
# 10 and 90 less the 4-pixel side border and are 80 wide.
left=46
right=126
row1=13
row2=31
row3=49
row4=67

# Started without a terminal: a Workbench start, in the program's drawer.
started=$(now)
(cd / && exec "$drawer/caddywick" </dev/null >"$scratch/caddywick.log" 2>"$scratch/caddywick.err") &
caddywick_pid=$!
main=$(wait_window '^Caddywick$')
shown=$(now)
sleep 0.3
shot "$main" caddywick-start.png
# The window class is the one the desktop entry names, so docks match the
# window to its launcher.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$source_dir/packaging/desktop/caddywick.desktop")
[[ "$wm_class" == caddywick ]] || fail "the desktop entry names the window class '$wm_class'"
xdotool search --classname "^$wm_class\$" 2>/dev/null | grep -qx "$main" ||
  fail "the main window's class is not $wm_class"

# View at once, with no input chosen: the lister fails on the empty name and
# the message requester says so; its OK button closes it.
click $right $row3
request=$(wait_other '^Caddywick$')
sleep 0.3
shot "$request" caddywick-request.png
press_ok "$request"
[[ ! -e "$temp_file" ]] || fail "a failed listing left a temporary file"

# Input: the requester opens in the home folder (the icon is not listed), so
# the bare name picks the program there.
click $left $row1
pick '^Select file\.\.\.$' toad.p caddywick-input-requester.png

# View: the lister writes the temporary file, the viewer shows it, titled
# with the program's name.
sleep 0.3
view_pressed=$(now)
xdotool mousemove --window "$main" $right $row3 click 1
viewer=$(wait_window '^toad\.p$')
viewer_shown=$(now)
wait_title 'Caddywick: listed toad.p'
[[ -f "$temp_file" ]] || fail "no listing in $temp_file"
grep -q "FILE: $home/toad.p" "$temp_file" || fail "the listing is not of $home/toad.p"

# A click on View while the viewer is open waits in the window's queue and
# starts another View once the viewer has been closed: the lister rewrites
# the listing, and a viewer shows it again. (The second viewer's window may
# get the first one's id, so it is known by the listing written anew.)
xdotool windowmove "$viewer" 300 200
click $right $row3
sleep 0.3
listed=$(stat -c %y "$temp_file")
"$close_window" "$viewer"
for _ in $(seq 150); do
  [[ "$(stat -c %y "$temp_file" 2>/dev/null)" != "$listed" ]] && break
  sleep 0.1
done
[[ "$(stat -c %y "$temp_file" 2>/dev/null)" != "$listed" ]] ||
  fail "the View clicked meanwhile did not list the program again"
second=$(wait_window '^toad\.p$')
sleep 0.3
"$close_window" "$second"
wait_gone '^toad\.p$'

# A full path typed into the requester picks a program in another folder.
click $left $row1
pick '^Select file\.\.\.$' "$drawer/frog.p"
click $right $row3
viewer=$(wait_window '^frog\.p$')
grep -q "FILE: $drawer/frog.p" "$temp_file" || fail "the listing is not of $drawer/frog.p"
sleep 0.5
shot "$viewer" caddywick-viewer.png
"$close_window" "$viewer"
wait_gone '^frog\.p$'

# A file the lister cannot read: the failure requester, and no viewer with
# the earlier listing.
click $left $row1
pick '^Select file\.\.\.$' "$scratch/broken.p"
click $right $row3
request=$(wait_other '^Caddywick$')
if xdotool search --onlyvisible --classname '^multiview$' >/dev/null 2>&1; then
  fail "the viewer showed the earlier listing"
fi
press_ok "$request"
if xdotool search --onlyvisible --classname '^multiview$' >/dev/null 2>&1; then
  fail "the viewer was started after the failure"
fi
grep -q "FILE: $drawer/frog.p" "$temp_file" || fail "the earlier listing was changed"

# A ZX80 program: its name sets the machine, so View lists it with varrick.
click $left $row1
pick '^Select file\.\.\.$' "$drawer/frog.o"
click $right $row3
viewer=$(wait_window '^frog\.o$')
grep -q "^Varrick " "$temp_file" || fail "frog.o was not listed by varrick"
grep -q "FILE: $drawer/frog.o" "$temp_file" || fail "the listing is not of $drawer/frog.o"
"$close_window" "$viewer"
wait_gone '^frog\.o$'

# The ZX81 program again; Convert with no output chosen opens the Output
# requester on frog.81 in the program's drawer, and Return takes it.
click $left $row1
pick '^Select file\.\.\.$' "$drawer/frog.p"
click $right $row4
requester=$(wait_window '^Select output file\.\.\.$')
sleep 0.3
shot "$requester" caddywick-convert-requester.png
xdotool key Return
wait_gone '^Select output file\.\.\.$'
wait_title 'Caddywick: created frog.81'
# The example is the memory image up to E_LINE, so the .81 is every byte.
cmp -s "$drawer/frog.p" "$drawer/frog.81" || fail "Convert did not write frog.81"

# Direction "81 -> P", output frog.out picked by its full path in the save
# requester (which opens in the home folder too), Convert.
click $left $row4
click $left $row2
pick '^Select output file\.\.\.$' "$drawer/frog.out"
sleep 0.3
shot "$main" caddywick-window.png
click $right $row4
wait_title 'Caddywick: created frog.out'

# View would put a listing over the snapshot just made: the window asks,
# and Cancel keeps the snapshot; no viewer starts.
click $right $row3
request=$(wait_other '^Caddywick$')
sleep 0.3
shot "$request" caddywick-replace.png
press_button "$request" right
wait_title 'Caddywick: kept frog.out'
if xdotool search --onlyvisible --classname '^multiview$' >/dev/null 2>&1; then
  fail "the viewer was started after Cancel"
fi
cmp -s <(cat "$drawer/frog.p"; printf '\x0b') "$drawer/frog.out" || fail "Cancel did not keep frog.out"

# A file that was there before: Convert asks, and Replace converts over it.
click $left $row2
pick '^Select output file\.\.\.$' "$drawer/old.81"
click $right $row4
request=$(wait_other '^Caddywick$')
press_button "$request" left
wait_title 'Caddywick: replaced old.81'
cmp -s <(cat "$drawer/frog.p"; printf '\x0b') "$drawer/old.81" || fail "old.81 was not converted over"

# The close box ends the program.
sleep 0.3
"$close_window" "$main"
for _ in $(seq 100); do
  kill -0 "$caddywick_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$caddywick_pid" 2>/dev/null; then
  fail "caddywick did not end after its window was closed"
fi
code=0
wait "$caddywick_pid" || code=$?
caddywick_pid=
[[ $code -eq 0 ]] || fail "caddywick ended with $code"

# .81 -> .P appends the default trailer byte 0x0B to the image.
[[ -f "$drawer/frog.out" ]] || fail "no converted file"
cmp -s <(cat "$drawer/frog.p"; printf '\x0b') "$drawer/frog.out" || fail "the converted file is wrong"
[[ ! -e "$temp_file" ]] || fail "the temporary file is left behind"
# Nothing goes to the console (sanitizer reports may go to the error stream).
[[ ! -s "$scratch/caddywick.log" ]] || fail "caddywick wrote to the console"

# The figures, one "name milliseconds" line each.
{
  echo "caddywick_window_shown $(milliseconds "$started" "$shown")"
  echo "caddywick_viewer_shown $(milliseconds "$view_pressed" "$viewer_shown")"
} | tee "$out_dir/caddywick-e2e-timings.txt"
echo "PASS"
