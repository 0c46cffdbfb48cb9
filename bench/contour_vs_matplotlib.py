#!/usr/bin/python3
"""Times the contour engine against matplotlib on the same point sets.

How to run (from the repository root, after building contour_bench):

    /usr/bin/python3 bench/contour_vs_matplotlib.py [build/bin/contour_bench] [--rounds N] [--sets random|grid|repeated]
                                                   [--tool build/bin/tundrix-tool]

(Debian's own python3, which has python3-matplotlib; a python3 from elsewhere
first on PATH may lack it.)

The benchmark program writes its point sets (the same deterministic generator
its benchmarks use) to a scratch folder with --dump-points. On each set the two
sides then run in turn, round after round: the engine alone (places and
numbers in, the places of the joined lines out, timed inside its own process
with --time; start-up, reading and the texts of the dialog left out) and
matplotlib's bare generator: Delaunay triangulation (qhull) and the contour
generator at the same set value, without any Axes or drawing. Each side is
timed warm, in a process that has done the same run before (the engine's
--time makes one untimed run first; matplotlib's process has run the set
already), at every size alike.
Both are timed by CPU time, and the table shows the medians of the rounds
with their ratio, engine / matplotlib, and the range of the ratios of single
rounds. Below it: the growth of each side with
the number of points (the slope of log time over log points, from 256 to
20,000), and the sets of repeated places against the same places without
their copies.

With --tool, the whole command instead: the random sets of 1,000 to 20,000
points written as point files (.csv), and the CPU time (user + system, of the
whole process) of `tundrix-tool contour` on each less that of `tundrix-tool
check` on the same file, which reads it alone: what contouring adds to
reading, against the same bare generator.
"""

import math
import os
import resource
import subprocess
import sys
import tempfile
import time

import numpy as np
from matplotlib import _tri
import matplotlib.tri as mtri

RANDOM = ["random_256", "random_1000", "random_5000", "random_20000"]
GRID = ["grid_256", "grid_1024", "grid_4900", "grid_19600"]
REPEATED = ["places_121", "repeated_500_on_121", "repeated_2000_on_121", "repeated_5000_on_121",
            "repeated_20000_on_121"]
SETS = RANDOM + GRID + REPEATED
ROUND_SECONDS = 0.05  # each timing repeats its run for about this long


def load(path):
    with open(path) as f:
        level = float(f.readline())
        data = np.loadtxt(f)
    return data[:, 0].copy(), data[:, 1].copy(), data[:, 2].copy(), level


def matplotlib_once(x, y, z, level):
    tri = mtri.Triangulation(x, y)  # Delaunay (qhull)
    generator = _tri.TriContourGenerator(tri.get_cpp_triangulation(), z)
    return generator.create_contour(level)


def time_matplotlib(points, repeats):
    x, y, z, level = points
    start = time.process_time()
    for _ in range(repeats):
        matplotlib_once(x, y, z, level)
    return (time.process_time() - start) / repeats


def time_engine(bench, path, repeats):
    out = subprocess.run([bench, "--time", path, str(repeats)], check=True, capture_output=True, text=True).stdout
    return float(out.split()[0])


TOOL_SETS = ["random_1000", "random_5000", "random_20000"]
VIEW_MAP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "contour", "view.map")


def dms(tenths):
    seconds = tenths % 600
    return f"{tenths // 36000}°{tenths % 36000 // 600}′{seconds // 10}.{seconds % 10}″"


def write_point_file(points, path):
    """The points as a point file (.csv, Shift-JIS), the value in item 1."""
    x, y, z, _ = points
    rows = ["項目" + ",項目".join(str(i) for i in range(1, 11))]
    for xi, yi, zi in zip(x, y, z):
        place = "北緯" + dms(43 * 36000 + int(yi)) + "東経" + dms(141 * 36000 + int(xi))
        rows.append(f"{place},{zi!r}" + "," * 9 + ",,0")
    with open(path, "w", encoding="shift_jis", newline="") as f:
        f.write("\r\n".join(rows) + "\r\n")


