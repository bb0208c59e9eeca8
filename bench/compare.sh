#!/usr/bin/env bash
# Times whole runs of the programs against the least a program doing the
# same copying could take, side by side in one run: every row's median
# ratio, its spread and its target; the same ratios at 1 MiB, 64 MiB and
# 1 GiB with the peak memory at each; Caddywick's two times; and, last, one
# line for each target missed.
#
#   bench/compare.sh [BUILD_FOLDER]     (default: build)
#
# Needs hyperfine and GNU time (scripts/packages/bench.txt), a build of the
# default (release) preset, and about 6 GiB of free space in the default
# temporary folder (${TMPDIR:-/tmp}), where the data is made, every output
# is written and everything is removed again. Takes 5 to 8 minutes.
#
# The rows and their yardsticks:
#   tamsel .81 -> .P             cat IN > OUT
#   tamsel .81 -> .P CHECKSUM    copy_baseline --xor IN OUT: read, XOR, write
#                                the same bytes and the XOR byte
#   tamsel .P -> .81             cp IN OUT
#   orvane                       cat IN > OUT
#   quenby, varrick, glimmet,    copy_baseline IN OUT (or > OUT): a static C
#   zxinspect                    program that reads the file and writes the
#                                same bytes; on a real program of the corpus
#                                (16 KiB for the ZX81, the largest ZX80 one)
#   zxinspect, no target         copy_baseline REPORT > OUT: the same
#                                yardstick copying zxinspect's own report of
#                                the program (made before the timing), the
#                                least a program writing those bytes takes
# The snapshots are fixed pseudo-random bytes and the listings fixed
# assembler listings (bench/make_bench_data), so that the outputs are
# checked at the end: tamsel's against what the formats say, orvane's and
# zxinspect's against the checksums of their texts below.
#
# Every command runs without a shell, as a user starts it: the programs'
# banners go to /dev/null, their output into a file (`cat IN > OUT`, with
# the redirection done by hyperfine). Each command's old output is removed
# before each run, outside the timing, so every command writes a new file.
# A program and its yardstick are timed in rounds, one right after the
# other, so that both see the same load; a round's time is the median of
# its runs, its ratio program / yardstick. A row shows the medians of the
# rounds' times, the median of their ratios (the figure the target is
# checked against) and the spread: the lowest and highest round's ratio.
#
# The environment can set the rounds and the runs in a round:
#   ROUNDS, RUNS          1 MiB rows and the listers (default 15, 10)
#   MID_ROUNDS, MID_RUNS  64 MiB rows (default 7, 3)
#   BIG_ROUNDS            256 MiB rows (MID_RUNS runs after three warm-up
#                         runs) and 1 GiB rows (one run after one warm-up
#                         run) (default 5)
#   CADDY_RUNS            runs of Caddywick's end-to-end script under Xvfb
#                         (default 5; 0 reads the times of the last
#                         `ctest -R caddywick_e2e` instead)
#   MICRO                 1 (default) to end with the micro-benchmarks,
#                         build/tools/zx_benchmarks; 0 to leave them out
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
# Absolute, since the Caddywick runs start programs from other folders.
build=$(cd "$build" && pwd)
bin=$build/bin
tools=$build/tools
ROUNDS=${ROUNDS:-15}
RUNS=${RUNS:-10}
MID_ROUNDS=${MID_ROUNDS:-7}
MID_RUNS=${MID_RUNS:-3}
BIG_ROUNDS=${BIG_ROUNDS:-5}
CADDY_RUNS=${CADDY_RUNS:-5}
MICRO=${MICRO:-1}
for need in hyperfine /usr/bin/time; do
  command -v "$need" >/dev/null || { echo "compare.sh: $need is missing" >&2; exit 1; }
done
for tool in make_bench_data copy_baseline; do
  [[ -x $tools/$tool ]] || { echo "compare.sh: build $build first (no $tools/$tool)" >&2; exit 1; }
done
started=$SECONDS

data=$(mktemp -d "${TMPDIR:-/tmp}/zx-bench-XXXXXX")
trap 'rm -rf "$data"' EXIT
# hyperfine splits a command at blanks.
if [[ "$data$PWD/$bin" == *[[:space:]]* ]]; then
  echo "compare.sh: the scratch and build folders must have names without blanks" >&2
  exit 1
fi
have() { [[ -x $bin/$1 ]]; }
missed=()

