#!/usr/bin/env bash
# Time and peak memory of zintra-calc on hostile inputs: the files that once
# exhausted memory or hung, each refused now with a message.
#
#   bash bench/hostile/hostile.sh [ZINTRA_CALC]   (default build/dev/tools/zintra-calc)
#
# Prints one line per input: seconds, peak resident memory and the message.
# Each run has a 4 GiB address-space limit and 60 s, so a regression shows
# as a failure rather than taking the machine down.
set -uo pipefail
cd "$(dirname "$0")/../.."
calc=${1:-build/dev/tools/zintra-calc}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
bands = ' '.join('SPEC_%d' % nm for nm in range(380, 785, 5))
def sp(sets):
    return ('CGATS.17\nNUMBER_OF_FIELDS 82\nBEGIN_DATA_FORMAT\nSAMPLE_NAME %s\nEND_DATA_FORMAT\n'
            'NUMBER_OF_SETS %s\nBEGIN_DATA\nUno%s\nEND_DATA\n' % (bands, sets, ' 50' * 81))
open(d + '/sets-1e9.sp', 'w').write(sp('"1e9"'))
open(d + '/sets-1e7.sp', 'w').write(sp('"1e7"'))
open(d + '/wide-20001.csv', 'w').write(','.join(['1'] * 20001) + '\n' + '1\n' * 20000)
open(d + '/short-lines-64MiB.csv', 'w').write('1\n' * (32 << 20))
with open(d + '/two-columns-64MiB.csv', 'w') as f:
    f.write('nm;A\n')
    f.write('380;0,1\n' * ((64 << 20) // 8 - 1))
PY
mkfifo "$work/fifo.sp"

for input in sets-1e9.sp sets-1e7.sp wide-20001.csv short-lines-64MiB.csv two-columns-64MiB.csv /dev/zero fifo.sp; do
  case $input in /*) path=$input ;; *) path=$work/$input ;; esac
  result=$( (ulimit -v $((4 << 20)); timeout 60 /usr/bin/time -f '%e s %M KiB' "$calc" --spectra "$path") 2>&1 >/dev/null)
  printf '%-24s %s\n' "$(basename "$input")" "$(echo "$result" | tr '\n' ' ' | cut -c1-160)"
done
