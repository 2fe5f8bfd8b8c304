#!/usr/bin/env python3
# Writes one measured spectrum (hp-chemstation-link.jdx, its first block,
# 380 to 780 nm, rounded to 4 decimals) in each form of ##XYDATA=(X++(Y..Y)):
# AFFN with decimals, PAC, SQZ, DIF and DIFDUP, so that the reader can be
# shown to read every form to the same values. Run from this folder:
#   python3 make_forms.py
import re

lines = open("hp-chemstation-link.jdx", newline="").read().splitlines()
points = []
for line in lines[24:]:
    if line.startswith("##"):
        break
    x, y = line.split()
    if 380 <= float(x) <= 780:
        points.append((int(x), round(float(y) * 10000)))

def sqz(v, zero="@", pos="A", neg="a"):
    if v == 0:
        return zero
    digits = str(abs(v))
    return chr(ord(pos if v > 0 else neg) + int(digits[0]) - 1) + digits[1:]

def dif(v):
    return sqz(v, "%", "J", "j")

def dup(n):
    digits = str(n)
    return ("s" if digits[0] == "9" else chr(ord("S") + int(digits[0]) - 1)) + digits[1:]

def header(form, yfactor):
    return [
        "##TITLE=marstoja_XY1b_1 " + form,
        "##JCAMP-DX=4.24",
        "##DATA TYPE=UV/VIS SPECTRUM",
        "##ORIGIN=Hewlett-Packard ChemStation, rewritten in " + form + " form",
        "##OWNER=",
        "##XUNITS=NANOMETERS",
        "##YUNITS=ABSORBANCE",
        "##XFACTOR=1",
        "##YFACTOR=" + yfactor,
        "##FIRSTX=380",
        "##LASTX=780",
        "##DELTAX=1",
        "##NPOINTS=%d" % len(points),
        "##FIRSTY=%.4f" % (points[0][1] / 10000),
        "##XYDATA=(X++(Y..Y))",
    ]

def write(name, form, yfactor, body):
    with open(name, "w", newline="") as f:
        f.write("\r\n".join(header(form, yfactor) + body + ["##END="]) + "\r\n")

def fixed(text_of, per_line, sep):
    body = []
    for i in range(0, len(points), per_line):
        chunk = points[i:i + per_line]
        body.append(str(chunk[0][0]) + sep + sep.join(text_of(y) for _, y in chunk))
    return body

def decimal(y):
    sign = "-" if y < 0 else ""
    return "%s%d.%04d" % (sign, abs(y) // 10000, abs(y) % 10000)

write("form-affn.jdx", "AFFN", "1", fixed(decimal, 8, " "))
write("form-pac.jdx", "PAC", "1E-4",
      [re.sub(r" (?=\d)", "+", l).replace(" -", "-") for l in fixed(str, 12, " ")])
write("form-sqz.jdx", "SQZ", "1E-4", fixed(sqz, 14, ""))

def difference_lines(with_dup):
    body, i = [], 0
    ys = [y for _, y in points]
    line = str(points[0][0]) + sqz(ys[0])
    i = 1
    while i < len(ys):
        d = ys[i] - ys[i - 1]
        run = 1
        while with_dup and i + run < len(ys) and ys[i + run] - ys[i + run - 1] == d:
            run += 1
        token = dif(d) + (dup(run) if run > 1 else "")
        if len(line) + len(token) > 60:
            body.append(line)
            line = str(points[i - 1][0]) + sqz(ys[i - 1])  # the Y check value
            continue
        line += token
        i += run
    body.append(line)
    body.append(str(points[-1][0]) + sqz(ys[-1]))
    return body

write("form-dif.jdx", "DIF", "1E-4", difference_lines(False))
write("form-difdup.jdx", "DIFDUP", "1E-4", difference_lines(True))
