#!/usr/bin/env bash
# Times whole runs of the programs against plain copies of the same data, side
# by side in one run, and prints the ratios and the peak memory of each
# program at two input sizes.
#
#   bench/compare.sh [BUILD_FOLDER]     (default: build)
#
# Needs hyperfine and GNU time (scripts/packages/bench.txt) and about 5 GiB
# of free space under ${TMPDIR:-/tmp}, where the data is made and removed
# again: 1 GiB .81 and .P snapshots, Orvane2 listings of 1 MiB, 256 MiB and
# 1 GiB, the largest programs a ZX81 and a ZX80 can hold, and those programs
# padded to 1 MiB and 1 GiB (the listers stop reading at the program's end).
#
# Every command runs without a shell, as a user starts it: the programs'
# banners go to /dev/null, their output into a file; cat writes its copy into
# a file too (`cat IN > OUT`, with the redirection done by hyperfine). Each
# command's old output is removed before each run, untimed, so every command
# writes a new file. Each program and its baseline are timed in alternating
# rounds. The times shown
# are medians over the rounds of each round's median, the ratio is the median
# of the rounds' ratios (the figure the target is checked against), and the
# fastest single runs and their ratio are shown beside them: on a busy machine
# the fastest runs are the steadier figure of the start-up floor.
#
# The environment can set ROUNDS and RUNS (rounds, and runs in a round, of the
# listers; default 15 and 20) and BIG_ROUNDS (rounds of the 1 GiB and 256 MiB
# rows, one run each after one warm-up run; default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin=$build/bin
tools=$build/tools
ROUNDS=${ROUNDS:-15}
RUNS=${RUNS:-20}
BIG_ROUNDS=${BIG_ROUNDS:-5}
for need in hyperfine /usr/bin/time; do
  command -v "$need" >/dev/null || { echo "compare.sh: $need is missing" >&2; exit 1; }
done
[[ -x $tools/make_bench_data ]] || { echo "compare.sh: build $build first" >&2; exit 1; }

data=$(mktemp -d "${TMPDIR:-/tmp}/zx-bench-XXXXXX")
trap 'rm -rf "$data"' EXIT
# hyperfine splits a command at blanks.
if [[ "$data$PWD/$bin" == *[[:space:]]* ]]; then
  echo "compare.sh: the scratch and build folders must have names without blanks" >&2
  exit 1
fi
have() { [[ -x $bin/$1 ]]; }

# --- the data --------------------------------------------------------------
"$tools/make_bench_data" "$data"
head -c $((1 << 30)) /dev/urandom > "$data/big.81"
head -c $((1 << 20)) /dev/urandom > "$data/small.81"
cp "$data/big.81" "$data/big.p"
cp "$data/small.81" "$data/small.p"
"$tools/make_bench_data" "$data" small.l $((1 << 20))
"$tools/make_bench_data" "$data" big.l $((256 << 20))
for size in 1M 1G; do  # sparse padding behind the program, never read
  cp "$data/full81.p" "$data/full81-$size.p" && truncate -s "$size" "$data/full81-$size.p"
  cp "$data/full80.o" "$data/full80-$size.o" && truncate -s "$size" "$data/full80-$size.o"
done

# --- timing ----------------------------------------------------------------
# median <numbers...>
median() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
# once RUNS OUTPUT WRITTEN COMMAND...: "median minimum" seconds of RUNS runs
# of COMMAND (no shell), its standard output into OUTPUT; empty when a run
# fails. The file WRITTEN (the command's output file) is removed before each
# run, untimed: hyperfine opens OUTPUT before its clock starts, so a program
# that truncates its own old output would pay for what cat is spared.
once() {
  local runs=$1 output=$2 written=$3
  shift 3
  local warmup=$((runs > 1 ? 3 : 1))
  if hyperfine -N --style none --warmup "$warmup" --runs "$runs" --output "$output" \
      --prepare "rm -f $written" --export-csv "$data/t.csv" -- "$*" \
      >/dev/null 2>"$data/hyperfine.err"; then
    awk -F, 'NR == 2 {print $4, $7}' "$data/t.csv"
  fi
}
# row NAME ROUNDS RUNS TARGET "COMMAND" OUTPUT WRITTEN "BASELINE" BASELINE_OUTPUT
#   BASELINE_WRITTEN (see once)
# The ratio is the median of the rounds' ratios: a program and its baseline
# timed next to each other see the same load on the machine.
row() {
  local name=$1 rounds=$2 runs=$3 target=$4 command=$5 output=$6 written=$7
  local baseline=$8 baseline_output=$9 baseline_written=${10}
  local -a ts=() bs=() rs=() tmins=() bmins=()
  local t b round
  for ((round = 0; round < rounds; ++round)); do
    t=$(once "$runs" "$output" "$written" "$command")
    b=$(once "$runs" "$baseline_output" "$baseline_written" "$baseline")
    if [[ -z $t || -z $b ]]; then
      printf '%-34s failed: %s\n' "$name" "$(tail -n 1 "$data/hyperfine.err")"
      return
    fi
    ts+=("${t% *}") bs+=("${b% *}") tmins+=("${t#* }") bmins+=("${b#* }")
    rs+=("$(awk -v t="${t% *}" -v b="${b% *}" 'BEGIN {print t / b}')")
  done
  awk -v n="$name" -v t="$(median "${ts[@]}")" -v b="$(median "${bs[@]}")" -v r="$(median "${rs[@]}")" \
    -v tm="$(printf '%s\n' "${tmins[@]}" | sort -g | head -n 1)" \
    -v bm="$(printf '%s\n' "${bmins[@]}" | sort -g | head -n 1)" -v g="$target" 'BEGIN {
    printf "%-34s %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f %7.1f  %s\n", n, t * 1000, b * 1000, r,
      tm * 1000, bm * 1000, tm / bm, g, (r <= g) ? "met" : "MISSED"
  }'
}

