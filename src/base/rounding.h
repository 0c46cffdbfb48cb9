#pragma once
// The one rounding rule of the whole program: nearest integer, ties to the
// even neighbour (2.5 -> 2, 3.5 -> 4). Every real-to-integer conversion goes
// through here, in the precision of its argument (float where the data is
// single precision, double elsewhere).

#include <cmath>
#include <cstdint>

namespace tundrix {

inline std::int64_t RoundEven(double v) {
    // Below 2^52 an addition of 2^52 rounds to a whole number just as
    // nearbyint does, without a call; each sign keeps its own direction.
    constexpr double kWhole = 4503599627370496.0;  // 2^52
    if (v >= 0 && v < kWhole) return static_cast<std::int64_t>((v + kWhole) - kWhole);
    if (v < 0 && v > -kWhole) return static_cast<std::int64_t>((v - kWhole) + kWhole);
    return static_cast<std::int64_t>(std::nearbyint(v));
}
inline std::int64_t RoundEven(float v) { return static_cast<std::int64_t>(std::nearbyintf(v)); }

// Floor division and the matching non-negative remainder, for mesh stepping.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
inline std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    std::int64_t r = a % b;
    if (r < 0) r += b;
    return r;
}

}  // namespace tundrix
