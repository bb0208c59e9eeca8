# Bash completion for the zxtools programs: quenby, varrick, glimmet, orvane,
# tamsel, caddywick, multiview, zxinspect, zxbasic and zxtape. Installed once under each program's name
# in bash-completion's folder, so it loads for whichever comes first.
#
# Input names are completed from the files whose suffix the program reads
# (compared without case), and from folders; output names from every file.
# tamsel's switches and keywords and multiview's keywords are offered too.

# _zxtools_files SUFFIX...: sets COMPREPLY to the folders and the files
# ending in one of the SUFFIXes (any case) that start with the current word;
# with no SUFFIX, to every file.
_zxtools_files() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local -a names
  local name suffix lower
  COMPREPLY=()
  compopt -o filenames 2>/dev/null
  mapfile -t names < <(compgen -f -- "$cur")
  for name in "${names[@]}"; do
    if [[ -d $name || $# -eq 0 ]]; then
      COMPREPLY+=("$name")
      continue
    fi
    lower=${name,,}
    for suffix in "$@"; do
      if [[ $lower == *"$suffix" ]]; then
        COMPREPLY+=("$name")
        break
      fi
    done
  done
}

# The ZX81 program files: .P (also .p81) and .81.
_zxtools_zx81_suffixes=(.p .p81 .81)
# The ZX80 program files.
_zxtools_zx80_suffixes=(.o .80)
# The Orvane2 assembler's listings.
_zxtools_listing_suffixes=(.l)

# quenby INPUT OUTPUT, varrick INPUT OUTPUT, orvane INPUT OUTPUT.
_zxtools_quenby() {
  case $COMP_CWORD in
    1) _zxtools_files "${_zxtools_zx81_suffixes[@]}" ;;
    2) _zxtools_files ;;
    *) COMPREPLY=() ;;
  esac
}
_zxtools_varrick() {
  case $COMP_CWORD in
    1) _zxtools_files "${_zxtools_zx80_suffixes[@]}" ;;
    2) _zxtools_files ;;
    *) COMPREPLY=() ;;
  esac
}
_zxtools_orvane() {
  case $COMP_CWORD in
    1) _zxtools_files "${_zxtools_listing_suffixes[@]}" ;;
    2) _zxtools_files ;;
    *) COMPREPLY=() ;;
  esac
}

# glimmet FILE.
_zxtools_glimmet() {
  if [[ $COMP_CWORD -eq 1 ]]; then
    _zxtools_files "${_zxtools_zx81_suffixes[@]}"
  else
    COMPREPLY=()
  fi
}

