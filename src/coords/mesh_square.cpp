/*
 * Converts between mesh codes and squares measured in tenths of an arc-second. ParseMeshSquare
 * builds a square digit by digit from a first-level square 24000 high and 36000 wide. MeshCodeAt
 * writes the code of a square from its row and column at a level, and ThirdLevelMeshCode extends
 * the code GeoToMesh gives with two more digits. MeshCodeFaultText words each parse fault in
 * Japanese or English.
 */
#include "coords/mesh_square.h"

#include "base/rounding.h"

namespace tundrix {

GeoPoint GeoSquare::SouthWest() const {
    return {static_cast<std::int32_t>(RoundEven(west)), static_cast<std::int32_t>(RoundEven(south))};
}

GeoPoint GeoSquare::Centre() const {
    return {static_cast<std::int32_t>(RoundEven((west + east) / 2)),
            static_cast<std::int32_t>(RoundEven((south + north) / 2))};
}

std::string MeshCodeFaultText(MeshCodeFault fault, bool japanese) {
    switch (fault) {
        case MeshCodeFault::NotDigits:
            return japanese ? "メッシュコードは数字だけで書きます" : "a mesh code holds digits only";
        case MeshCodeFault::Length:
            return japanese ? "メッシュコードは 4、6、8、9 または 10 桁です"
                            : "a mesh code has 4, 6, 8, 9 or 10 digits";
        case MeshCodeFault::SecondLevel:
            return japanese ? "メッシュコードの 5 桁目と 6 桁目は 0 から 7 です"
                            : "the fifth and sixth digits of a mesh code run 0 to 7";
        case MeshCodeFault::Part:
            return japanese ? "メッシュコードの 9 桁目と 10 桁目は 1 から 4 です"
                            : "the ninth and tenth digits of a mesh code run 1 to 4";
    }
    return {};
}

std::variant<GeoSquare, MeshCodeFault> ParseMeshSquare(std::string_view code) {
    // The digit test runs before the length test, so an empty code fails on Length.
    for (char c : code)
        if (c < '0' || c > '9') return MeshCodeFault::NotDigits;
    const std::size_t n = code.size();
    if (n != 4 && n != 6 && n != 8 && n != 9 && n != 10) return MeshCodeFault::Length;
    const auto digit = [&](std::size_t i) { return code[i] - '0'; };
    // Example "6441": south = 64 × 24000 = 1,536,000 and west = 141 × 36000 = 5,076,000.
    double south = (digit(0) * 10 + digit(1)) * 24000.0;
    double west = (100 + digit(2) * 10 + digit(3)) * 36000.0;
    double height = 24000, width = 36000;
    // The second level splits the first-level square 8 by 8, so digits 8 and 9 are refused; the
    // third level splits that again 10 by 10 into 300 by 450.
    if (n >= 6) {
        if (digit(4) > 7 || digit(5) > 7) return MeshCodeFault::SecondLevel;
        south += digit(4) * 3000.0;
        west += digit(5) * 4500.0;
        height = 3000;
        width = 4500;
    }
    if (n >= 8) {
        south += digit(6) * 300.0;
        west += digit(7) * 450.0;
        height = 300;
        width = 450;
    }
    // Digits nine and ten each halve the square: 1 keeps the south-west quarter, 2 moves east, 3
    // north, 4 both.
    for (std::size_t i = 8; i < n; ++i) {
        const int part = digit(i);
        if (part < 1 || part > 4) return MeshCodeFault::Part;
        height /= 2;
        width /= 2;
        if (part == 3 || part == 4) south += height;
        if (part == 2 || part == 4) west += width;
    }
    return GeoSquare{west, south, west + width, south + height};
}

std::optional<std::string> ThirdLevelMeshCode(GeoPoint p) {
    const auto mesh = GeoToMesh(p);
    if (!mesh) return std::nullopt;
    // FloorMod keeps the remainder non-negative; latitude 1,538,250 leaves 2250 within its
    // 3000-high square, giving row 7.
    const std::int64_t r = FloorMod(p.latitude, 3000) / 300;
    const std::int64_t w = FloorMod(p.longitude, 4500) / 450;
    return mesh->code + std::to_string(r) + std::to_string(w);
}

std::string MeshCodeAt(int level, std::int64_t row, std::int64_t column) {
    // Rows and columns of the level, split into the digits of each level above.
    const std::int64_t perFirstRow = level == 1 ? 1 : level == 2 ? 8 : 80;
    const std::int64_t perFirstColumn = perFirstRow;
    const std::int64_t pp = FloorDiv(row, perFirstRow), uu = FloorDiv(column, perFirstColumn) - 100;
    const auto two = [](std::int64_t v) {
        const std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    std::string code = two(pp) + two(uu);
    if (level >= 2) {
        const std::int64_t r2 = FloorMod(row, perFirstRow), c2 = FloorMod(column, perFirstColumn);
        code += std::to_string(level == 2 ? r2 : r2 / 10);
        code += std::to_string(level == 2 ? c2 : c2 / 10);
        if (level == 3) code += std::to_string(r2 % 10) + std::to_string(c2 % 10);
    }
    return code;
}

}  // namespace tundrix
