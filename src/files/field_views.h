#pragma once
// splitFields without copies: the fields as views into the line, which must
// outlive them. For the record lines of the readers, read by the thousand.

#include <array>
#include <cstddef>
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
    // Fields are short: a plain scan beats a search call per field.
    for (std::size_t k = 0; k < line.size() && i <= N - 1; ++k) {
        if (line[k] != ',') continue;
        r.fields[static_cast<std::size_t>(i - 1)] = line.substr(start, k - start);
        ++i;
        start = k + 1;
    }
    if (start < line.size()) r.fields[static_cast<std::size_t>(i - 1)] = line.substr(start);
    r.count = i;
    return r;
}

}  // namespace tundrix
