#!/usr/bin/env bash
# Without a display the window system cannot be opened: Caddywick ends at
# once with return code 10 and writes nothing. Checked with no DISPLAY at
# all and with one that names no server.
# usage: run_no_display.sh CADDYWICK
set -uo pipefail
caddywick=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/caddywick-nodisplay-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
for display in "" ":64999"; do
  if [[ -z "$display" ]]; then
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$scratch" "$caddywick" </dev/null \
      >"$scratch/out" 2>&1
  else
    env DISPLAY="$display" XDG_RUNTIME_DIR="$scratch" "$caddywick" </dev/null >"$scratch/out" 2>&1
  fi
  code=$?
  if [[ $code -ne 10 ]]; then
    echo "FAIL: DISPLAY='$display' gave return code $code, not 10"
    status=1
  fi
  if [[ -s "$scratch/out" ]]; then
    echo "FAIL: DISPLAY='$display' wrote:"
    cat "$scratch/out"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "PASS"
exit $status
