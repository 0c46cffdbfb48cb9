#!/usr/bin/python3
"""Times the contour engine against matplotlib on the same point sets.

How to run (from the repository root, after building contour_bench):

    /usr/bin/python3 bench/contour_vs_matplotlib.py [build/bin/contour_bench]

(Debian's own python3, which has python3-matplotlib; a python3 from elsewhere
first on PATH may lack it.)

The benchmark program writes its point sets (the same deterministic generator
its benchmarks use) to a scratch folder with --dump-points; this script times
matplotlib's Delaunay triangulation plus tricontour at the same set value on
each set (best of several runs), runs the engine's benchmarks for their times,
and prints both with the ratio engine / matplotlib.
Needs Debian's python3-matplotlib.
"""

import json
import os
import subprocess
import sys
import tempfile
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.tri as mtri  # noqa: E402
import numpy as np  # noqa: E402


def load(path):
    with open(path) as f:
        level = float(f.readline())
        data = np.loadtxt(f)
    return data[:, 0], data[:, 1], data[:, 2], level


def time_matplotlib(x, y, z, level, repeats):
    fig, ax = plt.subplots()
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        tri = mtri.Triangulation(x, y)  # Delaunay (qhull)
        ax.tricontour(tri, z, levels=[level])
        best = min(best, time.perf_counter() - start)
        ax.cla()
    plt.close(fig)
    return best * 1000.0


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join("build", "bin", "contour_bench")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([bench, "--dump-points", tmp], check=True)
        out = subprocess.run(
            [bench, "--benchmark_filter=BM_Contour", "--benchmark_format=json"],
            check=True, capture_output=True, text=True).stdout
        ours = {b["name"].split("/", 1)[1]: b for b in json.loads(out)["benchmarks"]}
        print(f"{'set':<12} {'engine ms':>10} {'peak MB':>8} {'matplotlib ms':>14} {'ratio':>7}")
        for name in ["random_100", "random_256", "random_1000", "random_5000", "grid_256", "grid_4900"]:
            x, y, z, level = load(os.path.join(tmp, name + ".txt"))
            mpl = time_matplotlib(x, y, z, level, repeats=5 if len(x) > 1000 else 20)
            b = ours[name]
            unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
            engine = b["real_time"] * unit
            print(f"{name:<12} {engine:>10.2f} {b['peak_bytes'] / 1e6:>8.2f} {mpl:>14.2f} {engine / mpl:>7.2f}")


if __name__ == "__main__":
    main()
