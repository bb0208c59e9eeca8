#!/usr/bin/env bash
# Times whole runs of the programs against plain copies of the same data, in
# one run, and prints the ratios and the peak memory of each program.
#
#   bench/compare.sh [BUILD_FOLDER]     (default: build)
#
# Needs hyperfine and GNU time (scripts/packages/bench.txt). The data is
# generated into a scratch folder under ${TMPDIR:-/tmp} and removed at the
# end: a 1 GiB .81 snapshot (and its .P), a 256 MiB assembler listing, a
# 1 MiB one, and the largest programs a ZX81 and a ZX80 can hold.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin=$build/bin
tools=$build/tools
for need in hyperfine /usr/bin/time; do
  command -v "$need" >/dev/null || { echo "compare.sh: $need is missing" >&2; exit 1; }
done
[[ -x $tools/make_bench_data ]] || { echo "compare.sh: build $build first" >&2; exit 1; }

data=$(mktemp -d "${TMPDIR:-/tmp}/zx-bench-XXXXXX")
trap 'rm -rf "$data"' EXIT
"$tools/make_bench_data" "$data" >/dev/null
head -c $((1 << 30)) /dev/urandom > "$data/big.81"
head -c $((1 << 20)) /dev/urandom > "$data/small.81"
cp "$data/big.81" "$data/big.p"
cp "$data/small.81" "$data/small.p"
head -c $((256 << 20)) /dev/urandom > "$data/big.l"
head -c $((1 << 20)) /dev/urandom > "$data/small.l"

# mean seconds of one shell command, by hyperfine (which takes off the
# shell's own start-up)
mean() {
  hyperfine --shell=bash --warmup 2 --runs "$RUNS" --export-csv "$data/t.csv" "$1" >/dev/null 2>&1
  awk -F, 'NR==2 {print $2}' "$data/t.csv"
}
# peak resident memory in MiB of one command
peak() {
  /usr/bin/time -f %M -o "$data/m.txt" bash -c "$1" >/dev/null 2>&1 || true
  awk 'END {printf "%.1f", $1 / 1024}' "$data/m.txt"
}
row() {  # name, command, baseline command
  local t b
  t=$(mean "$2")
  b=$(mean "$3")
  printf '%-36s %9.4f %9.4f %7.2f\n' "$1" "$t" "$b" "$(awk -v t="$t" -v b="$b" 'BEGIN {print t / b}')"
}
have() { [[ -x $bin/$1 ]]; }

echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(uname -sr)"
echo
printf '%-36s %9s %9s %7s\n' "program (input)" "seconds" "baseline" "ratio"
RUNS=5
if have tamsel; then
  row "tamsel .81 -> .P (1 GiB) / cat" "$bin/tamsel $data/big.81 $data/out.p 81" "cat $data/big.81 > $data/out.p"
  row "tamsel .P -> .81 (1 GiB) / cp" "$bin/tamsel $data/big.p $data/out.81 P" "cp $data/big.p $data/out.81"
fi
if have orvane; then
  row "orvane (256 MiB) / cat" "$bin/orvane $data/big.l $data/out.txt" "cat $data/big.l > $data/out.txt"
fi
RUNS=200
have quenby && row "quenby (full ZX81 program) / cat" "$bin/quenby $data/full81.p $data/out.txt" "cat $data/full81.p > $data/out.txt"
have glimmet && row "glimmet (full ZX81 program) / cat" "$bin/glimmet $data/full81.p > $data/out.txt" "cat $data/full81.p > $data/out.txt"
if have varrick && [[ -f $data/full80.o ]]; then
  row "varrick (full ZX80 program) / cat" "$bin/varrick $data/full80.o $data/out.txt" "cat $data/full80.o > $data/out.txt"
fi

echo
printf '%-36s %10s %10s\n' "peak memory (MiB)" "1 MiB" "1 GiB"
memory() {  # name, command with IN for the input
  printf '%-36s %10s %10s\n' "$1" "$(peak "${2//IN/$3}")" "$(peak "${2//IN/$4}")"
}
have quenby && memory "quenby" "$bin/quenby IN $data/out.txt" "$data/small.p" "$data/big.p"
have varrick && memory "varrick" "$bin/varrick IN $data/out.txt" "$data/small.p" "$data/big.p"
have glimmet && memory "glimmet" "$bin/glimmet IN > /dev/null" "$data/small.p" "$data/big.p"
have orvane && memory "orvane" "$bin/orvane IN $data/out.txt" "$data/small.l" "$data/big.l"
have tamsel && memory "tamsel .81 -> .P" "$bin/tamsel IN $data/out.p 81" "$data/small.81" "$data/big.81"
have tamsel && memory "tamsel .P -> .81 (holds the file)" "$bin/tamsel IN $data/out.81 P" "$data/small.p" "$data/big.p"
