#!/usr/bin/env bash
# Time and peak memory of zintra-calc on hostile inputs: the files that once
# exhausted memory, hung or overflowed the stack, each refused now with a
# message (or, at the limits, read).
#
#   bash bench/hostile/hostile.sh [ZINTRA_CALC]   (default build/dev/tools/zintra-calc)
#
# Prints one line per input: seconds, peak resident memory and the message
# (or the signal that ended the run).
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

# OLE2 compound documents (version 4, 4096-byte sectors) of a directory only:
# nested storages, a chain of siblings, balanced trees at and over the
# entry limit.
import struct
def entry(name, kind, left=0xFFFFFFFF, right=0xFFFFFFFF, child=0xFFFFFFFF):
    n = (name + '\0').encode('utf-16-le')
    return (n.ljust(64, b'\0') + struct.pack('<HBBIII', len(n), kind, 1, left, right, child)
            + b'\0' * 36 + struct.pack('<IQ', 0xFFFFFFFE, 0))
def ole(entries):
    size, per = 4096, 32
    dsec = (len(entries) + per - 1) // per
    nfat = 1
    while (dsec + nfat + 1023) // 1024 > nfat:
        nfat += 1
    fat = [0xFFFFFFFD] * nfat + [nfat + i + 1 if i + 1 < dsec else 0xFFFFFFFE for i in range(dsec)]
    fat += [0xFFFFFFFF] * (nfat * 1024 - len(fat))
    h = b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16 + struct.pack('<HHHHH', 0x3E, 4, 0xFFFE, 12, 6)
    h += b'\0' * 6 + struct.pack('<9I', dsec, nfat, nfat, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    h += struct.pack('<109I', *(list(range(nfat)) + [0xFFFFFFFF] * (109 - nfat)))
    return h.ljust(size, b'\0') + struct.pack('<%dI' % len(fat), *fat) + b''.join(entries).ljust(dsec * size, b'\0')
def nested(n):
    return [entry('Root Entry', 5, child=1)] + [entry('S%d' % i, 1, child=i + 1 if i < n else 0xFFFFFFFF) for i in range(1, n + 1)]
def chain(n):
    return [entry('Root Entry', 5, child=1)] + [entry('E%d' % i, 2, right=i + 1 if i < n else 0xFFFFFFFF) for i in range(1, n + 1)]
def balanced(n, name='E%06d', kind=2):
    links = [None] * (n + 1)
    todo = [(1, n)]
    while todo:
        lo, hi = todo.pop()
        mid = (lo + hi) // 2
        links[mid] = ((lo + mid - 1) // 2 if lo <= mid - 1 else 0xFFFFFFFF, (mid + 1 + hi) // 2 if mid + 1 <= hi else 0xFFFFFFFF)
        if lo <= mid - 1: todo.append((lo, mid - 1))
        if mid + 1 <= hi: todo.append((mid + 1, hi))
    return [entry('Root Entry', 5, child=(1 + n) // 2)] + [entry(name % i, kind, *links[i]) for i in range(1, n + 1)]
open(d + '/ole-nested-50000.spc', 'wb').write(ole(nested(50000)))
open(d + '/ole-chain-50000.spc', 'wb').write(ole(chain(50000)))
open(d + '/ole-balanced-100000.spc', 'wb').write(ole(balanced(100000)))
open(d + '/ole-balanced-9999.spc', 'wb').write(ole(balanced(9999)))
open(d + '/ole-storages-9999.spc', 'wb').write(ole(balanced(9999, 'DataStorage%d', 1)))
# A GRAMS SPC XYXY multifile of 5,000 one-point subfiles (200 KB), each at
# its own wavelength: --read-spectrum's table has 5,000 rows of 5,000 cells.
g = bytearray(512)
g[0], g[1], g[3], g[28], g[29] = 0x04 | 0x40 | 0x80, 0x4B, 0x80, 3, 2
struct.pack_into('<i', g, 24, 5000)
for i in range(5000):
    g += b'\0\x80' + b'\0' * 14 + struct.pack('<i', 1) + b'\0' * 12 + struct.pack('<ff', 380 + i * 0.08, 0.5)
open(d + '/grams-xyxy-5000.spc', 'wb').write(bytes(g))
PY
mkfifo "$work/fifo.sp"

run() {
  local mode=$1 input=$2 path
  case $input in /*) path=$input ;; *) path=$work/$input ;; esac
  result=$( (ulimit -v $((4 << 20)); timeout 60 /usr/bin/time -o "$work/time" -f '%e s %M KiB' "$calc" "$mode" "$path") 2>&1 >/dev/null)
  printf '%-24s %-18s %s\n' "$(basename "$input")" "$(grep -o '^[0-9.]* s [0-9]* KiB' "$work/time")" \
    "$(echo "$result" | sed "s#$work/##" | tr '\n' ' ' | cut -c1-140) $(grep -o 'signal [0-9]*' "$work/time")"
}
for input in sets-1e9.sp sets-1e7.sp wide-20001.csv short-lines-64MiB.csv two-columns-64MiB.csv /dev/zero fifo.sp \
             ole-nested-50000.spc ole-chain-50000.spc ole-balanced-100000.spc ole-balanced-9999.spc \
             ole-storages-9999.spc; do
  run --spectra "$input"
done
run --read-spectrum grams-xyxy-5000.spc
