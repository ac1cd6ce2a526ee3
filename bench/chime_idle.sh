#!/usr/bin/env bash
# The resident CHIMEBOX while idle: its resident set size and how often it
# wakes up, next to the system's own idle daemons (cron, atd) on the same
# machine. Builds an optimised chimebox, installs it in a tmux terminal of
# its own, leaves it alone for a while and reads /proc: every wake-up from
# sleep is a voluntary context switch.
#
#   bench/chime_idle.sh [seconds]      (default 20)
#
# cron and atd are measured when they already run on the machine; the
# benchmark never starts a system daemon itself.
set -euo pipefail

seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench-chime
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQBX_SANITIZE=OFF \
  -DQBX_TESTS=OFF -DQBX_BENCH=OFF >/dev/null
cmake --build "$build" --target chimebox >/dev/null

scratch=$(mktemp -d)
socket=qbx-bench-$$
declare -A pids
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$scratch"
  # The resident scope's vector table outlives its resident, which touches
  # it on its way out.
  local resident=${pids[chimebox]:-}
  for _ in $(seq 20); do
    [ -n "$resident" ] && [ -d "/proc/$resident" ] || break
    sleep 0.1
  done
  rm -f /dev/shm/qbx-"$(id -u)"-bench-$$-*
}
trap cleanup EXIT

# Fields of /proc/<pid>/status: resident set size in KiB and the context
# switches so far.
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
switches() {
  awk '/^voluntary_ctxt_switches:/ {v=$2} /^nonvoluntary_ctxt_switches:/ {n=$2} END {print v+n}' \
    "/proc/$1/status"
}

tmux -L "$socket" -f /dev/null new-session -d -s bench -x 80 -y 25 \
  "exec env QBX_RESIDENT_SCOPE=bench-$$ SHELL=/bin/sh PS1='[bench] ' ENV= $build/bin/chimebox"
for _ in $(seq 50); do
  tmux -L "$socket" capture-pane -p -t bench | grep -q '\[bench\]' && break
  sleep 0.1
done
pids[chimebox]=$(tmux -L "$socket" display-message -p -t bench '#{pane_pid}')

for daemon in cron atd; do
  pid=$(pgrep -xo "$daemon" || true)
  if [ -n "$pid" ]; then pids[$daemon]=$pid; fi
done

sleep 2  # past start-up
declare -A before
for name in "${!pids[@]}"; do before[$name]=$(switches "${pids[$name]}"); done
sleep "$seconds"

printf '%-10s %8s %14s\n' program "RSS KiB" "wake-ups/s"
for name in chimebox cron atd; do
  [ -n "${pids[$name]:-}" ] || continue
  pid=${pids[$name]}
  woken=$(( $(switches "$pid") - ${before[$name]} ))
  printf '%-10s %8s %14s\n' "$name" "$(rss_kb "$pid")" \
    "$(awk -v w="$woken" -v s="$seconds" 'BEGIN {printf "%.2f", w / s}')"
done
