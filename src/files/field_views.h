#pragma once
// splitFields without copies: the fields as views into the line, which must
// outlive them. For the record lines of the readers, read by the thousand.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tundrix {

template <int N>
struct FieldViews {
    std::string_view line;
    int count = 0;  // commas + 1, at most N
    // Where the commas that end fields 1 .. count - 1 are: a few numbers,
    // cleared in a step or two, where the fields' views would take sixteen
    // bytes each.
    std::array<std::uint32_t, N - 1> commas{};
    std::string_view operator[](int fieldNumber) const {
        if (fieldNumber > count) return {};
        const std::size_t from = fieldNumber == 1 ? 0 : commas[static_cast<std::size_t>(fieldNumber - 2)] + 1;
        const std::size_t to = fieldNumber < count ? commas[static_cast<std::size_t>(fieldNumber - 1)] : line.size();
        return std::string_view(line.data() + from, to - from);
    }
};

// The fields of splitFields(line, N), with the same count.
template <int N>
FieldViews<N> SplitFieldViews(std::string_view line) {
    FieldViews<N> r;
    r.line = line;
    int i = 1;
    const auto cut = [&](std::size_t comma) {
        r.commas[static_cast<std::size_t>(i - 1)] = static_cast<std::uint32_t>(comma);
        ++i;
    };
    std::size_t k = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the commas among them as the bits of a mask.
    const __m128i kCommas16 = _mm_set1_epi8(',');
    for (; k + 16 <= line.size() && i <= N - 1; k += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + k));
        auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, kCommas16)));
        for (; mask != 0 && i <= N - 1; mask &= mask - 1) cut(k + static_cast<std::size_t>(std::countr_zero(mask)));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: the commas among them as the top bits of a
        // word, exactly (no carry runs from one byte into the next).
        constexpr std::uint64_t kCommas = 0x2C2C2C2C2C2C2C2Cull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
        for (; k + 8 <= line.size() && i <= N - 1; k += 8) {
            std::uint64_t word;
            std::memcpy(&word, line.data() + k, 8);
            const std::uint64_t x = word ^ kCommas;  // a comma becomes a zero byte
            std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
            for (; zero != 0 && i <= N - 1; zero &= zero - 1)
                cut(k + static_cast<std::size_t>(std::countr_zero(zero) / 8));
        }
    }
    // The rest, byte by byte: fields are short.
    for (; k < line.size() && i <= N - 1; ++k)
        if (line[k] == ',') cut(k);
    r.count = i;
    return r;
}

}  // namespace tundrix