def child_seconds(command):
    """CPU seconds (user + system) of one run of `command`."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def time_tool(tool, bench, rounds):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([bench, "--dump-points", tmp], check=True)
        points = {name: load(os.path.join(tmp, name + ".txt")) for name in TOOL_SETS}
        files = {}
        for name in TOOL_SETS:
            files[name] = os.path.join(tmp, name + ".csv")
            write_point_file(points[name], files[name])
        mpl_repeats = {name: repeats_for(time_matplotlib(points[name], 1)) for name in TOOL_SETS}
        added = {name: [] for name in TOOL_SETS}
        mpl = {name: [] for name in TOOL_SETS}
        for _ in range(rounds):
            for name in TOOL_SETS:
                level = repr(points[name][3])
                contour = child_seconds([tool, "contour", files[name], "--item", "1", "--value", level, "--area", VIEW_MAP])
                check = child_seconds([tool, "check", files[name]])
                added[name].append(max(contour - check, 1e-6))
                mpl[name].append(time_matplotlib(points[name], mpl_repeats[name]))
    print(f"CPU-time medians of {rounds} interleaved rounds: tundrix-tool contour less tundrix-tool check,"
          " against matplotlib's Delaunay + contour generator")
    print(f"{'set':<24} {'added ms':>10} {'matplotlib ms':>14} {'ratio':>7} {'rounds':>12}")
    for name in TOOL_SETS:
        per_round = [a / b for a, b in zip(added[name], mpl[name])]
        a, m = median(added[name]), median(mpl[name])
        print(f"{name:<24} {a * 1e3:>10.2f} {m * 1e3:>14.2f} {a / m:>7.2f} {min(per_round):.2f}-{max(per_round):.2f}")


def repeats_for(seconds_once):
    return max(1, math.ceil(ROUND_SECONDS / max(seconds_once, 1e-6)))


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def slope(names, times):
    """Least-squares slope of log(time) over log(points)."""
    xs = [math.log(int(n.split("_")[1])) for n in names]
    ys = [math.log(times[n]) for n in names]
    mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
    return sum((a - mx) * (b - my) for a, b in zip(xs, ys)) / sum((a - mx) ** 2 for a in xs)


def main():
    args = sys.argv[1:]
    rounds = 7
    if "--rounds" in args:
        i = args.index("--rounds")
        rounds = int(args[i + 1])
        del args[i:i + 2]
    sets = SETS
    if "--sets" in args:
        i = args.index("--sets")
        sets = {"random": RANDOM, "grid": GRID, "repeated": REPEATED}[args[i + 1]]
        del args[i:i + 2]
    tool = None
    if "--tool" in args:
        i = args.index("--tool")
        tool = args[i + 1]
        del args[i:i + 2]
    bench = args[0] if args else os.path.join("build", "bin", "contour_bench")
    if tool:
        time_tool(tool, bench, rounds)
        return
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([bench, "--dump-points", tmp], check=True)
        paths = {name: os.path.join(tmp, name + ".txt") for name in sets}
        points = {name: load(paths[name]) for name in sets}
        # One run of each side first, to choose how often a timing repeats it.
        engine_repeats, mpl_repeats = {}, {}
        for name in sets:
            engine_repeats[name] = repeats_for(time_engine(bench, paths[name], 1))
            mpl_repeats[name] = repeats_for(time_matplotlib(points[name], 1))
        engine = {name: [] for name in sets}
        mpl = {name: [] for name in sets}
        for _ in range(rounds):
            for name in sets:
                engine[name].append(time_engine(bench, paths[name], engine_repeats[name]))
                mpl[name].append(time_matplotlib(points[name], mpl_repeats[name]))
    e = {name: median(engine[name]) for name in sets}
    m = {name: median(mpl[name]) for name in sets}
    print(f"CPU-time medians of {rounds} interleaved rounds; matplotlib: Delaunay + contour generator, no Axes")
    print(f"{'set':<24} {'engine ms':>10} {'matplotlib ms':>14} {'ratio':>7} {'rounds':>12}")
    for name in sets:
        per_round = [a / b for a, b in zip(engine[name], mpl[name])]
        spread = f"{min(per_round):.2f}-{max(per_round):.2f}"
        print(f"{name:<24} {e[name] * 1e3:>10.2f} {m[name] * 1e3:>14.2f} {e[name] / m[name]:>7.2f} {spread:>12}")
    print()
    for label, names in (("random", RANDOM), ("grid", GRID)):
        if names[0] in sets:
            print(f"growth exponent, {label} 256 to 20,000: engine {slope(names, e):.2f}, matplotlib {slope(names, m):.2f}")
    if "places_121" not in sets:
        return
    print()
    base = e["places_121"]
    print(f"repeated places against the 121 places alone ({base * 1e3:.2f} ms):")
    for name in REPEATED[1:]:
        print(f"  {name:<24} {e[name] / base:>6.2f} x")


if __name__ == "__main__":
    main()
