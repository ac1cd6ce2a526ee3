#!/usr/bin/env bash
# qbxsetup export --vcard on a large company book against khard listing the
# same contacts: builds an optimised qbxsetup, fills a scratch suite with N
# generated contacts (every field used), then times the export into one
# file, the export into a --vdir folder (all cards new, then all unchanged)
# and `khard list --parsable` of that folder.
#
#   bench/vcard_export.sh [N]      (default 100000)
#
# The last line: vcard N=... export-s=X vdir-new-s=Y vdir-same-s=Z
#   khard-list-s=K khard/export=R (R is the speed-up of the export into one
#   file over khard's listing; the goal is at least 10) csv-import-s=C
#   vcard-import-s=V vcard/csv-import=I (the goal is at most 2).
set -euo pipefail

n=${1:-100000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench-vcard
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQBX_SANITIZE=OFF \
  -DQBX_TESTS=OFF -DQBX_BENCH=OFF >/dev/null
cmake --build "$build" --target qbxsetup >/dev/null
q=$build/bin/qbxsetup

work=$(mktemp -d "${TMPDIR:-/tmp}/qbx-vcard-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$q" init s >/dev/null
# Field n in column n, so that the generated lines fill every field.
python3 - "$n" <<'PY'
import sys
n = int(sys.argv[1])
use = bytearray(524)
offsets = [8, 29, 50, 55, 76, 117, 158, 199, 240, 257, 266, 302, 338, 379, 420] + \
          [461 + 7 * i for i in range(9)]
for field, off in enumerate(offsets, 1):
    text = str(field).encode()
    use[off] = len(text)
    use[off + 1:off + 1 + len(text)] = text
open('s/DATA/CFLDUSE.DAT', 'wb').write(use)
with open('contacts.csv', 'w', encoding='utf-8') as f:
    for i in range(n):
        f.write(','.join('"%s"' % v for v in [
            'Ren\u00e9%d' % i, 'Smith%d' % (i % 997), 'Dr', 'Buyer, Sales',
            'Company %d Ltd' % (i % 5000), '%d High Street' % i, 'Unit %d' % (i % 40),
            'Ashmoor', 'Northwold', 'LW%d 9WL' % (i % 99), '01288 %06d' % i,
            '01288 %06d' % (i + 1), 'Mail ren%d@firm.example' % i, 'Second line; of notes',
            'Closed Mondays', 'TRADE', '', 'NORTH']) + '\r\n')
PY
"$q" import contacts.csv --suite s >/dev/null

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  python3 -c "print('%.2f' % ($end - $start))"
}
export_s=$(seconds "$q" export --vcard -o all.vcf --suite s)
vdir_new_s=$(seconds "$q" export --vcard --vdir cards --suite s)
vdir_same_s=$(seconds "$q" export --vcard --vdir cards --suite s)
printf '[addressbooks]\n[[firm]]\npath = %s/cards\n[general]\neditor = /bin/true\nmerge_editor = /bin/true\n' \
  "$work" >khard.conf
khard_s=$(seconds khard -c khard.conf list --parsable)
# The import of the same cards against the comma-delimited import of the
# same contacts, each into an empty book (goal: within 2 times).
"$q" init c >/dev/null
cp s/DATA/CFLDUSE.DAT c/DATA/
"$q" init v >/dev/null
csv_in_s=$(seconds "$q" import contacts.csv --suite c)
vcard_in_s=$(seconds "$q" import all.vcf --suite v)
in_ratio=$(python3 -c "print('%.2f' % ($vcard_in_s / max($csv_in_s, 0.01)))")
ratio=$(python3 -c "print('%.1f' % ($khard_s / max($export_s, 0.01)))")
echo "vcard N=$n export-s=$export_s vdir-new-s=$vdir_new_s vdir-same-s=$vdir_same_s" \
  "khard-list-s=$khard_s khard/export=$ratio csv-import-s=$csv_in_s" \
  "vcard-import-s=$vcard_in_s vcard/csv-import=$in_ratio"
