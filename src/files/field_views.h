#pragma once
// splitFields without copies: the fields as views into the line, which must
// outlive them. For the record lines of the readers, read by the thousand.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tundrix {

template <int N>
struct FieldViews {
    std::array<std::string_view, N> fields{};  // [0] is field 1
    int count = 0;                              // commas + 1, at most N
    std::string_view operator[](int fieldNumber) const { return fields[static_cast<std::size_t>(fieldNumber - 1)]; }
};

// The fields of splitFields(line, N), with the same count.
template <int N>
FieldViews<N> SplitFieldViews(std::string_view line) {
    FieldViews<N> r;
    int i = 1;
    std::size_t start = 0;
    const auto cut = [&](std::size_t comma) {
        r.fields[static_cast<std::size_t>(i - 1)] = std::string_view(line.data() + start, comma - start);
        ++i;
        start = comma + 1;
    };
    std::size_t k = 0;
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
    if (start < line.size()) r.fields[static_cast<std::size_t>(i - 1)] = std::string_view(line.data() + start, line.size() - start);
    r.count = i;
    return r;
}

}  // namespace tundrix
