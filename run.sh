#!/usr/bin/env bash
# Builds the suite, makes a demo installation in demo/ and runs a program in
# it: ./run.sh [quillbox|firmbook|homebook|phonebook|reminder|alarm|calendar|
# chimebox|chimeset|demo] [args...]. Without a program it runs the main menu; ./run.sh
# env prints the lines that set a shell up to run the programs by hand;
# ./run.sh --help says so.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'TEXT'
Usage: ./run.sh [PROGRAM [ARGUMENTS...]]
       ./run.sh env
       ./run.sh --help

Builds the suite (release build in build/release), makes a demo suite in
demo/ when there is none (GEN30.DAT, its data directory and the user Demo,
number 1, who signs on without a password; a company book of 320 addresses,
a private book of 60 and a few reminders dated from the day the demo was
made), and runs PROGRAM in it with ARGUMENTS.

Programs:
  quillbox    the main menu (the default): sign on as Demo, see the due
              reminders, start the other programs from it
  firmbook    the company address book (firmbook /S: its setup)
  homebook    the private address book (homebook /S: its setup)
  phonebook   the phone book: both books' entries by name or company
  reminder    the signed-on user's reminders
  calendar    the five-year calendar (calendar /M: monochrome)
  alarm       sets an alarm for CHIMEBOX (alarm /M: monochrome)
  chimebox    the resident alarm clock: hosts a shell whose screen alarms pop up on
  chimeset    an alarm from the command line: chimeset dd/mm/yy hh:mm message
  qbxsetup    makes suites and users, imports address files (qbxsetup --help)
  demo        the screen demo

By hand: ./run.sh env prints export lines for the demo suite (QBX_DRIVE_C,
the drive its paths are on; PATH with the built programs; QBXUSER and
QBXUSERNO of the user Demo). The programs start from the suite directory:

  eval "$(./run.sh env)"
  cd demo
  reminder
TEXT
}

case "${1:-}" in
  -h | --help)
    usage
    exit 0
    ;;
esac

# For env, standard output is the export lines alone.
if [ "${1:-}" = env ]; then exec 3>&1 1>&2; else exec 3>&1; fi

# QBX_RUN_BUILD names a build directory (in the checkout) to run as it is:
# nothing is installed or built, as the README's test needs.
if [ -n "${QBX_RUN_BUILD:-}" ]; then
  build=$QBX_RUN_BUILD
  if [ ! -x "$build/bin/qbxsetup" ]; then
    echo "run.sh: $build holds no built suite (QBX_RUN_BUILD)" >&2
    exit 1
  fi
else
  scripts/deps.sh
  build=build/release
  echo "Building the suite in $build ..."
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQBX_TESTS=OFF -DQBX_BENCH=OFF >/dev/null
  if ! log=$(cmake --build "$build" 2>&1); then
    echo "$log" >&2
    exit 1
  fi
fi

program=${1:-quillbox}
[ $# -gt 0 ] && shift
[ "$program" = demo ] && program=qbxdemo
exec 1>&3 3>&-
exec scripts/demo-suite.sh "$build" "$program" "$@"
