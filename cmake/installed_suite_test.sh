#!/usr/bin/env bash
# The suite as a user gets it, run from the installed files alone:
#   installed_suite_test.sh install BUILD   cmake --install into a scratch
#       prefix; the main menu started from there finds FIRMBOOK beside it
#       with neither the build nor the prefix on the PATH.
#   installed_suite_test.sh package BUILD   cpack -G DEB; the package's
#       name, files and dependencies (every library a program loads is in a
#       package it depends on); unpacked with dpkg -x, qbxsetup init makes
#       a suite and firmbook opens its book there.
# Everything goes into one scratch directory, removed at the end.
set -euo pipefail
mode=$1
build=$2
programs=(quillbox phonebook firmbook homebook reminder alarm calendar chimebox chimeset qbxsetup)

# Short: the suite directory inside it is stored as a DOS path of at most
# 40 characters.
scratch=$(mktemp -d /tmp/qbxinst.XXXXXX)
socket=qbxinst$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The files a prefix must hold: every program and its page.
check_tree() {
  local prefix=$1
  for p in "${programs[@]}"; do
    [ -x "$prefix/bin/$p" ] || fail "$prefix/bin/$p is not installed"
    [ -f "$prefix/share/man/man1/$p.1.gz" ] || fail "the manual page $p.1.gz is not installed"
  done
  [ -f "$prefix/share/doc/quillbox/README.md" ] || fail "the README is not installed"
}

# tmux session running "$@" in directory $1 with a clean environment whose
# PATH is $2; its exit code lands in $scratch/exit.
start_session() {
  local dir=$1 path=$2
  shift 2
  printf '%s\n' "set -g status off" "set -g default-terminal tmux-256color" \
    "set -g escape-time 0" "set -g remain-on-exit on" >"$scratch/tmux.conf"
  rm -f "$scratch/exit"
  # shellcheck disable=SC2016 # the inner shell expands them
  tmux -L "$socket" -f "$scratch/tmux.conf" new-session -d -x 80 -y 25 -c "$dir" -- \
    env -i HOME="$scratch" PATH="$path" TERM=tmux-256color LANG=C.UTF-8 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    sh -c '"$@"; echo $? > "$0/exit.tmp" && mv "$0/exit.tmp" "$0/exit"' "$scratch" "$@"
}

screen() { tmux -L "$socket" capture-pane -p 2>/dev/null || true; }

wait_for() {
  local text=$1
  for _ in $(seq 150); do
    screen | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  screen >&2
  fail "the screen never showed \"$text\""
}

wait_for_exit() {
  for _ in $(seq 150); do
    if [ -f "$scratch/exit" ]; then
      [ "$(cat "$scratch/exit")" = 0 ] || fail "the program ended with $(cat "$scratch/exit")"
      tmux -L "$socket" kill-server 2>/dev/null || true
      return 0
    fi
    sleep 0.1
  done
  screen >&2
  fail "the program did not end"
}

keys() { tmux -L "$socket" send-keys "$@"; }

case "$mode" in
  install)
    prefix=$scratch/prefix
    cmake --install "$build" --prefix "$prefix" >/dev/null
    check_tree "$prefix"
    "$prefix/bin/qbxsetup" init "$scratch/quill" >/dev/null
    # The suite's program directory is the suite directory, which holds no
    # programs, and the PATH names none: only "beside the main menu" is left.
    start_session "$scratch/quill" /usr/bin:/bin "$prefix/bin/quillbox"
    wait_for "Company Address Book"
    keys c
    wait_for "[Company Address Book]"
    wait_for "Add  Update  Delete"
    keys Escape
    wait_for "[Main Menu]"
    keys Escape
    wait_for_exit
    ;;
  package)
    (cd "$build" && cpack -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1) ||
      { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
    deb=$(ls "$scratch"/pkg/quillbox_*.deb)
    [ "$(dpkg-deb -f "$deb" Package)" = quillbox ] || fail "the package is not named quillbox"
    listed=$(dpkg-deb -c "$deb")
    for p in "${programs[@]}"; do
      grep -q " \./usr/bin/$p\$" <<<"$listed" || fail "the package lacks usr/bin/$p"
      grep -q " \./usr/share/man/man1/$p\.1\.gz\$" <<<"$listed" || fail "the package lacks $p.1.gz"
    done
    depends=$(dpkg-deb -f "$deb" Depends)
    # The names alone, one a line: "a (>= 1), b | c" gives a, b and c.
    depended=$(tr ',' '\n' <<<"${depends//|/,}" | sed 's/^ *//; s/[ (].*//')
    root=$scratch/root
    dpkg -x "$deb" "$root"
    check_tree "$root/usr"
    # Every shared library a packaged program links (its NEEDED entries)
    # belongs to a package the package depends on; what those libraries
    # load in turn comes with their own packages' dependencies.
    for p in "${programs[@]}"; do
      needed=$(objdump -p "$root/usr/bin/$p" | awk '$1 == "NEEDED" { print $2 }')
      ldd "$root/usr/bin/$p" | awk '$3 ~ /^\// { print $1, $3 }' |
        while read -r name path; do
          if grep -qxF "$name" <<<"$needed"; then echo "$path"; fi
        done
    done | sort -u >"$scratch/libraries"
    [ -s "$scratch/libraries" ] || fail "ldd lists no library of the programs"
    while read -r lib; do
      # "pkg1, pkg2: path", the packages maybe with their architecture.
      owners=$(dpkg -S "*/$(basename "$lib")" 2>/dev/null | sed 's/: .*//; s/, /\n/g' |
        sed 's/:.*//' | sort -u)
      [ -n "$owners" ] || fail "no package holds $lib, which a program loads"
      grep -qxF -f <(echo "$owners") <<<"$depended" ||
        fail "$lib is of $(tr '\n' ' ' <<<"$owners")but none is in Depends: $depends"
    done <"$scratch/libraries"
    # A fresh user: the unpacked bin/ is the PATH, home is the scratch.
    "$root/usr/bin/qbxsetup" init "$scratch/quill" >/dev/null
    start_session "$scratch/quill" "$root/usr/bin:/usr/bin:/bin" firmbook
    wait_for "[Company Address Book]"
    wait_for "0 records"
    keys Escape
    wait_for_exit
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
echo "installed suite ($mode): ok"
