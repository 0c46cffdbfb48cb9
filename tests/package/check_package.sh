#!/usr/bin/env bash
# Checks the Debian package that scripts/package made:
#   - lintian finds no error (its other remarks are shown);
#   - the desktop entry passes desktop-file-validate;
#   - the package holds every file of the installation, the links in
#     /usr/bin pointing into /usr/lib/tundrix;
#   - unpacked into a scratch folder, tundrix-tool started through its link in
#     usr/bin finds its sibling, the terrain sheets and Qt there (where,
#     render, print), and no program lacks a library;
#   - both programs' --version and the copyright file name the licence;
#   - the MIME type installed into a scratch XDG_DATA_HOME names a project
#     file by its extension and by its first line.
# usage: tests/package/check_package.sh [PACKAGE.deb]   (default: build/tundrix_*_amd64.deb)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

if (($#)); then
  deb="$1"
else
  debs=("$root"/build/tundrix_*_amd64.deb)
  if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "check_package: expected one build/tundrix_*_amd64.deb (scripts/package makes it)" >&2
    exit 2
  fi
  deb="${debs[0]}"
fi
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# lintian: errors fail, warnings and remarks are shown. It warns when run as
# root, which CI is; that line is not about the package.
if lintian --fail-on error --display-info "$deb" >"$work/lintian.txt" 2>&1; then
  pass "lintian reports no error"
else
  fail "lintian reports errors"
fi
grep -v 'running with root privileges' "$work/lintian.txt" || true

# The files of the installation.
dpkg-deb -c "$deb" | awk '{ name = $6; sub(/^\./, "", name); print name ($7 == "->" ? " -> " $8 : "") }' \
  > "$work/contents.txt"
expected=(
  "/usr/bin/tundrix -> ../lib/tundrix/tundrix"
  "/usr/bin/tundrix-tool -> ../lib/tundrix/tundrix-tool"
  /usr/lib/tundrix/tundrix /usr/lib/tundrix/tundrix-tool /usr/lib/tundrix/tundrix-tool-gui
  /usr/lib/tundrix/Tundrix.qhc /usr/lib/tundrix/Tundrix.qch
  /usr/share/applications/tundrix.desktop
  /usr/share/mime/packages/tundrix.xml
  /usr/share/icons/hicolor/scalable/apps/tundrix.svg
  /usr/share/man/man1/tundrix.1.gz /usr/share/man/man1/tundrix-tool.1.gz
  /usr/share/doc/tundrix/copyright /usr/share/doc/tundrix/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/tundrix.png")
done
sheets=0
for sheet in "$root"/data/terrain/*.dat; do
  expected+=("/usr/lib/tundrix/$(basename "$sheet")")
  sheets=$((sheets + 1))
done
[ "$sheets" -eq 15 ] || fail "data/terrain holds $sheets sheets, not 15"
missing=0
for f in "${expected[@]}"; do
  grep -qxF -- "$f" "$work/contents.txt" || { fail "not in the package: $f"; missing=1; }
done
((missing)) || pass "the package holds all ${#expected[@]} files"

dpkg-deb -x "$deb" "$work/root"
pkg="$work/root"

if desktop-file-validate "$pkg/usr/share/applications/tundrix.desktop"; then
  pass "desktop-file-validate"
else
  fail "desktop-file-validate"
fi

# The icons are the sizes their folders say.
for size in 16 22 24 32 48 64 128 256; do
  info="$(file -b "$pkg/usr/share/icons/hicolor/${size}x${size}/apps/tundrix.png")"
  [[ "$info" == "PNG image data, $size x $size,"* ]] || fail "${size}x${size} icon: $info"
done

# Every library the programs need is there.
for program in tundrix tundrix-tool tundrix-tool-gui; do
  if ldd "$pkg/usr/lib/tundrix/$program" | grep -q 'not found'; then
    fail "$program lacks a library: $(ldd "$pkg/usr/lib/tundrix/$program" | grep 'not found')"
  fi
done

# The programs run from the unpacked package through the links, started from
# an unrelated folder: the terrain sheets must come from usr/lib/tundrix.
tool="$pkg/usr/bin/tundrix-tool"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
if out="$("$tool" where 430305.2,1412000.0)" && [[ "$out" == *'"file": "6441.dat"'* ]]; then
  pass "tundrix-tool where"
else
  fail "tundrix-tool where: $out"
fi
# render and print draw: the lean tool hands them to tundrix-tool-gui beside
# it. Without --sheets they load the sheets of their own folder.
for cmd in "render --size small -o $work/map.png" "print -o $work/page.pdf"; do
  read -r -a args <<<"$cmd"
  output="${args[-1]}"
  if out="$("$tool" "${args[@]}" --select 6 2>"$work/err.txt")" && [[ "$out" == "wrote $output "* ]] &&
     ! grep -q skipped "$work/err.txt" && [ -s "$output" ]; then
    pass "tundrix-tool ${args[0]} finds the sheets beside it"
  else
    fail "tundrix-tool ${args[0]}: $out $(cat "$work/err.txt")"
  fi
done
# Both programs name their licence, the one the copyright file gives them.
for program in tundrix tundrix-tool; do
  if out="$("$pkg/usr/bin/$program" --version 2>&1)" && [[ "$out" == "$program "*"License GPL-3.0-or-later"* ]]; then
    pass "$program --version names the licence"
  else
    fail "$program --version: $out"
  fi
done
if awk '/^Files: \*$/ { f = 1; next } f && /^License:/ { print $2; exit }' "$pkg/usr/share/doc/tundrix/copyright" |
   grep -qx GPL-3.0-or-later; then
  pass "the copyright gives the program GPL-3.0-or-later"
else
  fail "the copyright does not give the program (Files: *) GPL-3.0-or-later"
fi
cd "$root"

# The MIME type. xdg-mime asks the desktop's own tool: with GNOME named it is
# `gio info`, which reads the shared MIME database of XDG_DATA_HOME and
# XDG_DATA_DIRS, so the answer is the same on every machine.
cp "$root/tests/data/files/example.tdx" "$work/survey.tdx"
cp "$root/tests/data/files/example.tdx" "$work/survey-without-extension"
query() {
  env -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local \
    XDG_DATA_HOME="$1" XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$2"
}
mkdir -p "$work/empty" "$work/xdg/mime/packages"
before="$(query "$work/empty" "$work/survey.tdx" || true)"
[ "$before" != application/x-tundrix-project ] || fail "the type is known without the package's MIME file"
echo "   (without the package's MIME file: '$before')"
cp "$pkg/usr/share/mime/packages/tundrix.xml" "$work/xdg/mime/packages/"
XDG_DATA_HOME="$work/xdg" update-mime-database "$work/xdg/mime"
for f in survey.tdx survey-without-extension; do
  type="$(query "$work/xdg" "$work/$f" || true)"
  if [ "$type" = application/x-tundrix-project ]; then
    pass "xdg-mime: $f is $type"
  else
    fail "xdg-mime: $f is '$type'"
  fi
done

if ((failures)); then
  echo "check_package: $failures check(s) failed" >&2
  exit 1
fi
echo "check_package: all checks passed for $(basename "$deb")"
