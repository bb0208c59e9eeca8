#!/usr/bin/env bash
# completion_live_test.sh COMPLETION_FILE SCRATCH_DIR
# Types command lines into a real interactive bash with bash-completion
# loaded (in a private tmux server), the completion installed under each
# program's name as the package installs it, and reads what the Tab key
# made of them.
set -uo pipefail

completion=$1
scratch=$2
loader=/usr/share/bash-completion/bash_completion
for need in tmux "$loader"; do
  if [[ $need == /* ]] && [[ ! -f $need ]] || [[ $need != /* ]] && ! command -v "$need" >/dev/null; then
    echo "FAIL: $need is missing (scripts/packages/packaging.txt names its package)" >&2
    exit 1
  fi
done

rm -rf "$scratch"
mkdir -p "$scratch/work" "$scratch/bin" "$scratch/data/bash-completion/completions"
for program in tamsel multiview Multiview; do
  printf '#!/bin/sh\n' >"$scratch/bin/$program"
  chmod +x "$scratch/bin/$program"
  cp "$completion" "$scratch/data/bash-completion/completions/$program"
done
touch "$scratch/work/frog.p" "$scratch/work/snap.81" "$scratch/work/notes.txt" "$scratch/work/list.txt"

server=zxtools-completion-$$
tmux_() { tmux -L "$server" "$@"; }
trap 'tmux_ kill-server 2>/dev/null' EXIT
tmux_ -f /dev/null new-session -d -x 200 -y 40 \
  "cd '$scratch/work' && env -i HOME='$scratch' TERM=xterm PATH='$scratch/bin:/usr/bin:/bin' \
   XDG_DATA_HOME='$scratch/data' INPUTRC=/dev/null bash --norc --noprofile -i"
failures=0

# screen: the pane's lines without the empty ones.
screen() { tmux_ capture-pane -p | sed '/^[[:space:]]*$/d'; }

# wait_for TEXT: waits (up to 10 s) until the pane shows TEXT; false if not.
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

tmux_ send-keys "PS1='$ '; source $loader; clear; echo ready" Enter
wait_for ready || { echo "FAIL: bash did not start" >&2; screen >&2; exit 1; }

# typed KEYS EXPECTED UNWANTED: types KEYS (send-keys arguments), then the
# pane must show the line EXPECTED and must not show UNWANTED.
typed() {
  local keys=$1 expected=$2 unwanted=${3:-}
  tmux_ send-keys C-u
  tmux_ send-keys "clear" Enter
  sleep 0.2
  # shellcheck disable=SC2086
  tmux_ send-keys $keys
  if ! wait_for "$expected"; then
    echo "FAIL: after typing [$keys] the terminal does not show [$expected]:" >&2
    screen >&2
    failures=$((failures + 1))
  elif [[ -n $unwanted ]] && screen | grep -qF -- "$unwanted"; then
    echo "FAIL: after typing [$keys] the terminal shows [$unwanted]:" >&2
    screen >&2
    failures=$((failures + 1))
  fi
  tmux_ send-keys C-c
}

# After "INFILE=" the input names complete, from the ZX81 files only.
typed "tamsel Space INFILE= Tab Tab" "snap.81" "notes.txt"
typed "tamsel Space INFILE=fr Tab" "tamsel INFILE=frog.p"
typed "tamsel Space frog.p Space OUTFILE= Tab Tab" "notes.txt"
# Multiview completes as multiview does: its keywords too.
typed "Multiview Space list.txt Space FONTN Tab" "Multiview list.txt FONTNAME"
typed "multiview Space list.txt Space FONTNAME Space Sp Tab" "multiview list.txt FONTNAME Spectrum"

if [[ $failures -ne 0 ]]; then
  echo "$failures live completion case(s) failed" >&2
  exit 1
fi
echo "the live completion cases pass"
