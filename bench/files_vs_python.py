#!/usr/bin/python3
"""Times tundrix-tool's check and convert of point files against Python's csv module.

How to run (from the repository root, after building tundrix-tool):

    /usr/bin/python3 bench/files_vs_python.py [build/bin/tundrix-tool] [--rounds N]

Point files of 10,000 and 32,767 points (the most a file holds) are made in a
scratch folder: a short-layout .csv written here, with Japanese descriptions
and item values, and turned into the full layout (.pdt) by the tool itself.
Then, round after round, each command and its baseline run in turn as whole
processes, start-up included, and are timed by the CPU time (user + system)
the operating system reports for the finished child:

  check    tundrix-tool check FILE.pdt
           against Python reading FILE.pdt: open(encoding='cp932', newline='')
           and csv.reader over every line
  convert  tundrix-tool convert FILE.pdt OUT.csv
           against Python reading FILE.pdt the same way and writing every row
           with csv.writer to a cp932 file with CR LF line ends

The table shows the medians with their ratio, tool / Python, and the range
of the ratios of single rounds (each round's pair ran back to back).
"""

import math
import os
import random
import subprocess
import sys
import tempfile

SIZES = [10000, 32767]

READ = """
import csv, sys
with open(sys.argv[1], encoding='cp932', newline='') as f:
    rows = sum(1 for _ in csv.reader(f))
"""

READ_WRITE = """
import csv, sys
with open(sys.argv[1], encoding='cp932', newline='') as f:
    rows = list(csv.reader(f))
with open(sys.argv[2], 'w', encoding='cp932', newline='') as f:
    csv.writer(f, lineterminator='\\r\\n').writerows(rows)
"""

DESCRIPTIONS = ["湿地", "沢の出合", "倒木あり", "ササ密生", "岩場", "Plot A", "標識", ""]


def position_text(lat, lon):
    """Latitude and longitude in tenths of an arc-second, as the files write them."""
    def dms(v):
        d, rest = divmod(v, 36000)
        m, t = divmod(rest, 600)
        return f"{d}°{m}′{t // 10}.{t % 10}″"
    return f"北緯{dms(lat)}東経{dms(lon)}"


def write_csv(path, n, rng):
    with open(path, "w", encoding="cp932", newline="") as f:
        f.write(",".join(f"項目{i}" for i in range(1, 11)) + "\r\n")
        for i in range(n):
            lat = 43 * 36000 + rng.randrange(0, 60000)
            lon = 141 * 36000 + rng.randrange(0, 60000)
            items = [f"{rng.uniform(0, 100):.3f}", str(rng.randrange(0, 50))] + [""] * 7 + [f"地点{i}"]
            fields = [position_text(lat, lon)] + items + [rng.choice(DESCRIPTIONS), str(rng.randrange(0, 7))]
            f.write(",".join(fields) + "\r\n")


def cpu_seconds(command):
    """Runs a command to its end and returns the CPU time of the child process."""
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(command, stdout=null, stderr=null)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode not in (0,):
        raise SystemExit(f"failed ({process.returncode}): {' '.join(command)}")
    return usage.ru_utime + usage.ru_stime


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def main():
    args = sys.argv[1:]
    rounds = 9
    if "--rounds" in args:
        i = args.index("--rounds")
        rounds = int(args[i + 1])
        del args[i:i + 2]
    tool = os.path.abspath(args[0] if args else os.path.join("build", "bin", "tundrix-tool"))
    python = sys.executable
    rng = random.Random(32767)
    with tempfile.TemporaryDirectory() as tmp:
        works = []
        for n in SIZES:
            csv_path = os.path.join(tmp, f"points_{n}.csv")
            pdt = os.path.join(tmp, f"points_{n}.pdt")
            write_csv(csv_path, n, rng)
            subprocess.run([tool, "convert", csv_path, pdt], check=True, stdout=subprocess.DEVNULL)
            out_tool = os.path.join(tmp, f"out_tool_{n}.csv")
            out_python = os.path.join(tmp, f"out_python_{n}.csv")
            works.append((f"check {n}", [tool, "check", pdt], [python, "-c", READ, pdt]))
            works.append((f"convert {n}", [tool, "convert", pdt, out_tool],
                          [python, "-c", READ_WRITE, pdt, out_python]))
        times = {name: ([], []) for name, _, _ in works}
        for _ in range(rounds):
            for name, ours, theirs in works:
                times[name][0].append(cpu_seconds(ours))
                times[name][1].append(cpu_seconds(theirs))
    print(f"whole processes, CPU-time medians of {rounds} interleaved rounds")
    print(f"{'work':<16} {'tool ms':>9} {'Python ms':>10} {'ratio':>7} {'rounds':>11}")
    for name, _, _ in works:
        t, p = median(times[name][0]), median(times[name][1])
        per_round = [a / b for a, b in zip(*times[name]) if b]
        spread = f"{min(per_round):.2f}-{max(per_round):.2f}" if per_round else "-"
        print(f"{name:<16} {t * 1e3:>9.1f} {p * 1e3:>10.1f} {t / p if p else math.nan:>7.2f} {spread:>11}")


if __name__ == "__main__":
    main()
