#!/usr/bin/env bash
# icon_test.sh ICON_DIR SCRATCH_DIR
# Draws the icon again with make_icon.py and compares every file with the
# committed one, so the SVG and the PNG sizes never drift apart.
set -uo pipefail

icons=$1
scratch=$2
if ! command -v python3 >/dev/null; then
  echo "SKIP: python3 is missing"
  exit 77
fi
rm -rf "$scratch"
mkdir -p "$scratch"
python3 "$icons/make_icon.py" "$scratch" || exit 1
failures=0
for drawn in "$scratch"/*; do
  name=$(basename "$drawn")
  if ! cmp -s "$drawn" "$icons/$name"; then
    echo "FAIL: $name differs from what make_icon.py draws" >&2
    failures=$((failures + 1))
  fi
done
[[ $failures -eq 0 ]] || exit 1
echo "the icon files match make_icon.py"
