#!/usr/bin/env bash
# Makes plane_cs2cs.txt: 1,000 places in and around Hokkaido (a fixed seed)
# with their X/Y in zones XI, XII and XIII as PROJ's own cs2cs prints them.
# Run once by hand (needs proj-bin); the tests read the kept file only.
# Columns: longitude latitude (decimal degrees), then X Y for zones 11, 12, 13.
set -euo pipefail
cd "$(dirname "$0")"
/usr/bin/python3 - <<'PY' > /tmp/places.txt
import random
r = random.Random(20261216)
for _ in range(1000):
    print(f"{r.uniform(138.5, 146.5):.9f} {r.uniform(40.5, 46.5):.9f}")
PY
{
  echo "# longitude latitude x11 y11 x12 y12 x13 y13 (cs2cs -f %.6f EPSG:6668 EPSG:6679/6680/6681)"
  paste -d' ' /tmp/places.txt \
    <(awk '{print $2, $1}' /tmp/places.txt | cs2cs -f %.6f EPSG:6668 EPSG:6679 | awk '{print $1, $2}') \
    <(awk '{print $2, $1}' /tmp/places.txt | cs2cs -f %.6f EPSG:6668 EPSG:6680 | awk '{print $1, $2}') \
    <(awk '{print $2, $1}' /tmp/places.txt | cs2cs -f %.6f EPSG:6668 EPSG:6681 | awk '{print $1, $2}')
} > plane_cs2cs.txt
