#!/usr/bin/env bash
# completion_test.sh COMPLETION_FILE SCRATCH_DIR
# Loads the bash completion and asks it for the words of a table of command
# lines, in a scratch folder of known files; each answer must be exactly the
# expected set.
set -uo pipefail

completion=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/games"
cd "$scratch" || exit 1
touch frog.p GAME.P snap.81 prog.p81 zx80.o ZX80B.O old.80 asm.l ASM2.L notes.txt \
  games/inner.p games/inner.txt
# shellcheck source=/dev/null
source "$completion" || exit 1

failures=0
cases=0

# check "EXPECTED WORDS" COMMAND WORD...: completes the last WORD of the
# command line and compares the answers (in any order) with EXPECTED WORDS.
check() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  local spec function
  spec=$(complete -p "$1" 2>/dev/null)
  function=${spec#*-F }
  function=${function%% *}
  if [[ -z $spec || -z $function ]]; then
    echo "FAIL: no completion for $1" >&2
    failures=$((failures + 1))
    return
  fi
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got want
  got=$(printf '%s\n' "${COMPREPLY[@]}" | grep -v '^$' | sort | tr '\n' ' ')
  want=$(printf '%s\n' $expected | grep -v '^$' | sort | tr '\n' ' ')
  cases=$((cases + 1))
  if [[ $got != "$want" ]]; then
    echo "FAIL: $* -> [$got], expected [$want]" >&2
    failures=$((failures + 1))
  fi
}

zx81="frog.p GAME.P snap.81 prog.p81 games"
zx80="zx80.o ZX80B.O old.80 games"
all="frog.p GAME.P snap.81 prog.p81 zx80.o ZX80B.O old.80 asm.l ASM2.L notes.txt games"

check "$zx81" quenby ""
check "frog.p" quenby fr
check "games/inner.p" quenby games/
check "$all" quenby frog.p ""
check "" quenby frog.p frog.txt ""
check "$zx80" varrick ""
check "$all" varrick zx80.o ""
check "$zx81" glimmet ""
check "" glimmet frog.p ""
check "asm.l ASM2.L games" orvane ""
check "$all" orvane asm.l ""
check "" caddywick ""

# tamsel: the input from the ZX81 files, then any output, then the switches
# not given yet; keywords in any case, "=" split off as bash does.
check "$zx81 P 81 CHECKSUM INFILE= OUTFILE=" tamsel ""
check "$all P 81 CHECKSUM OUTFILE=" tamsel frog.p ""
check "P 81 CHECKSUM" tamsel frog.p frog.81 ""
check "81 CHECKSUM" tamsel frog.p frog.81 p ""
check "CHECKSUM" tamsel frog.p frog.81 ch
check "81" tamsel snap.81 frog.p 8
check "$zx81" tamsel INFILE ""
check "$zx81" tamsel INFILE = ""
check "frog.p" tamsel infile = fr
check "$all" tamsel OUTFILE = ""
check "$zx81 P 81 CHECKSUM INFILE=" tamsel OUTFILE = x.p ""
check "P 81 CHECKSUM" tamsel OUTFILE = x.p frog.p ""
check "$all P 81 CHECKSUM OUTFILE=" tamsel INFILE=frog.p ""
check "" tamsel frog.p frog.81 P 81 CHECKSUM ""

# multiview: the listing, then its keywords and their values.
check "$all" multiview ""
check "FONTNAME FONTSIZE" multiview frog.txt font
check "Spectrum" multiview frog.txt FONTNAME ""
check "Spectrum" multiview frog.txt fontname sp
check "GLYPHS" multiview frog.txt gl
check "EXACT SIMPLE" multiview frog.txt GLYPHS ""
check "SIMPLE" multiview frog.txt glyphs s
check "TITLE" multiview frog.txt ti
check "" multiview frog.txt TITLE ""
check "FONTNAME FONTSIZE" Multiview frog.txt font

# zxtape: its commands, then each command's options, their values and its
# files, in a folder of its own (so the sets above stay as they are).
mkdir -p tapes/sub && cd tapes || exit 1
touch a.wav B.TZX c.flac prog.p zx.o notes.txt
check "write play read list --help --version" zxtape ""
check "read" zxtape re
check "prog.p zx.o sub" zxtape write ""
check "prog.p zx.o sub" zxtape play ""
check "a.wav B.TZX c.flac sub" zxtape read ""
check "a.wav B.TZX c.flac sub" zxtape list prog.p ""
check "a.wav B.TZX sub" zxtape write prog.p -o ""
check "sub" zxtape read a.wav -o ""
check "sub" zxtape read a.wav --output ""
check "--force --format" zxtape read --f
check "--keep-damaged" zxtape read --k
check "--merge" zxtape list --
check "--invert" zxtape write prog.p --i
check "wav tzx" zxtape write prog.p --type ""
check "8 16" zxtape write prog.p --bits ""
check "rom tzx nocash" zxtape play prog.p --timing ""
check "p 81 p81" zxtape read a.wav --format ""
check "" zxtape write prog.p --name ""
cd .. || exit 1

if [[ $failures -ne 0 ]]; then
  echo "$failures of $cases completion cases failed" >&2
  exit 1
fi
echo "$cases completion cases pass"
