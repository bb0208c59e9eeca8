#!/usr/bin/env bash
# End-to-end test of Caddywick on a real window: starts its own Xvfb on a
# free display and drives the window with xdotool as a person would. Picks
# an input through the file requester (after a View without one, which
# brings up the message requester), presses View, finds the viewer with
# the listing and closes it, sets the direction, picks an output, presses
# Convert, closes the main window, then checks the converted file and that
# the temporary file is gone. A View clicked while the viewer is open runs
# once the viewer has been closed. Screenshots and timings go to OUT_DIR.
#
# usage: run_e2e.sh BIN_DIR CLOSE_WINDOW SOURCE_DIR OUT_DIR
# Ends with 77 (skipped) when Xvfb, xdotool or ImageMagick's import is
# missing.
set -euo pipefail
bin_dir=$1
close_window=$2
source_dir=$3
out_dir=$4

for tool in Xvfb xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
for program in caddywick quenby tamsel multiview; do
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
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# Waits (up to 15 s) for a visible window whose name matches $1; prints its
# id. Polls every 20 ms, so the timings below are close to the truth.
wait_window() {
  local id=
  for _ in $(seq 750); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.02
  done
  fail "no window named $1"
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

# The program's drawer: Caddywick with the tools beside it, and the files the
# user picks. Its T: folder, home and temporary folder lie in the scratch
# folder too.
drawer=$scratch/drawer
mkdir -p "$drawer" "$scratch/runtime" "$scratch/home" "$out_dir"
chmod 700 "$scratch/runtime"
cp "$bin_dir/caddywick" "$drawer/"
for tool in quenby tamsel multiview varrick; do
  [[ -x "$bin_dir/$tool" ]] && ln -s "$bin_dir/$tool" "$drawer/$tool"
done
cp "$source_dir/examples/frog.p" "$drawer/frog.p"
touch "$drawer/frog.info"
export XDG_RUNTIME_DIR=$scratch/runtime HOME=$scratch/home TMPDIR=$scratch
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

# View at once, with no input chosen: the lister fails on the empty name and
# the message requester says so; its OK button closes it.
xdotool mousemove --window "$main" $right $row3 click 1
request=
for _ in $(seq 750); do
  request=$(xdotool search --onlyvisible --name '^Caddywick$' 2>/dev/null | grep -vx "$main" | head -1) || true
  [[ -n "$request" ]] && break
  sleep 0.02
done
[[ -n "$request" ]] || fail "no message requester after a View without input"
sleep 0.3
shot "$request" caddywick-request.png
eval "$(xdotool getwindowgeometry --shell "$request")"
xdotool mousemove --window "$request" $((WIDTH / 2)) $((HEIGHT - 29)) click 1
for _ in $(seq 150); do
  xdotool search --onlyvisible --name '^Caddywick$' 2>/dev/null | grep -qvx "$main" || break
  sleep 0.1
done
if xdotool search --onlyvisible --name '^Caddywick$' 2>/dev/null | grep -qvx "$main"; then
  fail "the message requester did not close"
fi
[[ ! -e "$temp_file" ]] || fail "a failed listing left a temporary file"

# Input: the requester opens in the drawer; the icon file is not listed.
xdotool mousemove --window "$main" $left $row1 click 1
chooser=$(wait_window '^Select file\.\.\.$')
sleep 0.5
shot "$chooser" caddywick-input-requester.png
xdotool mousemove --window "$chooser" 300 320
xdotool type --delay 30 frog.p
sleep 0.3
xdotool key Return
wait_gone '^Select file\.\.\.$'

# View: the lister writes the temporary file, the viewer shows it.
sleep 0.3
view_pressed=$(now)
xdotool mousemove --window "$main" $right $row3 click 1
viewer=$(wait_window '^T:caddywick\.temp$')
viewer_shown=$(now)
[[ -f "$temp_file" ]] || fail "no listing in $temp_file"
grep -q 'frog.p' "$temp_file" || fail "the listing does not name frog.p"
sleep 0.5
shot "$viewer" caddywick-viewer.png

# A click on View while the viewer is open waits in the window's queue and
# starts another View once the viewer has been closed.
xdotool windowmove "$viewer" 300 200
sleep 0.3
xdotool mousemove --window "$main" $right $row3 click 1
sleep 0.3
"$close_window" "$viewer"
second=
for _ in $(seq 150); do
  second=$(xdotool search --onlyvisible --name '^T:caddywick\.temp$' 2>/dev/null | grep -vx "$viewer" | head -1) || true
  [[ -n "$second" ]] && break
  sleep 0.1
done
[[ -n "$second" ]] || fail "the View clicked meanwhile did not open the viewer again"
sleep 0.3
"$close_window" "$second"
wait_gone '^T:caddywick\.temp$'

# Direction "81 -> P", output frog.out chosen in save mode, Convert.
sleep 0.3
xdotool mousemove --window "$main" $left $row4 click 1
xdotool mousemove --window "$main" $left $row2 click 1
saver=$(wait_window '^Select output file\.\.\.$')
sleep 0.5
xdotool mousemove --window "$saver" 300 320
xdotool type --delay 30 frog.out
sleep 0.3
xdotool key Return
wait_gone '^Select output file\.\.\.$'
sleep 0.3
shot "$main" caddywick-window.png
xdotool mousemove --window "$main" $right $row4 click 1
for _ in $(seq 100); do
  [[ -s "$drawer/frog.out" ]] && break
  sleep 0.1
done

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

{
  echo "window shown after start: $(elapsed "$started" "$shown") s"
  echo "viewer shown after View:  $(elapsed "$view_pressed" "$viewer_shown") s"
} | tee "$out_dir/caddywick-e2e-timings.txt"
echo "PASS"
