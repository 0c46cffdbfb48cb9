#!/usr/bin/env bash
# tundrix-tool render and print --tiles against a tile server of the test's
# own: the picture from the server, again from the cache with the server
# gone, from an MBTiles file of the same tiles; missing tiles reported;
# refused sources.
# usage: tool_tiles.sh TOOL SHEETS WORK
set -euo pipefail
tool=$1 sheets=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'GEOBASEDATA\r\n644142\r\n644142\r\n0\r\n0\r\n9999\r\n9999\r\n10000\r\n' >"$work/one.map"
render() { "$tool" render --sheets "$sheets" --select 6 --area "$work/one.map" --size small "$@"; }

/usr/bin/python3 "$here/tile_server.py" serve "$work/port" "$work/served" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the tile server did not start"
url="http://127.0.0.1:$(cat "$work/port")/{z}/{x}/{y}.png"

render -o "$work/plain.png" >/dev/null
render --tiles "$url" --tile-timeout 30 -o "$work/served.png" 2>"$work/err" >/dev/null || fail "render --tiles: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "render --tiles complained: $(cat "$work/err")"
[ -s "$work/served" ] || fail "no tile was asked for"
zooms=$(cut -d' ' -f1 "$work/served" | sort -u)
[ "$zooms" = 12 ] || fail "tiles of zoom $zooms, expected 12 for one mesh at the small size"
cmp -s "$work/plain.png" "$work/served.png" && fail "the tiles changed nothing"

"$tool" print --sheets "$sheets" --select 6 --area "$work/one.map" --tiles "$url" -o "$work/page.pdf" \
  2>"$work/err" >/dev/null || fail "print --tiles: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "print --tiles complained: $(cat "$work/err")"
[ -s "$work/page.pdf" ] || fail "no page"

kill $server && wait $server 2>/dev/null || true
asked=$(wc -l <"$work/served")
render --tiles "$url" -o "$work/cached.png" 2>"$work/err" >/dev/null || fail "from the cache: $(cat "$work/err")"
cmp -s "$work/served.png" "$work/cached.png" || fail "the cache drew another picture"

/usr/bin/python3 "$here/tile_server.py" mbtiles "$work/same.mbtiles" "$work/served"
render --tiles "$work/same.mbtiles" -o "$work/file.png" >/dev/null || fail "render --tiles FILE.mbtiles"
cmp -s "$work/served.png" "$work/file.png" || fail "the MBTiles file drew another picture"

# Nothing cached, nobody answering: said, and drawn without.
rm -rf "$XDG_CACHE_HOME"
render --tiles "$url" --tile-timeout 5 -o "$work/none.png" 2>"$work/err" >/dev/null || fail "no tiles: exit $?"
grep -q "background tiles could not be had" "$work/err" || fail "missing tiles not reported: $(cat "$work/err")"
cmp -s "$work/plain.png" "$work/none.png" || fail "a picture without tiles differs from the plain one"

# Refused sources.
for bad in "http://127.0.0.1:1/{z}/{x}.png" "$work/one.map.mbtiles" "--tile-timeout"; do
  if render --tiles "$bad" -o "$work/bad.png" >/dev/null 2>&1; then fail "took --tiles $bad"; fi
done
echo "ok ($asked tiles served)"
