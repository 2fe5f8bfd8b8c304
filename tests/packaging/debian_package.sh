#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree, then checks it
# the way a user's machine would meet it: its dependencies are the runtime
# packages the programs need (no development packages) and all of them are
# satisfied here; it installs into a scratch root with its own dpkg database;
# zintra-calc and the program run from the installed paths; and it removes
# without leaving a file behind.
# Usage: debian_package.sh <build>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(echo "$work"/out/*.deb)
[[ -f $deb ]] || { echo "FAIL: no package in $work/out"; exit 1; }
echo "package: $(basename "$deb")"

# --- Dependencies -----------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
declare -A listed=()
IFS=',' read -ra entries <<<"$depends"
for entry in "${entries[@]}"; do
  entry=${entry# }
  name=${entry%% *}
  listed[$name]=1
  [[ $name == *-dev ]] && fail "depends on a development package: $name"
  # Satisfied on this machine, at the version asked for.
  installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null || true)
  if [[ -z $installed ]]; then
    fail "dependency not installed here: $name"
  elif [[ $entry =~ \((\>=|\<=|=|\>\>|\<\<)\ ([^\)]+)\) ]]; then
    op=${BASH_REMATCH[1]}
    case $op in '>=') op=ge ;; '<=') op=le ;; '=') op=eq ;; '>>') op=gt ;; '<<') op=lt ;; esac
    dpkg --compare-versions "$installed" "$op" "${BASH_REMATCH[2]}" \
      || fail "$name $installed does not satisfy $entry"
  fi
done
for needed in fonts-liberation2 libqt6widgets6; do
  [[ -n ${listed[$needed]:-} ]] || fail "does not depend on $needed"
done

# Every library the two programs and their modules (the plots, the .xlsx
# writer, the OLE2 reader, NLopt, SHA-256, Little CMS, Qt Print Support) link
# comes from a package in Depends. The program looks for the
# modules in the library folder beside its own (bin/../lib/zintra/modules,
# lib being the library folder the build chose).
dpkg-deb -x "$deb" "$work/contents"
modules=()
for name in zintra-spectraplot zintra-historyplot zintra-xlsx zintra-ole zintra-nlopt zintra-sha256 zintra-lcms zintra-print; do
  found=$(cd "$work/contents" && find usr/lib* -path "*/zintra/modules/$name.so" 2>/dev/null | head -n 1 || true)
  if [[ -n $found ]]; then modules+=("$found"); else fail "no $name.so in a zintra/modules folder under /usr/lib"; fi
done
for file in usr/bin/zintra usr/bin/zintra-calc "${modules[@]}"; do
  binary=$work/contents/$file
  program=$(basename "$file")
  [[ -f $binary ]] || { fail "no /$file in the package"; continue; }
  if readelf -d "$binary" | grep -qE 'RPATH|RUNPATH'; then
    fail "$program carries a library search path"
  fi
  for soname in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # The file the loader picks here; dpkg may know it under /usr or not.
    # ldd names the dynamic loader itself by its path alone
    # ("/lib64/ld-linux-x86-64.so.2 (0x...)"), which a module using
    # thread-local storage needs.
    path=$(ldd "$binary" | awk -v name="$soname" '$1 == name { print $3 } $1 ~ ("/" name "$") { print $1 }')
    owner=""
    [[ -n $path ]] || { fail "$program: the loader finds no $soname"; continue; }
    for candidate in "$path" "/usr$path" "${path#/usr}"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1 || true)
      [[ -n $owner ]] && break
    done
    if [[ -z $owner ]]; then
      fail "$program: no package here owns $soname"
    elif [[ -z ${listed[$owner]:-} ]]; then
      fail "$program: $soname comes from $owner, which is not in Depends"
    fi
  done
done

# --- Install into a scratch root -------------------------------------------
admin=$work/admin
root=$work/root
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$root"
touch "$admin/status" "$admin/available"
# The scratch database knows no other package: its dependencies were checked
# against this machine above.
scratch_dpkg() { dpkg --admindir="$admin" --instdir="$root" --force-not-root --force-depends "$@"; }
scratch_dpkg -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i"; }

for path in usr/bin/zintra usr/bin/zintra-calc usr/share/man/man1/zintra-calc.1.gz "${modules[@]}"; do
  [[ -e $root/$path ]] || fail "not installed: /$path"
done
desktop=$(echo "$root"/usr/share/applications/*.desktop)
if [[ -f $desktop ]]; then
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [[ -f $root/usr/share/icons/hicolor/32x32/apps/$icon.png ]] || fail "no 32x32 icon named $icon"
  [[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon named $icon"
  [[ -f $root/usr/share/metainfo/$icon.metainfo.xml ]] || fail "no metainfo named $icon"
else
  fail "no launcher in /usr/share/applications"
fi

# --- Run from the installed paths --------------------------------------------
help=$("$root/usr/bin/zintra-calc" --help) || fail "zintra-calc --help exits with $?"
[[ $help == "Uso: zintra-calc"* ]] || fail "zintra-calc --help says: ${help%%$'\n'*}"
sample=$(printf 'Garnacha;tinto;1;0,35;0,50;0,40;0,12\n' | "$root/usr/bin/zintra-calc") \
  || fail "zintra-calc exits with $?"
expected=$'Garnacha\t27.710\t19.724\t20.878\t51.5\t40.75\t0.78\t40.75\t0.56'
[[ $sample == "$expected" ]] || fail "zintra-calc computes: $sample"

status=0
env QT_QPA_PLATFORM=offscreen ZINTRA_QUIT_WHEN_IDLE=1 timeout 120 "$root/usr/bin/zintra" \
  >"$work/run.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || { cat "$work/run.log"; fail "the installed program exits with $status"; }

# --- Remove ------------------------------------------------------------------
scratch_dpkg --purge zintra >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg --purge"; }
left=$(find "$root" -mindepth 1 | head -n 5)
[[ -z $left ]] || fail "left behind after removal: $left"

[[ $failures -eq 0 ]] || { echo "$failures failure(s)"; exit 1; }
echo "package builds, installs, runs and removes cleanly"
