#!/usr/bin/env bash
# install_test.sh MODE BUILD_DIR SOURCE_DIR PROGRAMS
# Installs the suite into a scratch root inside the build tree and runs every
# installed program once from PATH.
#   MODE install: `cmake --install` with DESTDIR.
#   MODE deb:     the .deb that CPack builds, its control fields and file
#                 list checked, then unpacked with dpkg-deb into the root.
# PROGRAMS is the comma-separated list of the programs this build has; only
# they are expected and run. Exits 77 (skipped) when a tool the mode needs is
# missing.
set -uo pipefail

mode=$1
build=$2
source=$3
IFS=, read -r -a programs <<<"${4:-}"

scratch=$build/packaging/$mode-test
root=$scratch/root
prefix=$root/usr
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

has_program() {
  local p
  for p in "${programs[@]}"; do
    [[ $p == "$1" ]] && return 0
  done
  return 1
}

rm -rf "$scratch"
mkdir -p "$root" "$scratch/work" "$scratch/runtime"
chmod 700 "$scratch/runtime"

case $mode in
  install)
    if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
      cat "$scratch/install.log" >&2
      echo "FAIL: cmake --install" >&2
      exit 1
    fi
    # The manifest lists every file installed, the Multiview link and its
    # manual page and completion among them, so an uninstall by manifest
    # leaves nothing behind.
    manifest=$build/install_manifest.txt
    while IFS= read -r -d '' path; do
      grep -qxF "/${path#"$root"/}" "$manifest" || fail "${path#"$root"} is installed but not in install_manifest.txt"
    done < <(find "$root" \( -type f -o -type l \) -print0)
    if has_program multiview; then
      for path in /usr/bin/Multiview /usr/share/man/man1/Multiview.1.gz \
          /usr/share/bash-completion/completions/Multiview; do
        grep -qxF "$path" "$manifest" || fail "install_manifest.txt lacks $path"
      done
    fi
    ;;
  deb)
    for tool in cpack dpkg-deb dpkg-shlibdeps; do
      if ! command -v $tool >/dev/null; then
        echo "SKIP: $tool is missing (scripts/packages/packaging.txt names its package)"
        exit 77
      fi
    done
    if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" \
        >"$scratch/cpack.log" 2>&1; then
      cat "$scratch/cpack.log" >&2
      echo "FAIL: cpack" >&2
      exit 1
    fi
    debs=("$scratch"/deb/*.deb)
    if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
      echo "FAIL: cpack made no single .deb: ${debs[*]}" >&2
      exit 1
    fi
    deb=${debs[0]}
    # lintian, Debian's package checker, finds no error and no warning.
    if ! command -v lintian >/dev/null; then
      fail "lintian is missing (scripts/packages/packaging.txt names it)"
    elif ! lintian --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1; then
      cat "$scratch/lintian.log" >&2
      fail "lintian reports errors or warnings"
    fi
    [[ $(dpkg-deb -f "$deb" Description | sed -n 2p) != *"$(dpkg-deb -f "$deb" Description | head -n 1)"* ]] ||
      fail "the long description repeats the synopsis"
    contents=$(dpkg-deb -c "$deb")
    for path in ./usr/share/doc/zxtools/copyright ./usr/share/doc/zxtools/changelog.gz; do
      grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
    done
    [[ $(dpkg-deb -f "$deb" Package) == zxtools ]] || fail "package name is not zxtools"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    [[ $depends == *libc6* ]] || fail "Depends lacks libc6: $depends"
    # A program that links FLTK needs its runtime library named.
    for program in "${programs[@]}"; do
      if ldd "$build/bin/$program" 2>/dev/null | grep -q libfltk; then
        [[ $depends == *libfltk1.3* ]] ||
          fail "$program links FLTK, but Depends lacks FLTK's runtime library: $depends"
      fi
    done
    # Every file of the package lies under /usr, owned by root.
    while read -r perms owner _ _ _ path; do
      [[ $owner == root/root ]] || fail "$path is owned by $owner"
      [[ $path == ./usr/* || $path == ./ || $path == ./usr/ ]] || fail "$path lies outside /usr"
    done < <(dpkg-deb -c "$deb")
    # Every dependency is met on this host, so `apt install ./zxtools.deb`
    # needs nothing from outside.
    IFS=, read -r -a wanted <<<"$depends"
    for item in "${wanted[@]}"; do
      met=0
      IFS='|' read -r -a choices <<<"$item"
      for choice in "${choices[@]}"; do
        read -r name relation version <<<"$(tr -d '()' <<<"$choice")"
        installed=$(dpkg-query -W -f='${Status}|${Version}' "$name" 2>/dev/null | sed -n 's/^install ok installed|//p')
        [[ -n $installed ]] || continue
        if [[ -z ${relation:-} ]] || dpkg --compare-versions "$installed" "$relation" "$version"; then
          met=1
        fi
      done
      [[ $met -eq 1 ]] || fail "the dependency '$item' is not met on this host"
    done
    # As root, dpkg itself installs the package into the scratch root, with a
    # database of its own; otherwise the package is unpacked there.
    if [[ $(id -u) -eq 0 ]]; then
      mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
      touch "$root/var/lib/dpkg/status"
      dpkg --root="$root" --log=/dev/null --force-depends -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
        { cat "$scratch/dpkg.log" >&2; fail "dpkg -i into the scratch root"; }
      [[ $(dpkg --root="$root" -s zxtools 2>/dev/null | sed -n 's/^Status: //p') == "install ok installed" ]] ||
        fail "dpkg does not list zxtools as installed in the scratch root"
    else
      dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
    fi
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

# What every installed program brings along.
for program in "${programs[@]}"; do
  [[ -x $prefix/bin/$program ]] || fail "$program is not in bin/"
  [[ -f $prefix/share/man/man1/$program.1.gz ]] || fail "no manual page for $program"
  [[ -f $prefix/share/bash-completion/completions/$program ]] ||
    fail "no bash completion for $program"
  if [[ -x $prefix/bin/$program ]] && command -v file >/dev/null; then
    file -L "$prefix/bin/$program" | grep -q "ELF .* executable" ||
      fail "$program is no executable: $(file -L "$prefix/bin/$program")"
  fi
  if [[ -x $prefix/bin/$program ]] && ldd "$prefix/bin/$program" 2>&1 | grep -q "not found"; then
    fail "$program misses a library: $(ldd "$prefix/bin/$program" | grep 'not found')"
  fi
  if command -v mandoc >/dev/null && [[ -f $prefix/share/man/man1/$program.1.gz ]]; then
    mandoc -T lint -W warning "$prefix/share/man/man1/$program.1.gz" >&2 ||
      fail "the installed manual page of $program does not lint clean"
  fi
done
if has_program multiview; then
  [[ -L $prefix/bin/Multiview && $(readlink "$prefix/bin/Multiview") == multiview ]] ||
    fail "bin/Multiview is no link to multiview"
  [[ $(gzip -dc "$prefix/share/man/man1/Multiview.1.gz" 2>/dev/null) == ".so man1/multiview.1" ]] ||
    fail "the manual page Multiview.1 is no link to multiview.1"
  [[ -f $prefix/share/bash-completion/completions/Multiview ]] || fail "no bash completion for Multiview"
fi
[[ -f $prefix/share/doc/zxtools/README.md ]] || fail "no README under share/doc/zxtools"
# The installed README shows its screenshots from the installed docs.
bash "$(dirname "$0")/readme_links_test.sh" "$prefix/share/doc/zxtools/README.md" >/dev/null ||
  fail "the installed README links to files that are not installed"
if has_program caddywick; then
  desktop=$prefix/share/applications/caddywick.desktop
  [[ -f $desktop ]] || fail "no desktop entry for caddywick"
  if [[ -f $desktop ]] && command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" >&2 || fail "the desktop entry does not validate"
  fi
  [[ -f $prefix/share/icons/hicolor/scalable/apps/caddywick.svg ]] || fail "no scalable icon"
  for size in 48 128; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/caddywick.png
    if [[ ! -f $icon ]]; then
      fail "no ${size}x$size icon"
    elif command -v file >/dev/null; then
      file "$icon" | grep -q "PNG image data, $size x $size" ||
        fail "the ${size}x$size icon is $(file -b "$icon")"
    fi
  done
fi

# Runs one installed program from PATH, with no display, in the scratch work
# folder, with T: in the scratch runtime folder. Sets out and rc.
run() {
  out=$(cd "$scratch/work" &&
        env -u DISPLAY -u WAYLAND_DISPLAY -u ZXTOOLS_ARGUMENTS LC_ALL=C PATH="$prefix/bin:/usr/bin:/bin" \
          XDG_RUNTIME_DIR="$scratch/runtime" timeout 30 "$@" </dev/null 2>&1)
  rc=$?
}

# expect PROGRAM RC TEXT ARGS...: the program, run with ARGS, ends with RC and
# its console output holds TEXT.
expect() {
  local program=$1 want_rc=$2 text=$3
  shift 3
  run "$program" "$@"
  local resolved
  resolved=$(PATH="$prefix/bin:/usr/bin:/bin" command -v "$program")
  [[ $resolved == "$prefix/bin/$program" ]] || fail "$program resolves to $resolved, not to bin/"
  [[ $rc -eq $want_rc ]] || fail "$program $*: return code $rc, expected $want_rc"
  [[ $out == *"$text"* ]] || fail "$program $*: output lacks \"$text\":"$'\n'"$out"
}

# documented PROGRAM [TEXT=WORD...]: every line of the last console output
# ($out) stands, word for word, in the program's installed manual page, once
# each TEXT (a file name, a system's reason) is put back as the WORD the page
# uses for it. The output is ISO 8859-1; the page is rendered as UTF-8
# without wrapping.
documented() {
  local program=$1 page=$prefix/share/man/man1/$1.1.gz line pair
  shift
  command -v mandoc >/dev/null || return 0
  [[ -f $page ]] || return 0
  local rendered
  rendered=$(mandoc -T utf8 -O width=250 "$page" | sed $'s/.\b//g' | sed 's/^ *//; s/ *$//')
  while IFS= read -r line; do
    for pair in "$@"; do
      line=${line//"${pair%%=*}"/"${pair#*=}"}
    done
    line=$(sed 's/^ *//; s/ *$//' <<<"$line")
    [[ -z $line ]] && continue
    grep -qxF -- "$line" <<<"$rendered" ||
      fail "$program prints \"$line\", which its manual page does not show"
  done < <(iconv -f ISO-8859-1 -t UTF-8 <<<"$out")
}

cp "$source/examples/frog.p" "$scratch/work/frog.p"
[[ -f $source/examples/frog.o ]] && cp "$source/examples/frog.o" "$scratch/work/frog.o"
# An assembler listing: the 7-byte header, then "LD A" and a line end.
printf '\0\0\0\0\0\0\0\x31\x29\0\x26\x76' >"$scratch/work/game.l"
printf 'abc' >"$scratch/work/short.l"
missing="No such file or directory"
# Programs whose system variables are out of order: ZX81 VARS below D_FILE,
# ZX80 VARS above E_LINE.
{ printf '\0\0\0\0\x41'; head -c 111 /dev/zero; } >"$scratch/work/bad.p"
{ head -c 8 /dev/zero; printf '\x28\x40'; head -c 30 /dev/zero; } >"$scratch/work/bad.o"

# Every program answers a lone --help with its usage on standard output
# and --version with one line that names the suite's version; both return 0.
for program in "${programs[@]}"; do
  run "$program" --version
  [[ $rc -eq 0 && $out == *", zxtools 1.0.0" && $out != *$'\n'* ]] ||
    fail "$program --version: return code $rc, output: $out"
  for flag in --help -h; do
    help=$(cd "$scratch/work" && env -u DISPLAY PATH="$prefix/bin:/usr/bin:/bin" \
             XDG_RUNTIME_DIR="$scratch/runtime" timeout 30 "$program" "$flag" </dev/null 2>/dev/null)
    rc=$?
    [[ $rc -eq 0 && -n $help ]] || fail "$program $flag: return code $rc, standard output: $help"
  done
done

for program in "${programs[@]}"; do
  case $program in
    quenby)
      expect quenby 1 "Quenby filename.P filename.OUT"
      documented quenby
      expect quenby 1 "Cannot open missing.p" missing.p out.txt
      documented quenby missing.p=name
      expect quenby 1 "Not a valid ZX81 program file!" bad.p bad.txt
      documented quenby
      expect quenby 1 "Cannot write /dev/full" frog.p /dev/full
      documented quenby /dev/full=output
      expect quenby 0 "READY..." frog.p frog.txt
      documented quenby frog.txt=output
      quenby_ready=$out
      grep -q -- "----- END OF LISTING -----" "$scratch/work/frog.txt" ||
        fail "quenby wrote no whole listing"
      ;;
    varrick)
      expect varrick 1 "Varrick filename.p filename.txt"
      documented varrick
      expect varrick 1 "Cannot open missing.o" missing.o out.txt
      documented varrick missing.o=name
      expect varrick 1 "Not a valid ZX80 program file!" bad.o bad.txt
      documented varrick
      expect varrick 1 "Cannot write /dev/full" bad.o /dev/full
      documented varrick /dev/full=output
      if [[ -f $scratch/work/frog.o ]]; then
        expect varrick 0 "READY..." frog.o frog80.txt
        documented varrick
      fi
      ;;
    glimmet)
      expect glimmet 1 "Usage:  glimmet infile.p >outfile.txt"
      documented glimmet
      expect glimmet 1 "Error: couldn't open file 'missing.p'" missing.p
      documented glimmet missing.p=file
      expect glimmet 0 "REM FROG HOPS" frog.p
      out=$(cd "$scratch/work" && PATH="$prefix/bin:/usr/bin:/bin" glimmet frog.p 2>&1 >/dev/full)
      rc=$?
      [[ $rc -eq 1 && $out == "Error: couldn't write to standard output" ]] ||
        fail "glimmet into /dev/full: return code $rc, output: $out"
      documented glimmet
      # An input that standard output writes to is refused, and not changed.
      cp "$scratch/work/frog.p" "$scratch/work/self.p"
      out=$(cd "$scratch/work" && PATH="$prefix/bin:/usr/bin:/bin" glimmet self.p 2>&1 >>self.p)
      rc=$?
      [[ $rc -eq 1 && $out == "Error: couldn't open file 'self.p'" ]] ||
        fail "glimmet self.p >>self.p: return code $rc, output: $out"
      cmp -s "$scratch/work/frog.p" "$scratch/work/self.p" || fail "glimmet self.p >>self.p changed it"
      documented glimmet self.p=file
      ;;
    orvane)
      expect orvane 1 "A:>Orvane filename.L filename.TXT"
      documented orvane
      expect orvane 2 "ERROR: cannot open missing.l" missing.l out.txt
      documented orvane missing.l=name
      expect orvane 4 "ERROR: short.l is too short!" short.l out.txt
      documented orvane short.l=input
      expect orvane 5 "ERROR: cannot write /dev/full" game.l /dev/full
      documented orvane /dev/full=output
      expect orvane 0 "Orvane ready" game.l game.txt
      documented orvane
      [[ $(cat "$scratch/work/game.txt") == "LD A" ]] || fail "orvane wrote: $(cat "$scratch/work/game.txt")"
      ;;
    tamsel)
      expect tamsel 10 "required argument missing"
      documented tamsel
      expect tamsel 10 "unable to open input file" missing.p out.81
      documented tamsel
      expect tamsel 10 "error writing output file" frog.p /dev/full
      documented tamsel
      expect tamsel 0 "Created .81" frog.p frog.81
      documented tamsel
      expect tamsel 0 "Created .P" frog.81 back.p
      documented tamsel
      # frog.p is a bare memory image (it ends at E_LINE): the .81 keeps
      # every byte, and the .P made from it adds the trailer byte 0x0B.
      cmp -s "$scratch/work/frog.81" "$scratch/work/frog.p" ||
        fail "tamsel's .81 of frog.p is not the image byte for byte"
      [[ $(stat -c %s "$scratch/work/back.p") -eq $(($(stat -c %s "$scratch/work/frog.p") + 1)) &&
         $(tail -c 1 "$scratch/work/back.p" | od -An -tx1 | tr -d ' ') == 0b ]] ||
        fail "tamsel's .P of frog.81 is not the image and the trailer 0x0B"
      ;;
    multiview)
      expect multiview 20 "required argument missing"
      documented multiview "required argument missing=reason"
      expect multiview 10 "cannot show" missing.txt
      documented multiview missing.txt=file "$missing=reason"
      # Terminal mode: no display, output not a terminal, so no pager.
      if has_program quenby; then
        expect multiview 0 "START OF LISTING" frog.txt FONTNAME Spectrum FONTSIZE 8
        # The command of quenby's ready text, as it stands.
        command=$(sed -n 's/^   \(Multiview .*\)$/\1/p' <<<"$quenby_ready")
        [[ $command == "Multiview frog.txt FONTNAME Spectrum FONTSIZE 8" ]] ||
          fail "quenby's ready text names no viewer command: $quenby_ready"
        # shellcheck disable=SC2086
        expect Multiview 0 "START OF LISTING" ${command#Multiview }
      else
        printf 'A LISTING\n' >"$scratch/work/plain.txt"
        expect multiview 0 "A LISTING" plain.txt
      fi
      ;;
    caddywick)
      # Without a display the window cannot open: return code 10, and
      # nothing on the console.
      expect caddywick 10 ""
      [[ -z $out ]] || fail "caddywick wrote on the console: $out"
      ;;
  esac
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "All ${#programs[@]} programs installed and ran: ${programs[*]}"
