#!/usr/bin/env bash
# Runs a program of the suite in the demo installation demo/, creating it
# first when it is missing: a suite directory with GEN30.DAT, its data
# directory and one user, Demo (number 1), who is signed on for the run;
# its company and private address books are filled from the sample files
# in tools/qbxsetup, phone and fax numbers included, when they are missing,
# and Demo gets a few reminders dated from the day the suite is made.
# The program "env" prints the shell lines that set all this up instead.
set -euo pipefail
build=$1
program=$2
shift 2
top=$(pwd)
bin="$top/$build/bin"

if [ "$program" != env ] && [ ! -x "$bin/$program" ]; then
  echo "run.sh: there is no program named '$program'; these are built:" >&2
  (cd "$bin" && ls | grep -v -e '_tests$' -e '_bench$' | sed 's/^/  /') >&2
  exit 1
fi

# The demo suite is drive C:, so its paths stay short wherever the checkout is.
export QBX_DRIVE_C="$top/demo"
if [ ! -f demo/GEN30.DAT ]; then
  mkdir -p demo
  "$bin/qbxsetup" init demo --sign-on --owner "Demo installation" >/dev/null
  "$bin/qbxsetup" user add Demo 1 --suite demo >/dev/null
  "$bin/qbxsetup" demo-reminders Demo --suite demo >/dev/null
fi
samples="$top/tools/qbxsetup"
# The sample files name their columns, so the books' own field-use
# definitions stay as a user would find them.
address=Address1,Address2,Address3,Address4,PostCode
if [ ! -f demo/DATA/CNAMES30.DAT ]; then
  "$bin/qbxsetup" import "$samples/demo_contacts.csv" --suite demo \
    --columns "Title,First,Surname,Company,$address,PhoneNo,FaxNo" >/dev/null
fi
if [ ! -f demo/DATA/PNAMES30.DAT ]; then
  "$bin/qbxsetup" import --home "$samples/demo_private.csv" --suite demo \
    --columns "First,Surname,Title,$address,HomeNo,WorkNo" >/dev/null
fi
quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
if [ "$program" = env ]; then
  echo "export QBX_DRIVE_C=$(quote "$QBX_DRIVE_C")"
  echo "export PATH=$(quote "$bin"):\"\$PATH\""
  "$bin/qbxsetup" env Demo --suite demo
  echo "# Start the programs from the suite directory: cd $(quote "$top/demo")"
  exit 0
fi
cd demo
eval "$("$bin/qbxsetup" env Demo)"
export PATH="$bin:$PATH"
exec "$bin/$program" "$@"
