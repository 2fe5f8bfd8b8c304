#!/usr/bin/env bash
# The launcher, the AppStream metainfo and the man pages as the build made
# them: each passes its own validator, and they agree with one another.
# Usage: metadata.sh <build>/packaging <source>/packaging
set -euo pipefail
built=$1
source=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

shopt -s nullglob
desktops=("$built"/*.desktop)
metainfos=("$built"/*.metainfo.xml)
[[ ${#desktops[@]} -eq 1 ]] || { echo "FAIL: expected one launcher in $built"; exit 1; }
[[ ${#metainfos[@]} -eq 1 ]] || { echo "FAIL: expected one metainfo file in $built"; exit 1; }
desktop=${desktops[0]}
metainfo=${metainfos[0]}
id=$(basename "$desktop" .desktop)

desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses $metainfo"

key() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(key Name) == "ZINTRA" ]] || fail "launcher name: $(key Name)"
[[ $(key Exec) == "zintra" ]] || fail "the program takes no file argument, yet Exec is: $(key Exec)"
[[ $(key Icon) == "$id" ]] || fail "launcher icon $(key Icon), not $id"
[[ -n $(key Comment) ]] || fail "launcher without a comment"
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
  || fail "metainfo does not launch $id.desktop"

# Man pages: no groff warnings (-ww), read as UTF-8 (-k).
for page in "$source"/*.1; do
  warnings=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$page" 2>&1)
  [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
done

[[ $failures -eq 0 ]] || { echo "$failures failure(s)"; exit 1; }
echo "launcher, metainfo and man pages are valid"
