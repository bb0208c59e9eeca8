#!/usr/bin/env bash
# readme_links_test.sh README [ROOT]
# Every relative link and image of README (the screenshots under docs/, other
# files of the tree) names a file that exists beside it; web links and
# anchors are left alone. ROOT, when given, is where the README's folder is
# looked up instead (the installed doc folder).
set -uo pipefail

readme=$1
root=${2:-$(dirname "$readme")}
failures=0
links=0
while IFS= read -r target; do
  target=${target%%#*}
  [[ -z $target || $target == *://* || $target == mailto:* ]] && continue
  links=$((links + 1))
  if [[ ! -e $root/$target ]]; then
    echo "FAIL: $(basename "$readme") links to $target, which is not in $root" >&2
    failures=$((failures + 1))
  fi
done < <(grep -o '\]([^)]*)' "$readme" | sed 's/^](//; s/)$//; s/ .*//')

if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "$links links of $(basename "$readme") resolve"