# _zxtools_words: sets _zxtools_joined to the words from the first argument
# to the current one, with the pieces that bash splits at "=" (COMP_WORDBREAKS)
# joined again, so "INFILE", "=", "x" is one word "INFILE=x".
_zxtools_words() {
  _zxtools_joined=()
  local i word
  for ((i = 1; i <= COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    local n=${#_zxtools_joined[@]}
    if [[ $n -gt 0 && ($word == "=" || ${_zxtools_joined[n - 1]} == *=) ]]; then
      _zxtools_joined[n - 1]+=$word
    else
      _zxtools_joined+=("$word")
    fi
  done
}

# _zxtools_value_files KEYWORD= SUFFIX...: completes the name after KEYWORD=
# in the current word, whether or not bash splits the word at "=".
_zxtools_value_files() {
  local keyword=$1
  shift
  local cur=${COMP_WORDS[COMP_CWORD]}
  local value=${_zxtools_joined[-1]#*=}
  if [[ $COMP_WORDBREAKS == *=* ]]; then
    [[ $cur == "=" ]] && COMP_WORDS[COMP_CWORD]=""
    _zxtools_files "$@"
  else
    COMP_WORDS[COMP_CWORD]=$value
    _zxtools_files "$@"
    COMPREPLY=("${COMPREPLY[@]/#/$keyword}")
  fi
}

# tamsel [INFILE=]in [OUTFILE=]out [P] [81] [CHECKSUM]: keywords and switches
# in any order and case. The input is a .P or .81 file; the output any name.
_zxtools_tamsel() {
  _zxtools_words
  local count=${#_zxtools_joined[@]}
  local cur=${_zxtools_joined[count - 1]}
  local prev=""
  [[ $count -gt 1 ]] && prev=${_zxtools_joined[count - 2]}
  local word upper names=0 have_in=0 have_out=0 i
  local -A given=()
  # What the words before this one have filled.
  for ((i = 0; i < count - 1; i++)); do
    word=${_zxtools_joined[i]}
    upper=${word^^}
    case $upper in
      P | 81 | CHECKSUM) given[$upper]=1 ;;
      INFILE=*) have_in=1 ;;
      OUTFILE=*) have_out=1 ;;
      INFILE) have_in=1 && ((i++)) ;;
      OUTFILE) have_out=1 && ((i++)) ;;
      *) names=$((names + 1)) ;;
    esac
  done
  # A keyword given on its own takes the next word as its name.
  case ${prev^^} in
    INFILE)
      _zxtools_files "${_zxtools_zx81_suffixes[@]}"
      return
      ;;
    OUTFILE)
      _zxtools_files
      return
      ;;
  esac
  case ${cur^^} in
    INFILE=*)
      _zxtools_value_files "${cur%%=*}=" "${_zxtools_zx81_suffixes[@]}"
      return
      ;;
    OUTFILE=*)
      _zxtools_value_files "${cur%%=*}="
      return
      ;;
  esac
  # Names without a keyword fill INFILE, then OUTFILE, whichever is free.
  local -a free=()
  [[ $have_in -eq 0 ]] && free+=(INFILE)
  [[ $have_out -eq 0 ]] && free+=(OUTFILE)
  local next=""
  [[ $names -lt ${#free[@]} ]] && next=${free[names]}
  case $next in
    INFILE) _zxtools_files "${_zxtools_zx81_suffixes[@]}" ;;
    OUTFILE) _zxtools_files ;;
    *) COMPREPLY=() ;;
  esac
  # The switches not given yet, and the keywords of the names still free.
  local -a words=()
  for word in P 81 CHECKSUM; do
    [[ -z ${given[$word]:-} ]] && words+=("$word")
  done
  for ((i = names; i < ${#free[@]}; i++)); do
    words+=("${free[i]}=")
  done
  local candidate
  for candidate in "${words[@]}"; do
    if [[ $candidate == "${cur^^}"* ]]; then
      COMPREPLY+=("$candidate")
    fi
  done
  if [[ " ${COMPREPLY[*]} " == *"= "* ]]; then
    compopt -o nospace 2>/dev/null
  fi
  return 0
}

# multiview [FILE=]file [FONTNAME name] [FONTSIZE size] [GLYPHS EXACT|SIMPLE]
# [TITLE text].
_zxtools_multiview() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  [[ $COMP_CWORD -gt 1 ]] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  case ${prev^^} in
    FONTNAME)
      COMPREPLY=()
      [[ SPECTRUM == "${cur^^}"* ]] && COMPREPLY=(Spectrum)
      return
      ;;
    FONTSIZE)
      mapfile -t COMPREPLY < <(compgen -W "8 16" -- "$cur")
      return
      ;;
    GLYPHS)
      COMPREPLY=()
      local glyphs
      for glyphs in EXACT SIMPLE; do
        [[ $glyphs == "${cur^^}"* ]] && COMPREPLY+=("$glyphs")
      done
      return
      ;;
    TITLE)
      COMPREPLY=()
      return
      ;;
  esac
  _zxtools_files
  local candidate
  for candidate in FONTNAME FONTSIZE GLYPHS TITLE; do
    if [[ $candidate == "${cur^^}"* && -n $cur ]]; then
      COMPREPLY+=("$candidate")
    fi
  done
}

# caddywick takes no arguments.
_zxtools_caddywick() {
  COMPREPLY=()
}

# zxinspect [OPTION]... FILE...: the program files of both machines, the
# options, the machines after --machine and any file after --screen.
_zxtools_zxinspect() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  [[ $COMP_CWORD -gt 1 ]] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
    -s | --screen)
      _zxtools_files .png
      return
      ;;
    -m | --machine)
      mapfile -t COMPREPLY < <(compgen -W "zx81 zx80" -- "$cur")
      return
      ;;
    --scale)
      mapfile -t COMPREPLY < <(compgen -W "1 2 3 4" -- "$cur")
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--json --screen --scale --machine --help --version" \
      -- "$cur")
    return
  fi
  _zxtools_files "${_zxtools_zx81_suffixes[@]}" "${_zxtools_zx80_suffixes[@]}"
}

