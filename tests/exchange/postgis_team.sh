#!/usr/bin/env bash
# The team database through a real PostgreSQL 15 + PostGIS 3 server that this
# script starts for itself: initdb into a temporary folder, its own unix
# socket there and its own port on 127.0.0.1, a password for the TCP login.
# Two surveys are exported by two runs and read back each; running one again
# replaces its rows; a wrong password fails without the password in any
# output. The server is stopped and the folder removed on the way out.
# Exit status 77 (skipped) with the reason where the server cannot run.
#
# usage: tests/exchange/postgis_team.sh PATH/TO/tundrix-tool TEST_DATA_FOLDER
set -euo pipefail
tool=$1
data=$2

skip() {
  echo "SKIPPED: $*"
  exit 77
}
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
[ -n "$pgbin" ] && [ -x "$pgbin/initdb" ] && [ -x "$pgbin/pg_ctl" ] ||
  skip "the PostgreSQL server programs are missing (scripts/install-deps test: postgresql-15)"
[ -n "$(ls /usr/share/postgresql/*/extension/postgis.control 2>/dev/null)" ] ||
  skip "PostGIS is missing (postgresql-15-postgis-3)"

dir=$(mktemp -d /tmp/tundrix-pg.XXXXXX)
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root: it runs as postgres, in a folder of its own.
  id postgres >/dev/null 2>&1 || skip "running as root, and there is no postgres user to run the server"
  chown postgres "$dir"
  as_owner=(runuser -u postgres --)
fi
port=$(( 20000 + RANDOM % 20000 ))
secret="s3cret-$RANDOM-pw"
cleanup() {
  "${as_owner[@]}" "$pgbin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
echo "$secret" > "$dir/pw"
chmod 644 "$dir/pw"
"${as_owner[@]}" "$pgbin/initdb" -D "$dir/data" -U tundrix --pwfile="$dir/pw" --auth-local=trust \
  --auth-host=scram-sha-256 --no-sync -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log"; exit 1; }
for try in 1 2 3; do
  if "${as_owner[@]}" "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
       -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null; then
    break
  fi
  port=$(( 20000 + RANDOM % 20000 ))
  [ "$try" -lt 3 ] || { cat "$dir/server.log"; exit 1; }
done
"${as_owner[@]}" "$pgbin/psql" -h "$dir" -p "$port" -U tundrix -d postgres -qc "CREATE DATABASE team" >/dev/null
"${as_owner[@]}" "$pgbin/psql" -h "$dir" -p "$port" -U tundrix -d team -qc "CREATE EXTENSION postgis" >/dev/null

pg="PG:host=127.0.0.1 port=$port dbname=team user=tundrix password=$secret"
work="$dir/work"
mkdir -p "$work"
fail() {
  echo "FAILED: $*"
  exit 1
}
run() {  # run ARGS...: the tool's output in $work/out, its status in $rc
  set +e
  "$tool" "$@" >"$work/out" 2>&1
  rc=$?
  set -e
  if grep -q "$secret" "$work/out"; then fail "the password was shown: $(cat "$work/out")"; fi
}

f="$data/files"
run export postgis "$f/example.tdx" -o "$pg" --survey 札幌班
[ "$rc" -eq 0 ] || fail "export 札幌班: $(cat "$work/out")"
run export postgis "$f/example.pdt" -o "$pg" --survey 旭川班
[ "$rc" -eq 0 ] || fail "export 旭川班: $(cat "$work/out")"
run export postgis "$f/example.tdx" -o "$pg" --survey 札幌班  # again: its rows replaced
[ "$rc" -eq 0 ] || fail "export 札幌班 again: $(cat "$work/out")"

count() {
  "${as_owner[@]}" "$pgbin/psql" -h "$dir" -p "$port" -U tundrix -d team -tAc "$1"
}
[ "$(count "SELECT count(*) FROM tundrix_points")" = 2 ] || fail "tundrix_points should hold 2 rows (one per survey)"
[ "$(count "SELECT count(*) FROM tundrix_lines")" = 1 ] || fail "tundrix_lines should hold 1 row"
[ "$(count "SELECT ST_SRID(geom) FROM tundrix_points LIMIT 1")" = 6668 ] || fail "the geometry is not EPSG:6668"
[ "$(count "SELECT description FROM tundrix_points WHERE survey = '旭川班'")" = "湿地" ] || fail "the description"

run import "$pg" --survey 札幌班 -o "$work/a.tdx"
[ "$rc" -eq 0 ] && grep -q "imported 1 points, 1 lines, 1 texts" "$work/out" || fail "import 札幌班: $(cat "$work/out")"
run import "$pg" --survey 旭川班 -o "$work/b.tdx"
[ "$rc" -eq 0 ] && grep -q "imported 1 points, 0 lines, 0 texts" "$work/out" || fail "import 旭川班: $(cat "$work/out")"
# The survey read back is the survey written (GeoJSON of both the same).
"$tool" export geojson "$f/example.tdx" -o "$work/want.geojson"
"$tool" export geojson "$work/a.tdx" -o "$work/got.geojson"
sed 's/"source":"[^"]*",//' "$work/want.geojson" > "$work/want.txt"
sed 's/"source":"[^"]*",//' "$work/got.geojson" > "$work/got.txt"
cmp -s "$work/want.txt" "$work/got.txt" || fail "札幌班 did not come back as it was: $(diff "$work/want.txt" "$work/got.txt")"
run import "$pg" --survey 誰もいない -o "$work/none.tdx"
[ "$rc" -eq 1 ] && [ ! -e "$work/none.tdx" ] || fail "an unknown survey: $rc $(cat "$work/out")"

# A wrong password: refused, and neither password shown.
bad="PG:host=127.0.0.1 port=$port dbname=team user=tundrix password=wrong-$secret"
run export postgis "$f/example.tdx" -o "$bad" --survey x
[ "$rc" -eq 1 ] || fail "a wrong password should fail: $(cat "$work/out")"
echo "team database: two surveys written, replaced and read back"
