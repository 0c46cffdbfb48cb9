#pragma once
// Side-by-side timing for the benchmarks that compare a piece of work with
// its anchor (reading the same bytes, plain QPainter polylines, ...): the
// pieces run in turn, round after round (A B A B ...), each timed by the
// process's CPU time, and the medians are printed with their ratio to the
// anchor. Taking turns keeps the ratio fair when the machine's speed drifts;
// CPU time and the median keep other work on the machine out of it.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace tundrix::bench {

struct Work {
    std::string name;
    std::function<void()> run;
};

// Removes `flag` from the command line; true when it was there.
inline bool TakeFlag(int& argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == flag) {
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc;
            return true;
        }
    return false;
}

inline double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// How often `run` must repeat to take about `seconds` of CPU time.
inline int RepeatsFor(const std::function<void()>& run, double seconds) {
    int repeats = 1;
    for (;;) {
        const double t0 = CpuSeconds();
        for (int i = 0; i < repeats; ++i) run();
        const double t = CpuSeconds() - t0;
        if (t >= seconds || repeats >= (1 << 24)) return std::max(1, int(repeats * seconds / std::max(t, 1e-6)));
        repeats *= t < seconds / 16 ? 8 : 2;
    }
}

// The median CPU time of one run of each piece, in seconds, over `rounds`
// interleaved rounds; each round repeats a piece enough to take about
// `roundSeconds`.
inline std::vector<double> InterleavedMedians(const std::vector<Work>& works, int rounds, double roundSeconds = 0.02) {
    std::vector<int> repeats;
    for (const auto& w : works) repeats.push_back(RepeatsFor(w.run, roundSeconds));
    std::vector<std::vector<double>> times(works.size());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < works.size(); ++i) {
            const double t0 = CpuSeconds();
            for (int k = 0; k < repeats[i]; ++k) works[i].run();
            times[i].push_back((CpuSeconds() - t0) / repeats[i]);
        }
    std::vector<double> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2);
    }
    return medians;
}

// Prints the medians of `works` side by side with each one's ratio to the
// last (the anchor), under `title`.
inline void PrintSideBySide(const std::string& title, const std::vector<Work>& works, int rounds = 15) {
    const std::vector<double> m = InterleavedMedians(works, rounds);
    std::printf("\n%s (CPU-time medians of %d interleaved rounds)\n", title.c_str(), rounds);
    for (std::size_t i = 0; i < works.size(); ++i)
        std::printf("  %-28s %12.4f ms  %6.2f x %s\n", works[i].name.c_str(), m[i] * 1e3,
                    m.back() > 0 ? m[i] / m.back() : 0.0, works.back().name.c_str());
}

}  // namespace tundrix::bench
