#!/usr/bin/env bash
# Runs the README's transcripts and compares what the programs print with
# what the README shows: readme_examples.sh SOURCE_DIR BUILD_DIR [README].
#
# A transcript is a fenced block tagged "console". A line "$ command" is run
# by bash; the lines after it, up to the next command, are its output
# (standard output and standard error as a terminal shows them), compared
# whole. "..." in a line stands for any text, a line "..." alone for any
# lines, none included. The exit code is not compared.
# A command starting with firmbook or homebook takes the screen: it runs on
# an 80 x 25 tmux screen, each line shown must appear on it, and then Esc is
# pressed until the program ends.
#
# Every block runs in a shell of its own, in a scratch copy of what
# ./run.sh needs, with HOME a scratch directory, the built programs first on
# PATH, ./run.sh running the test build (QBX_RUN_BUILD) and a resident scope
# of its own (no CHIMEBOX of the user's is met).
set -uo pipefail

source_dir=$1
build_dir=$2
readme=${3:-$source_dir/README.md}

# Short: the suite's paths are stored in at most 40 characters.
work=$(mktemp -d /tmp/qbxr.XXXXXX)
export QBX_README_WORK=$work
export QBX_README_TMUX="qbxreadme$$"
trap 'tmux -L "$QBX_README_TMUX" kill-server 2>/dev/null; rm -rf "$work"' EXIT

# What ./run.sh needs, and the test build as build/test.
repo=$work/repo
mkdir -p "$repo/scripts" "$repo/tools/qbxsetup" "$repo/build" "$work/home"
cp "$source_dir/run.sh" "$repo/"
cp "$source_dir/scripts/demo-suite.sh" "$source_dir/scripts/deps.sh" "$repo/scripts/"
cp "$source_dir"/tools/qbxsetup/demo_*.csv "$repo/tools/qbxsetup/"
ln -s "$build_dir" "$repo/build/test"

export HOME=$work/home
export PATH="$build_dir/bin:$PATH"
export QBX_RUN_BUILD=build/test
export QBX_RESIDENT_SCOPE="readme$$"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset QBXUSER QBXUSERNO TMUX NO_COLOR
for v in $(compgen -e | grep '^QBX_DRIVE_'); do unset "$v"; done

# True when the text $1 matches the shown line $2 ("..." any text).
line_matches() {
  local rest=$1 shown=$2 part first=1
  while [[ $shown == *...* ]]; do
    part=${shown%%...*}
    shown=${shown#*...}
    if ((first)); then
      [[ $rest == "$part"* ]] || return 1
      rest=${rest:${#part}}
      first=0
    else
      [[ $rest == *"$part"* ]] || return 1
      rest=${rest#*"$part"}
    fi
  done
  if ((first)); then [[ $rest == "$shown" ]]; else [[ $rest == *"$shown" ]]; fi
}

# True when the lines got[i..] match the lines shown[j..].
lines_match() {
  local i=$1 j=$2 k
  if ((j == ${#shown_lines[@]})); then ((i == ${#got_lines[@]})); return; fi
  if [[ ${shown_lines[j]} == ... ]]; then
    for ((k = i; k <= ${#got_lines[@]}; k++)); do lines_match "$k" $((j + 1)) && return 0; done
    return 1
  fi
  ((i < ${#got_lines[@]})) && line_matches "${got_lines[i]}" "${shown_lines[j]}" &&
    lines_match $((i + 1)) $((j + 1))
}

fail() {
  {
    echo "$1"
    echo "  the README shows:"
    sed 's/^/    | /' "$2"
    echo "  the program gave:"
    sed 's/^/    | /' "$3"
  } >>"$QBX_README_WORK/failures"
}

# qbx_check SHOWN GOT WHERE: the output against the lines shown.
qbx_check() {
  mapfile -t shown_lines <"$1"
  mapfile -t got_lines <"$2"
  lines_match 0 0 || fail "$3" "$1" "$2"
}

# qbx_screen SHOWN COMMAND_FILE WHERE: the command on a tmux screen.
qbx_screen() {
  local sock=$QBX_README_TMUX screen=$QBX_README_WORK/screen tries line all
  : >"$screen"
  tmux -L "$sock" kill-server 2>/dev/null
  tmux -L "$sock" -f /dev/null new-session -d -s s -x 80 -y 25 -c "$PWD" "$(cat "$2")" ||
    { fail "$3 (tmux would not start)" "$1" "$screen"; return; }
  mapfile -t shown_lines <"$1"
  for ((tries = 0; tries < 100; tries++)); do
    tmux -L "$sock" capture-pane -p -t s >"$screen.now" 2>/dev/null || break
    mv "$screen.now" "$screen"
    all=1
    for line in "${shown_lines[@]}"; do
      grep -qF -- "$line" "$screen" || { all=0; break; }
    done
    ((all)) && break
    sleep 0.1
  done
  ((all)) || fail "$3" "$1" "$screen"
  for ((tries = 0; tries < 50; tries++)); do
    tmux -L "$sock" has-session -t s 2>/dev/null || break
    ((tries % 5 == 0)) && tmux -L "$sock" send-keys -t s Escape
    sleep 0.1
  done
  tmux -L "$sock" kill-server 2>/dev/null
}
export -f line_matches lines_match fail qbx_check qbx_screen

# Each block becomes a script of its own.
blocks=0
in_block=0
number=0
while IFS= read -r text || [ -n "$text" ]; do
  number=$((number + 1))
  if ((!in_block)); then
    if [[ $text == '```console' ]]; then
      in_block=1
      blocks=$((blocks + 1))
      script=$work/block$blocks.sh
      echo "cd \"$repo\" || exit 1" >"$script"
      commands=0
      id=
    fi
    continue
  fi
  if [[ $text == '```' ]]; then
    in_block=0
    continue
  fi
  if [[ $text == '$ '* ]]; then
    commands=$((commands + 1))
    id=$work/b$blocks.c$commands
    command=${text#'$ '}
    : >"$id.shown"
    where="README.md:$number: $command"
    if [[ $command =~ ^(firmbook|homebook)( |$) ]]; then
      printf '%s\n' "$command" >"$id.cmd"
      printf 'qbx_screen %q %q %q\n' "$id.shown" "$id.cmd" "$where" >>"$script"
    else
      printf '{ %s\n} >%q 2>&1 </dev/null\n' "$command" "$id.got" >>"$script"
      printf 'qbx_check %q %q %q\n' "$id.shown" "$id.got" "$where" >>"$script"
    fi
  elif [ -n "${id:-}" ]; then
    printf '%s\n' "$text" >>"$id.shown"
  fi
done <"$readme"

if ((blocks == 0)); then
  echo "no console blocks in $readme"
  exit 1
fi
for ((b = 1; b <= blocks; b++)); do
  bash "$work/block$b.sh"
done
if [ -s "$work/failures" ]; then
  cat "$work/failures"
  exit 1
fi
echo "$blocks README transcripts as shown"
