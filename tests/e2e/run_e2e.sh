#!/usr/bin/env bash
# Runs the end-to-end test of tundrix (e2e_editing.py) in a private session
# bus. Exit status 77 (a skip for CTest) when the test desktop's tools are
# missing; scripts/install-deps test installs them.
# usage: tests/e2e/run_e2e.sh BIN_DIR [--steps select,windows,minimise,points,list,save,reopen,recover] [--keep]
set -u
case "$0" in */*) here="${0%/*}" ;; *) here=. ;; esac
here="$(cd "$here" && pwd)"

skip() {
  echo "SKIP: $* (scripts/install-deps test installs it)"
  exit 77
}
for tool in Xvfb openbox xdotool dbus-run-session; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "the accessibility bus (at-spi2-core) is not installed"
[ -x /usr/bin/python3 ] || skip "/usr/bin/python3 is not installed"
/usr/bin/python3 -c 'import importlib.util, sys; sys.exit(importlib.util.find_spec("pyatspi") is None)' \
  || skip "python3-pyatspi is not installed"

exec dbus-run-session -- /usr/bin/python3 "$here/e2e_editing.py" "$@"