# --- the data --------------------------------------------------------------
declare -A bytes=([1M]=$((1 << 20)) [64M]=$((64 << 20)) [256M]=$((256 << 20)) [1G]=$((1 << 30)))
declare -A label=([1M]="1 MiB" [64M]="64 MiB" [256M]="256 MiB" [1G]="1 GiB")
for size in 1M 64M 1G; do
  if have tamsel; then
    "$tools/make_bench_data" "$data" "snap-$size.81" "${bytes[$size]}" random
    ln "$data/snap-$size.81" "$data/snap-$size.p"
  fi
done
if have orvane; then
  for size in 1M 64M 256M 1G; do
    "$tools/make_bench_data" "$data" "listing-$size.l" "${bytes[$size]}"
  done
fi
# The real programs: from the corpus beside the clone, else the largest
# programs the machines can hold.
"$tools/make_bench_data" "$data"
corpus=../shared/corpus
if [[ -f $corpus/zx81/ZX-PAINT.P && -f $corpus/zx80/dstar.o ]]; then
  cp "$corpus/zx81/ZX-PAINT.P" "$data/real81.p"
  cp "$corpus/zx80/dstar.o" "$data/real80.o"
  real81="ZX-PAINT.P, 16 KiB"
  real80="dstar.o, 4 KiB"
else
  cp "$data/full81.p" "$data/real81.p"
  cp "$data/full80.o" "$data/real80.o"
  real81="no corpus: full81.p, 48 KiB"
  real80="no corpus: full80.o, 48 KiB"
fi
for size in 1M 64M 1G; do # sparse padding behind the program, never read
  cp "$data/real81.p" "$data/real81-$size.p" && truncate -s "${bytes[$size]}" "$data/real81-$size.p"
  cp "$data/real80.o" "$data/real80-$size.o" && truncate -s "${bytes[$size]}" "$data/real80-$size.o"
done

# --- timing ----------------------------------------------------------------
# median <numbers...>
median() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
# once RUNS OUTPUT WRITTEN COMMAND...: the median seconds of RUNS runs of
# COMMAND (no shell), its standard output into OUTPUT; empty when a run
# fails. The file WRITTEN (the command's output file) is removed before each
# run, outside the timing: hyperfine opens OUTPUT before its clock starts,
# so a program that truncates its own old output would pay for what cat is
# spared.
once() {
  local runs=$1 output=$2 written=$3
  shift 3
  local warmup=$((runs > 1 ? 3 : 1))
  if hyperfine -N --style none --warmup "$warmup" --runs "$runs" --output "$output" \
      --prepare "rm -f $written" --export-csv "$data/t.csv" -- "$*" \
      >/dev/null 2>"$data/hyperfine.err"; then
    awk -F, 'NR == 2 {print $4}' "$data/t.csv"
  fi
}
# pair ROUNDS RUNS "COMMAND" OUTPUT WRITTEN "BASELINE" BASELINE_OUTPUT
#   BASELINE_WRITTEN (see once): prints "program baseline ratio lowest
#   highest" (seconds, and the rounds' ratios), or "failed MESSAGE".
pair() {
  local rounds=$1 runs=$2 command=$3 output=$4 written=$5
  local baseline=$6 baseline_output=$7 baseline_written=$8
  local -a ts=() bs=() rs=()
  local t b round
  for ((round = 0; round < rounds; ++round)); do
    t=$(once "$runs" "$output" "$written" "$command")
    b=$(once "$runs" "$baseline_output" "$baseline_written" "$baseline")
    if [[ -z $t || -z $b ]]; then
      echo "failed $(tail -n 1 "$data/hyperfine.err")"
      return
    fi
    ts+=("$t") bs+=("$b")
    rs+=("$(awk -v t="$t" -v b="$b" 'BEGIN {print t / b}')")
  done
  echo "$(median "${ts[@]}") $(median "${bs[@]}") $(median "${rs[@]}")" \
    "$(printf '%s\n' "${rs[@]}" | sort -g | head -n 1)" "$(printf '%s\n' "${rs[@]}" | sort -g | tail -n 1)"
}
# peak OUTPUT COMMAND...: peak resident memory of one run, in KiB
peak() {
  local output=$1
  shift
  /usr/bin/time -f %M -o "$data/m.txt" "$@" >"$output" 2>/dev/null || true
  tail -n 1 "$data/m.txt"
}
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