cpu=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
echo "Machine: $(nproc) CPUs ($cpu), $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)," \
  "$(uname -sr), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-34s %9s %9s %7s %9s %9s %7s %7s\n' "program (input) / baseline" "median" "baseline" "ratio" \
  "fastest" "baseline" "ratio" "target"
printf '%-34s %9s %9s %7s %9s %9s\n' "" "ms" "ms" "" "ms" "ms"
if have tamsel; then
  row "tamsel .81 -> .P (1 GiB) / cat" "$BIG_ROUNDS" 1 2.0 \
    "$bin/tamsel $data/big.81 $data/out.p 81" /dev/null "$data/out.p" \
    "cat $data/big.81" "$data/copy" "$data/copy"
  row "tamsel .P -> .81 (1 GiB) / cp" "$BIG_ROUNDS" 1 1.5 \
    "$bin/tamsel $data/big.p $data/out.81 P" /dev/null "$data/out.81" \
    "cp $data/big.p $data/copy" /dev/null "$data/copy"
  rm -f "$data/out.p" "$data/out.81" "$data/copy"
fi
if have orvane; then
  row "orvane (256 MiB) / cat" "$BIG_ROUNDS" 1 3.0 \
    "$bin/orvane $data/big.l $data/out.txt" /dev/null "$data/out.txt" \
    "cat $data/big.l" "$data/copy" "$data/copy"
  rm -f "$data/out.txt" "$data/copy"
fi
if have quenby; then
  row "quenby (full ZX81 program) / cat" "$ROUNDS" "$RUNS" 1.3 \
    "$bin/quenby $data/full81.p $data/out.txt" /dev/null "$data/out.txt" \
    "cat $data/full81.p" "$data/copy" "$data/copy"
fi
if have glimmet; then
  row "glimmet (full ZX81 program) / cat" "$ROUNDS" "$RUNS" 1.3 \
    "$bin/glimmet $data/full81.p" "$data/out.txt" "$data/out.txt" \
    "cat $data/full81.p" "$data/copy" "$data/copy"
fi
if have varrick; then
  row "varrick (full ZX80 program) / cat" "$ROUNDS" "$RUNS" 1.3 \
    "$bin/varrick $data/full80.o $data/out.txt" /dev/null "$data/out.txt" \
    "cat $data/full80.o" "$data/copy" "$data/copy"
fi

# --- peak memory -----------------------------------------------------------
# peak OUTPUT COMMAND...: peak resident memory of one run in KiB
peak() {
  local output=$1
  shift
  /usr/bin/time -f %M -o "$data/m.txt" "$@" >"$output" 2>/dev/null || true
  tail -n 1 "$data/m.txt"
}
# memory NAME KIND OUTPUT COMMAND-WITH-IN SMALL BIG: KIND "stream" must stay
# under 4 MiB at both sizes and grow by less than 256 KiB; KIND "whole" may
# hold the one copy of the input and at most 4 MiB more.
memory() {
  local name=$1 kind=$2 output=$3 command=$4 small=$5 big=$6
  local s b
  # shellcheck disable=SC2086  # the command is split into its words
  s=$(peak "$output" ${command//IN/$small})
  # shellcheck disable=SC2086
  b=$(peak "$output" ${command//IN/$big})
  awk -v n="$name" -v k="$kind" -v s="$s" -v b="$b" -v big="$(stat -c %s "$big")" 'BEGIN {
    if (k == "stream")
      ok = s < 4096 && b < 4096 && b - s < 256
    else
      ok = b - big / 1024 < 4096
    printf "%-34s %10.1f %10.1f  %s\n", n, s / 1024, b / 1024, ok ? "met" : "MISSED"
  }'
}
echo
printf '%-34s %10s %10s\n' "peak memory (MiB)" "1 MiB" "1 GiB"
have quenby && memory "quenby" stream /dev/null "$bin/quenby IN $data/out.txt" \
  "$data/full81-1M.p" "$data/full81-1G.p"
have glimmet && memory "glimmet" stream "$data/out.txt" "$bin/glimmet IN" \
  "$data/full81-1M.p" "$data/full81-1G.p"
have varrick && memory "varrick" stream /dev/null "$bin/varrick IN $data/out.txt" \
  "$data/full80-1M.o" "$data/full80-1G.o"
if have tamsel; then
  memory "tamsel .81 -> .P" stream /dev/null "$bin/tamsel IN $data/out.p 81" \
    "$data/small.81" "$data/big.81"
  rm -f "$data/out.p"
  memory "tamsel .P -> .81 (holds the file)" whole /dev/null "$bin/tamsel IN $data/out.81 P" \
    "$data/small.p" "$data/big.p"
  rm -f "$data/out.81"
fi
if have orvane; then
  rm -f "$data/big.81" "$data/big.p"
  "$tools/make_bench_data" "$data" huge.l $((1 << 30))
  memory "orvane" stream /dev/null "$bin/orvane IN $data/out.txt" "$data/small.l" "$data/huge.l"
fi
