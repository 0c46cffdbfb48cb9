#!/usr/bin/env python3
"""Writes NMEA logs for the GNSS tests, and beside each the positions it fed.

  make_nmea.py SCENARIO OUT.log OUT.json

SCENARIO is one of:
  stand  a receiver standing at a known place, its fixes scattered by noise
  walk   a receiver walking a known path: 100 m east, then 100 m north
  lose   a receiver standing for 12 epochs, then losing its fix for good

The JSON file holds {"fixes": [[lon, lat, alt, second], ...]}: each position as
the log writes it (decimal degrees after the log's rounding to 1e-6 minute),
and its epoch in seconds since midnight UTC of 2026-12-16.
"""
import json
import math
import random
import sys

BASE_LAT = 43.0625
BASE_LON = 141.3541
METRES_PER_DEG_LAT = 111_132.0
METRES_PER_DEG_LON = 111_320.0 * math.cos(math.radians(BASE_LAT))


def checksum(body):
    c = 0
    for ch in body:
        c ^= ord(ch)
    return "$%s*%02X\r\n" % (body, c)


def dm(value, width):
    deg = int(value)
    minutes = round((value - deg) * 60.0, 6)
    if minutes >= 60.0:
        deg += 1
        minutes -= 60.0
    return "%0*d%09.6f" % (width, deg, minutes), deg + minutes / 60.0


def epoch(t, lat, lon, alt, fixed):
    hh, mm, ss = t // 3600 % 24, t // 60 % 60, t % 60
    stamp = "%02d%02d%02d.00" % (hh, mm, ss)
    date = "161226"
    if not fixed:
        return (checksum("GPGGA,%s,,,,,0,00,99.9,,M,,M,," % stamp)
                + checksum("GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9")
                + checksum("GPRMC,%s,V,,,,,,,%s,,,N" % (stamp, date))), None
    lat_text, lat_written = dm(lat, 2)
    lon_text, lon_written = dm(lon, 3)
    text = (checksum("GPGGA,%s,%s,N,%s,E,1,09,0.5,%.1f,M,30.0,M,," % (stamp, lat_text, lon_text, alt))
            + checksum("GPGSA,A,3,02,05,07,09,13,16,20,26,29,,,,1.0,0.5,0.8")
            + checksum("GPRMC,%s,A,%s,N,%s,E,0.0,0.0,%s,,,A" % (stamp, lat_text, lon_text, date)))
    return text, [lon_written, lat_written, alt, t]


def main():
    scenario, log_path, json_path = sys.argv[1:4]
    rng = random.Random(25)
    epochs = []
    if scenario == "stand":
        for i in range(30):
            north, east = rng.gauss(0, 1.5), rng.gauss(0, 1.5)
            epochs.append((BASE_LAT + north / METRES_PER_DEG_LAT, BASE_LON + east / METRES_PER_DEG_LON,
                           50.0 + rng.gauss(0, 2.0), True))
    elif scenario == "walk":
        for i in range(51):
            east, north = (4.0 * i, 0.0) if i <= 25 else (100.0, 4.0 * (i - 25))
            epochs.append((BASE_LAT + north / METRES_PER_DEG_LAT, BASE_LON + east / METRES_PER_DEG_LON, 50.0, True))
    elif scenario == "lose":
        for i in range(52):
            epochs.append((BASE_LAT, BASE_LON, 50.0, i < 12))
    else:
        sys.exit("unknown scenario " + scenario)
    fixes = []
    with open(log_path, "w", newline="") as log:
        for i, (lat, lon, alt, fixed) in enumerate(epochs):
            text, written = epoch(43200 + i, lat, lon, round(alt, 1), fixed)
            log.write(text)
            if written:
                fixes.append(written)
    with open(json_path, "w") as out:
        json.dump({"fixes": fixes}, out)


if __name__ == "__main__":
    main()