# zxbasic list FILE.p [-o FILE.bas], zxbasic make FILE.bas [-o FILE.p]
# [--force] [--autorun LINE] [--name NAME] [--allow-full], both with
# [--machine zx81|zx80] [--notation NAME]: the commands, the options (the
# make ones with make), the machines and notations, the program files of
# both machines after list, .bas files after make, any file after -o.
_zxtools_zxbasic() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  [[ $COMP_CWORD -gt 1 ]] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--output=" split by bash at "=".
  if [[ $prev == "=" && $COMP_CWORD -gt 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == "=" ]]; then
    COMP_WORDS[COMP_CWORD]=""
    cur=""
  fi
  case $prev in
    -o | --output)
      _zxtools_files
      return
      ;;
    --autorun | --name)
      COMPREPLY=()
      return
      ;;
    --machine)
      mapfile -t COMPREPLY < <(compgen -W "zx81 zx80" -- "$cur")
      return
      ;;
    --notation)
      mapfile -t COMPREPLY < <(compgen -W "zxbasic zxtext2p t2p zmakebas zx81tape bastop b81 magazine" -- "$cur")
      return
      ;;
  esac
  # The command is the first word that is no option or option value.
  local command="" i word
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      -o | --output | --autorun | --name | --machine | --notation) ((i++)) ;;
      -* | =) ;;
      *)
        command=$word
        break
        ;;
    esac
  done
  if [[ $cur == -* ]]; then
    local options="-o --output --machine --notation --help --version"
    [[ $command == make ]] && options+=" -f --force --autorun --name --allow-full"
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  case $command in
    "") mapfile -t COMPREPLY < <(compgen -W "list make" -- "$cur") ;;
    list) _zxtools_files "${_zxtools_zx81_suffixes[@]}" "${_zxtools_zx80_suffixes[@]}" ;;
    make) _zxtools_files .bas ;;
    *) COMPREPLY=() ;;
  esac
}

# zxtape write PROGRAM... -o TAPE, zxtape play PROGRAM..., zxtape read
# TAPE... [-o FOLDER], zxtape list TAPE...: the commands, each command's
# options and their values, program files after write and play, sound and
# TZX files after read and list, a .wav/.tzx after write's -o, a folder
# after read's -o.
_zxtools_zxtape() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  [[ $COMP_CWORD -gt 1 ]] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command=${COMP_WORDS[1]:-}
  [[ $COMP_CWORD -eq 1 ]] && command=""
  case $prev in
    -o | --output)
      if [[ $command == read ]]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      else
        _zxtools_files .wav .tzx
      fi
      return
      ;;
    --type)
      mapfile -t COMPREPLY < <(compgen -W "wav tzx" -- "$cur")
      return
      ;;
    --bits)
      mapfile -t COMPREPLY < <(compgen -W "8 16" -- "$cur")
      return
      ;;
    --timing)
      mapfile -t COMPREPLY < <(compgen -W "rom tzx nocash" -- "$cur")
      return
      ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "p 81 p81" -- "$cur")
      return
      ;;
    --rate)
      mapfile -t COMPREPLY < <(compgen -W "11025 22050 44100 48000" -- "$cur")
      return
      ;;
    -n | --name | --level | --pause | --device)
      COMPREPLY=()
      return
      ;;
  esac
  if [[ -z $command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "write play read list --help --version" -- "$cur")
    return
  fi
  if [[ $cur == -* ]]; then
    local options=""
    case $command in
      write) options="-o --output --type -n --name --rate --bits --level --invert --timing --pause" ;;
      play) options="-n --name --rate --level --invert --timing --device" ;;
      read) options="-o --output --format -f --force --keep-damaged --merge" ;;
      list) options="--merge" ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  case $command in
    write | play) _zxtools_files "${_zxtools_zx81_suffixes[@]}" "${_zxtools_zx80_suffixes[@]}" ;;
    read | list) _zxtools_files .wav .tzx .flac .aiff .aif .ogg .au ;;
    *) COMPREPLY=() ;;
  esac
}

complete -F _zxtools_quenby quenby
complete -F _zxtools_varrick varrick
complete -F _zxtools_glimmet glimmet
complete -F _zxtools_orvane orvane
complete -F _zxtools_tamsel tamsel
complete -F _zxtools_multiview multiview Multiview
complete -F _zxtools_caddywick caddywick
complete -F _zxtools_zxinspect zxinspect
complete -F _zxtools_zxbasic zxbasic
complete -F _zxtools_zxtape zxtape
