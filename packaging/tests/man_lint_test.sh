#!/usr/bin/env bash
# man_lint_test.sh MAN_DIR PROGRAMS VERSION
# Every manual page in MAN_DIR lints clean with mandoc (warnings count as
# faults) and renders without a warning through man(1); every program of the
# comma-separated PROGRAMS list has a page whose NAME is the program's; every
# page names the suite's VERSION.
set -uo pipefail

man_dir=$1
IFS=, read -r -a programs <<<"${2:-}"
version=${3:-}
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! command -v mandoc >/dev/null; then
  echo "SKIP: mandoc is missing (scripts/packages/packaging.txt names it)"
  exit 77
fi

for program in "${programs[@]}"; do
  [[ -f $man_dir/$program.1 ]] || fail "$program has no manual page $program.1"
done

shopt -s nullglob
pages=("$man_dir"/*.1)
[[ ${#pages[@]} -gt 0 ]] || fail "no manual pages in $man_dir"
for page in "${pages[@]}"; do
  name=$(basename "$page" .1)
  # mandoc: every message of level warning and above is a fault; style
  # messages too, except for references to pages this host lacks.
  report=$(mandoc -T lint -W style "$page" 2>&1 | grep -v -e "STYLE: referenced manual not found" -e "mandoc.db")
  [[ -z $report ]] || fail "mandoc -T lint $name.1:"$'\n'"$report"
  grep -q "^\.Nm $name\$" "$page" || fail "$name.1 does not name $name"
  grep -q "^\.Dt ${name^^} 1\$" "$page" || fail "$name.1 is not in section 1 under its name"
  grep -qx "\.Os zxtools $version" "$page" || fail "$name.1 does not say .Os zxtools $version"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES "SEE ALSO"; do
    grep -q "^\.Sh $section\$" "$page" || fail "$name.1 lacks the section $section"
  done
  # man(1) through groff, as a user reads it.
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man --warnings $name.1:"$'\n'"$warnings"
  fi
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "${#pages[@]} manual pages lint clean"