# The rows. Each is: NAME|TARGET|MEMORY TARGET (MiB)|SIZE OF THE MAIN ROW|
# SIZES OF THE SCALING ROW|COMMAND|OUTPUT|WRITTEN|BASELINE|BASELINE OUTPUT|
# BASELINE WRITTEN, where %IN% stands for the input. The listers' main size
# is "real": the real program itself.
rows=()
if have tamsel; then
  rows+=(
    "tamsel .81 -> .P / cat|1.1|4|1G|1M 64M 1G|$bin/tamsel %IN% $data/out.p 81|/dev/null|$data/out.p|cat %IN%|$data/copy|$data/copy"
    "tamsel .81 -> .P CHECKSUM / read+XOR|1.3|4|1G|1M 64M 1G|$bin/tamsel %IN% $data/out.p CHECKSUM|/dev/null|$data/out.p|$tools/copy_baseline --xor %IN% $data/copy|/dev/null|$data/copy"
    "tamsel .P -> .81 / cp|1.1|4|1G|1M 64M 1G|$bin/tamsel %IN% $data/out.81 P|/dev/null|$data/out.81|cp %IN% $data/copy|/dev/null|$data/copy"
  )
fi
if have orvane; then
  rows+=("orvane / cat|1.6|8|256M|1M 64M 1G|$bin/orvane %IN% $data/out.txt|/dev/null|$data/out.txt|cat %IN%|$data/copy|$data/copy")
fi
for lister in quenby varrick glimmet zxinspect; do
  have "$lister" || continue
  case $lister in
    quenby) rows+=("quenby ($real81) / copy|1.2|2|real||$bin/quenby %IN% $data/out.txt|/dev/null|$data/out.txt|$tools/copy_baseline %IN% $data/copy|/dev/null|$data/copy") ;;
    varrick) rows+=("varrick ($real80) / copy|1.2|2|real||$bin/varrick %IN% $data/out.txt|/dev/null|$data/out.txt|$tools/copy_baseline %IN% $data/copy|/dev/null|$data/copy") ;;
    glimmet) rows+=("glimmet ($real81) / copy|1.2|2|real||$bin/glimmet %IN%|$data/out.txt|$data/out.txt|$tools/copy_baseline %IN%|$data/copy|$data/copy") ;;
    zxinspect)
      rows+=("zxinspect ($real81) / copy|1.2|2|real||$bin/zxinspect %IN%|$data/out.txt|$data/out.txt|$tools/copy_baseline %IN%|$data/copy|$data/copy")
      # No target: zxinspect against the yardstick copying zxinspect's own
      # report of the program (made before the timing), the least a program
      # that writes those bytes can take.
      "$bin/zxinspect" "$data/real81.p" >"$data/report81.txt"
      rows+=("zxinspect / copy of its report ($(($(stat -c %s "$data/report81.txt") / 1024)) KiB)|-|-|real||$bin/zxinspect %IN%|$data/out.txt|$data/out.txt|$tools/copy_baseline $data/report81.txt|$data/copy|$data/copy")
      ;;
  esac
done
# zxtape: the real ZX81 program written as a WAV (44.1 kHz, 16-bit; about
# 35 MB, 6 min 40 s of signal) against cp of that WAV; and the WAV read back
# against cat of it (no ratio target: the decoder's target is its time,
# under 150 ms for 2.5 minutes of signal).
if have zxtape; then
  "$bin/zxtape" write "$data/real81.p" --name REAL -o "$data/real81.wav"
  rows+=("zxtape write ($real81) / cp of its WAV|1.5|-|real||$bin/zxtape write %IN% --name REAL -o $data/out.wav|/dev/null|$data/out.wav|cp $data/real81.wav $data/copy|/dev/null|$data/copy")
  rows+=("zxtape list (its WAV) / cat of the WAV|-|-|real||$bin/zxtape list $data/real81.wav|$data/out.txt|$data/out.txt|cat $data/real81.wav|$data/copy|$data/copy")
fi

# input NAME SIZE: the input file of row NAME at SIZE ("real": the real
# program itself)
input() {
  local suffix=-$2
  [[ $2 == real ]] && suffix=
  case $1 in
    tamsel\ .P*) echo "$data/snap-$2.p" ;;
    tamsel*) echo "$data/snap-$2.81" ;;
    orvane*) echo "$data/listing-$2.l" ;;
    varrick*) echo "$data/real80$suffix.o" ;;
    *) echo "$data/real81$suffix.p" ;;
  esac
}
# rounds_runs SIZE: "ROUNDS RUNS" for inputs of that size
rounds_runs() {
  case $1 in
    1M | real) echo "$ROUNDS $RUNS" ;;
    64M) echo "$MID_ROUNDS $MID_RUNS" ;;
    256M) echo "$BIG_ROUNDS $MID_RUNS" ;;
    *) echo "$BIG_ROUNDS 1" ;;
  esac
}

cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
echo "bench/compare.sh $build, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Machine: $(nproc) CPUs ($cpu), $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)," \
  "$(uname -sr), load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo
declare -A result peak_kib
for row in "${rows[@]}"; do
  IFS='|' read -r name target mem_target main sizes command output written baseline b_output b_written <<<"$row"
  for size in $main $sizes; do
    [[ -n ${result[$name@$size]:-} ]] && continue
    in=$(input "$name" "$size")
    read -r rounds runs <<<"$(rounds_runs "$size")"
    result[$name@$size]=$(pair "$rounds" "$runs" "${command//%IN%/$in}" "$output" "$written" \
      "${baseline//%IN%/$in}" "$b_output" "$b_written")
  done
  # Peak memory at each scale (the listers: the program padded to the size).
  [[ $mem_target == - ]] && continue
  for size in 1M 64M 1G; do
    in=$(input "$name" "$size")
    # shellcheck disable=SC2086  # the command is split into its words
    peak_kib[$name@$size]=$(peak "$output" ${command//%IN%/$in})
  done
  rm -f "$data/out.p" "$data/out.81" "$data/out.txt" "$data/copy" "$data/out.wav"
done

# --- the targets -------------------------------------------------------------
printf '%-44s %9s %9s %6s %11s %6s %8s\n' "program (input) / yardstick" "median" "yardstick" "ratio" \
  "spread" "target" "memory"
printf '%-44s %9s %9s %6s %11s %6s %8s\n' "" "ms" "ms" "" "" "" "MiB"
for row in "${rows[@]}"; do
  IFS='|' read -r name target mem_target main _ <<<"$row"
  r=${result[$name@$main]}
  shown="$name"
  [[ $main != real ]] && shown="${name%% /*} (${label[$main]}) /${name#* /}"
  if [[ $r == failed* ]]; then
    printf '%-44s %s\n' "$shown" "$r"
    missed+=("$shown: the run failed")
    continue
  fi
  read -r t b ratio low high <<<"$r"
  if [[ $target == - ]]; then
    printf '%-44s %9.2f %9.2f %6.2f %5.2f-%-5.2f %6s %8s  %s\n' "$shown" "$(awk -v t="$t" 'BEGIN {print t * 1000}')" \
      "$(awk -v b="$b" 'BEGIN {print b * 1000}')" "$ratio" "$low" "$high" "-" "-" "(no target)"
    continue
  fi
  # A row without a memory target (zxtape's) has no peak measured.
  mem_shown=-
  if [[ $mem_target != - ]]; then
    mem=$(printf '%s\n' "${peak_kib[$name@1M]}" "${peak_kib[$name@64M]}" "${peak_kib[$name@1G]}" | sort -g | tail -n 1)
    mem_shown=$(mib "$mem")
  fi
  verdict=$(awk -v r="$ratio" -v g="$target" 'BEGIN {print (r <= g) ? "met" : "MISSED"}')
  printf '%-44s %9.2f %9.2f %6.2f %5.2f-%-5.2f %6.1f %8s  %s\n' "$shown" "$(awk -v t="$t" 'BEGIN {print t * 1000}')" \
    "$(awk -v b="$b" 'BEGIN {print b * 1000}')" "$ratio" "$low" "$high" "$target" "$mem_shown" "$verdict"
  # Three decimals, so that a ratio just over its target never reads as equal to it.
  [[ $verdict == met ]] || missed+=("$shown: ratio $(printf '%.3f' "$ratio") over the target $target")
done

# Caddywick: the window shown after the start, the viewer after View.
caddy_rows() {
  local file=$1 what
  for what in caddywick_window_shown caddywick_viewer_shown; do
    awk -v w="$what" '$1 == w {print $2}' "$file"
  done
}
echo
declare -a window_ms=() viewer_ms=()
caddy_source=""
if [[ $CADDY_RUNS -gt 0 && -x $bin/caddywick && -x $build/tests/caddywick_close_window ]] &&
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
  for ((k = 0; k < CADDY_RUNS; ++k)); do
    if caddywick/e2e/run_e2e.sh "$bin" "$build/tests/caddywick_close_window" "$PWD" "$data/e2e-$k" \
      >"$data/e2e.log" 2>&1; then
      mapfile -t figures < <(caddy_rows "$data/e2e-$k/caddywick-e2e-timings.txt")
      window_ms+=("${figures[0]}") viewer_ms+=("${figures[1]}")
    fi
  done
  caddy_source="${#window_ms[@]} runs of caddywick/e2e/run_e2e.sh under Xvfb"
elif [[ -f $build/screenshots/caddywick-e2e-timings.txt ]]; then
  mapfile -t figures < <(caddy_rows "$build/screenshots/caddywick-e2e-timings.txt")
  window_ms=("${figures[0]}") viewer_ms=("${figures[1]}")
  caddy_source="the last ctest -R caddywick_e2e, $(date -u -r "$build/screenshots/caddywick-e2e-timings.txt" '+%Y-%m-%d %H:%M UTC')"
fi
printf '%-44s %9s %11s %6s\n' "Caddywick" "median" "spread" "target"
printf '%-44s %9s %11s %6s\n' "" "ms" "ms" "ms"
if [[ ${#window_ms[@]} -gt 0 ]]; then
  for what in "window shown after the start|100|window_ms" "viewer shown after View|150|viewer_ms"; do
    IFS='|' read -r name target var <<<"$what"
    declare -n values=$var
    m=$(median "${values[@]}")
    low=$(printf '%s\n' "${values[@]}" | sort -g | head -n 1)
    high=$(printf '%s\n' "${values[@]}" | sort -g | tail -n 1)
    verdict=$(awk -v m="$m" -v g="$target" 'BEGIN {print (m <= g) ? "met" : "MISSED"}')
    printf '%-44s %9.0f %5.0f-%-5.0f %6d  %s\n' "$name" "$m" "$low" "$high" "$target" "$verdict"
    [[ $verdict == met ]] || missed+=("Caddywick $name: ${m} ms over the target $target ms")
    unset -n values
  done
  echo "(from $caddy_source)"
else
  echo "not measured here: run ctest --test-dir $build -R caddywick_e2e (it writes" \
    "$build/screenshots/caddywick-e2e-timings.txt), or give CADDY_RUNS with Xvfb, xdotool and import installed"
fi

# --- scaling -------------------------------------------------------------------
echo
printf '%-36s %-17s %-17s %-17s %-18s %s\n' "scaling: ratio (spread)" "1 MiB" "64 MiB" "1 GiB" \
  "peak MiB 1M/64M/1G" "memory target"
for row in "${rows[@]}"; do
  IFS='|' read -r name target mem_target main sizes _ <<<"$row"
  [[ $mem_target == - ]] && continue
  line=$(printf '%-36s' "$name")
  for size in 1M 64M 1G; do
    r=${result[$name@$size]:-}
    if [[ -z $r ]]; then
      line+=$(printf ' %-17s' "-")
    elif [[ $r == failed* ]]; then
      line+=$(printf ' %-17s' "failed")
    else
      read -r _ _ ratio low high <<<"$r"
      line+=$(printf ' %-17s' "$(printf '%.2f (%.2f-%.2f)' "$ratio" "$low" "$high")")
    fi
  done
  s=${peak_kib[$name@1M]} m=${peak_kib[$name@64M]} g=${peak_kib[$name@1G]}
  # Flat: no more than 256 KiB more at 1 GiB than at 64 MiB (a buffer that
  # grows with the input would take 16 times as much), and under the target
  # at every size.
  memory_verdict=$(awk -v s="$s" -v m="$m" -v g="$g" -v t="$mem_target" 'BEGIN {
    high = s; if (m > high) high = m; if (g > high) high = g
    print (high < t * 1024 && g - m < 256) ? "met" : "MISSED"
  }')
  line+=$(printf ' %-18s %s' "$(mib "$s")/$(mib "$m")/$(mib "$g")" "flat, < $mem_target: $memory_verdict")
  echo "$line"
  [[ $memory_verdict == met ]] ||
    missed+=("${name%% /*}: peak memory $(mib "$s")/$(mib "$m")/$(mib "$g") MiB, not flat under $mem_target MiB")
done
echo "(the listers stop reading at the program's end: their inputs are the real program padded to each" \
  "size, timed on the program itself above)"

# --- the outputs ---------------------------------------------------------------
# Each program once more on each input, its output checked: tamsel's against
# what the formats say, orvane's against the checksums of the text it gave
# before its conversion was made to overlap (the same bytes since).
declare -A orvane_text=(
  [1M]=5ab710a32b2bc3b9f6f77b951ad84d3975f33b12f92a992c19c188d4b435b88d
  [64M]=864223252922d89904c0155f93d04e1b224de10504b9f6b983144e305cc4832b
  [256M]=8ff5b88df94ddeddccb5ab4daeea06baf722066781bf0f8a5695c40bcfeed35b
  [1G]=b0983c194c98218a7808593ebe1b97ffc01896f7389b03fd1cc88d123a292831
)
echo
checked=0
check() {
  checked=$((checked + 1))
  "$@" || missed+=("outputs: $check_what differs")
}
for size in 1M 64M 1G; do
  have tamsel || break
  in=$data/snap-$size.81
  "$bin/tamsel" "$in" "$data/out.p" 81 >/dev/null
  check_what="tamsel .81 -> .P (${label[$size]})"
  check cmp -s "$data/out.p" <(cat "$in"; printf '\x0b')
  "$bin/tamsel" "$in" "$data/out.p" CHECKSUM >/dev/null
  xor=$("$tools/copy_baseline" --xor "$in" /dev/stdout | tail -c 1 | od -An -tx1 | tr -d ' ')
  check_what="tamsel .81 -> .P CHECKSUM (${label[$size]})"
  check cmp -s "$data/out.p" <(cat "$in"; printf "\\x$xor")
  "$bin/tamsel" "$data/snap-$size.p" "$data/out.81" P >/dev/null
  check_what="tamsel .P -> .81 (${label[$size]})"
  check cmp -s "$data/out.81" <(head -c -1 "$in")
  rm -f "$data/out.p" "$data/out.81"
done
for size in 1M 64M 256M 1G; do
  have orvane || break
  "$bin/orvane" "$data/listing-$size.l" "$data/out.txt" >/dev/null
  check_what="orvane (${label[$size]})"
  check test "$(sha256sum <"$data/out.txt" | cut -d' ' -f1)" = "${orvane_text[$size]}"
  rm -f "$data/out.txt"
done
# zxinspect's reports, text and JSON, of the full program and (with the
# corpus) of the real one and the real one padded to 1 MiB, against the
# SHA-256 of the reports zxinspect gave before its reading and writing were
# made leaner, with the autorun line (text) and member (JSON) added since. The files are named relatively, as the
# reports show the name given.
declare -A zxinspect_report=(
  [full81.p]=37425d83dd26016bebe5bd54e7b903243378e99442d95ecb7e1482a08ae9cbba
  [--json full81.p]=1366e156731289b7922e9ca0a54f248f3d352acd66044171e59960df5918fcdf
  [real81.p]=2532a2ac8fc82a39ca5b45c5674786696671625d95a1c27a7699db1cff20bd23
  [--json real81.p]=fdb1a0da8e5cdc0bc8b98684dab183a79535df372b1683b8328c2e97e6450f44
  [real81-1M.p]=208e694488b357417880f0e08a7b08983a7685942bebe3b26e417f6501a0bd8e
  [--json real81-1M.p]=1fa0677388ad173e452c2ed7beb267c91edb26665a5ddffd2e496652815aef96
)
if have zxinspect; then
  for words in "full81.p" "--json full81.p" "real81.p" "--json real81.p" "real81-1M.p" "--json real81-1M.p"; do
    [[ $words == *real81* && $real81 == no\ corpus* ]] && continue
    check_what="zxinspect $words"
    # shellcheck disable=SC2086  # the options and the file are words
    check test "$(cd "$data" && "$bin/zxinspect" $words | sha256sum | cut -d' ' -f1)" = "${zxinspect_report[$words]}"
  done
fi
echo "outputs checked: $checked"

# --- the micro-benchmarks ------------------------------------------------------
if [[ $MICRO == 1 && -x $tools/zx_benchmarks ]]; then
  echo
  echo "$tools/zx_benchmarks --benchmark_repetitions=5 --benchmark_report_aggregates_only=true" \
    "(medians), load average $(cut -d' ' -f1-3 /proc/loadavg)"
  "$tools/zx_benchmarks" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/_median/ {name = $1; sub(/_median$/, "", name); rate = ""
      for (i = 2; i <= NF; ++i) if ($i ~ /^bytes_per_second=/) { rate = $i; sub(/^bytes_per_second=/, "", rate) }
      printf "%-48s %s\n", name, rate}'
fi

echo
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; $((SECONDS - started)) s"
if [[ ${#missed[@]} -eq 0 ]]; then
  echo "every target met"
else
  for line in "${missed[@]}"; do
    echo "MISSED: $line"
  done
fi
