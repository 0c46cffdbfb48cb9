#!/usr/bin/env bash
# Prints through a real print queue. Starts a cupsd of its own on a private
# configuration folder and port (no queue of the machine is touched), adds the
# queue TundrixTest with the cups-pdf driver as that server's default, presses
# Ctrl+P in the program's main window (the window test
# PrintWindow.CtrlPSendsThePageToTheDefaultQueue, run against that server),
# waits for the job and checks the PDF the queue wrote: one page, sent as a
# landscape page. cupsd is stopped on the way out, whatever happened.
# Exit status 77 (skipped) with the reason when cups cannot run here.
#
# usage: tests/print/cups_queue.sh PATH/TO/test_print_ui
set -euo pipefail
ui_test=$1
export PATH="$PATH:/usr/sbin:/sbin"

skip() {
  echo "SKIPPED: $*"
  exit 77
}

[ "$(id -u)" -eq 0 ] || skip "cupsd runs the cups-pdf backend as root; run as root to print through a queue"
for tool in cupsd lpadmin lpstat pdfinfo; do
  command -v "$tool" >/dev/null || skip "$tool is missing: scripts/install-deps test installs cups, cups-bsd, printer-driver-cups-pdf and poppler-utils"
done
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -x /usr/lib/cups/backend/cups-pdf ] && [ -f "$ppd" ] || skip "the cups-pdf driver is missing (printer-driver-cups-pdf)"
# cups-pdf reads the settings of a queue from /etc/cups/cups-pdf-NAME.conf only.
[ -w /etc/cups ] || skip "/etc/cups cannot be written, so cups-pdf cannot be told where to write"

dir=$(mktemp -d /tmp/tundrix-cups.XXXXXX)
chmod 755 "$dir"  # the filters run as lp
name="tundrix-test-$$"
pdfconf="/etc/cups/cups-pdf-$name.conf"
cupsd_pid=""
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -f "$pdfconf"
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP  # so that the cleanup runs on a timeout too

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' 2>/dev/null ||
       echo $((20000 + RANDOM % 40000)))
mkdir -p "$dir"/{etc,spool/tmp,cache,state,log,pdf,home,client}
cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
FileDevice No
CONF
cat >"$dir/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$pdfconf" <<CONF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/cups-pdf-spool
Log $dir/log
Grp root
CONF

cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
cupsd_pid=$!

# Every client below talks to this server only, with no user or system
# printer settings of the machine.
export CUPS_SERVER="127.0.0.1:$port" CUPS_SERVERROOT="$dir/client" HOME="$dir/home"
for _ in $(seq 50); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.2
done
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  skip "cupsd did not start: $(tail -n 3 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')"
fi

lpadmin -p TundrixTest -E -v "cups-pdf:/$name" -P "$ppd" 2>/dev/null
lpadmin -d TundrixTest
lpstat -d | grep -q "TundrixTest" || { echo "FAILED: TundrixTest is not the default queue"; exit 1; }

echo "Printing with Ctrl+P on the queue TundrixTest of a private cupsd at $CUPS_SERVER"
if ! TUNDRIX_PRINT_QUEUE=TundrixTest QT_QPA_PLATFORM=offscreen \
     "$ui_test" --gtest_filter=PrintWindow.CtrlPSendsThePageToTheDefaultQueue >"$dir/log/ui.out" 2>&1 ||
   ! grep -q "\[  PASSED  \] 1 test" "$dir/log/ui.out"; then
  cat "$dir/log/ui.out"
  echo "FAILED: the print command did not send the page"
  exit 1
fi

# The job is done when the queue holds nothing unfinished and cups-pdf has written its file.
pdf=""
for _ in $(seq 150); do
  pdf=$(find "$dir/pdf" -name '*.pdf' -print -quit)
  if [ -n "$pdf" ] && [ -z "$(lpstat -W not-completed -o TundrixTest 2>/dev/null)" ]; then break; fi
  pdf=""
  sleep 0.2
done
if [ -z "$pdf" ]; then
  tail -n 20 "$dir/log/error_log"
  echo "FAILED: no PDF from the queue within 30 seconds"
  exit 1
fi
lpstat -W completed -o TundrixTest | grep -q "TundrixTest-" || { echo "FAILED: the job did not complete"; exit 1; }

pages=$(pdfinfo "$pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
[ "$pages" = "1" ] || { echo "FAILED: the queue wrote $pages pages, not one"; exit 1; }
# What the program sent, as the server kept it: one page wider than high.
sent=$(find "$dir/spool" -name 'd*-001' -print -quit)
read -r width height < <(pdfinfo "$sent" 2>/dev/null | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\).*/\1 \2/p')
awk -v w="$width" -v h="$height" 'BEGIN { exit !(w > h) }' ||
  { echo "FAILED: the page sent is $width x $height points, not landscape"; exit 1; }
echo "OK: one page from the queue ($(basename "$pdf")); the page sent is $width x $height points"
