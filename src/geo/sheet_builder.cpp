#include "geo/sheet_builder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "geo/coordinates.h"
#include "base/rounding.h"
#include "geo/sheet_area.h"

namespace tundrix {

namespace {

constexpr std::int64_t kSide = 10000;  // normalised units across one mesh
// The source positions accepted: the sheet grid with a margin.
constexpr double kSourceWest = 138.0, kSourceEast = 147.0, kSourceSouth = 40.5, kSourceNorth = 47.0;

// Grid units per degree: a mesh is 7.5' of longitude and 5' of latitude wide.
constexpr double kUnitsPerDegreeX = 8.0 * kSide;
constexpr double kUnitsPerDegreeY = 12.0 * kSide;

// num / den rounded to the nearest integer, ties to even, without leaving
// integers (den != 0).
std::int64_t RoundDivEven(std::int64_t num, std::int64_t den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    std::int64_t q = FloorDiv(num, den);
    const std::int64_t twiceRest = 2 * (num - q * den);
    if (twiceRest > den || (twiceRest == den && (q & 1) != 0)) ++q;
    return q;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::optional<double> Number(std::string_view token) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The n of "Level n" in a segment header, or nothing.
std::optional<int> HeaderLevel(std::string_view header) {
    const auto at = header.find("Level");
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t i = at + 5;
    while (i < header.size() && (header[i] == ' ' || header[i] == '\t' || header[i] == '=')) ++i;
    int level = 0;
    const auto [end, ec] = std::from_chars(header.data() + i, header.data() + header.size(), level);
    if (ec != std::errc() || end == header.data() + i) return std::nullopt;
    return level;
}

}  // namespace

GridPoint GridPointOfDegrees(double longitude, double latitude) {
    return {RoundEven((longitude - 100.0) * kUnitsPerDegreeX), RoundEven(latitude * kUnitsPerDegreeY)};
}

bool ParseMultisegment(std::string_view text, SourceRole role, std::vector<SourceLine>& out,
                       SourceProblem& problem) {
    std::vector<SourceLine> parsed;
    SourceLine current;
    bool open = false;       // a segment has begun
    bool haveLevel = false;  // the open segment's layer and kind are known
    int headerLine = 0;
    auto finish = [&]() {
        if (open && current.points.size() >= 2) parsed.push_back(std::move(current));
        current = SourceLine{};
        open = false;
    };
    auto begin = [&](std::optional<int> level, int lineNumber) -> bool {
        finish();
        open = true;
        headerLine = lineNumber;
        if (role == SourceRole::Rivers) {
            current.layer = kWaterLayer;
            current.kind = kRiverKind;
            haveLevel = true;
            return true;
        }
        haveLevel = false;
        if (!level) return true;  // reported at the first point, so an empty segment passes
        if (*level == 1) {
            current.layer = kCoastLayer;
            current.kind = kCoastKind;
        } else if (*level >= 2 && *level <= 4) {
            // Lakes, islands in lakes and ponds on those islands: all are
            // shores of inland water.
            current.layer = kWaterLayer;
            current.kind = kLakeShoreKind;
        } else {
            problem.line = lineNumber;
            problem.what = "shoreline level " + std::to_string(*level) + " is not 1 to 4";
            return false;
        }
        haveLevel = true;
        return true;
    };

    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto eol = text.find('\n', pos);
        const std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++lineNumber;
        const auto tokens = Tokens(line);
        if (tokens.empty() || tokens.front().front() == '#') continue;
        if (tokens.front().front() == '>') {
            if (!begin(HeaderLevel(line), lineNumber)) return false;
            continue;
        }
        if (!open && !begin(std::nullopt, lineNumber)) return false;
        if (!haveLevel) {
            problem.line = headerLine;
            problem.what = "shoreline segment without a \"Level n\" in its header";
            return false;
        }
        const auto lon = tokens.size() >= 2 ? Number(tokens[0]) : std::nullopt;
        const auto lat = tokens.size() >= 2 ? Number(tokens[1]) : std::nullopt;
        if (!lon || !lat) {
            problem.line = lineNumber;
            problem.what = "expected a longitude and a latitude in decimal degrees";
            return false;
        }
        // The sheets lie within 139..146 E and 41°20'..46°N; a position far
        // outside (a number cut short, say "4" for "43.1") is a broken input,
        // and would also make a line cut into thousands of pieces.
        if (*lon < kSourceWest || *lon > kSourceEast || *lat < kSourceSouth || *lat > kSourceNorth) {
            problem.line = lineNumber;
            problem.what = "position outside 138 to 147 degrees east, 40.5 to 47 degrees north";
            return false;
        }
        if (eol == std::string_view::npos) {
            // gmt ends every line; a last line without its end was cut short.
            problem.line = lineNumber;
            problem.what = "the last line has no line end: the input is cut short";
            return false;
        }
        const GridPoint p = GridPointOfDegrees(*lon, *lat);
        if (current.points.empty() || !(current.points.back() == p)) current.points.push_back(p);
    }
    finish();
    out.insert(out.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
    return true;
}

namespace {

// One border crossing of a segment: where along it (as the fraction
// num / den of the segment) and which way the mesh index changes.
struct Crossing {
    std::int64_t num = 0;
    std::int64_t den = 1;
    std::int64_t border = 0;  // grid coordinate of the border line
    int step = 0;             // +1 or -1
};

// The crossings of the lines coordinate = k * kSide by a segment from a to b,
// with `cell` the mesh index the segment starts in.
std::vector<Crossing> CrossingsAlong(std::int64_t a, std::int64_t b, std::int64_t cell) {
    std::vector<Crossing> out;
    const std::int64_t d = b - a;
    if (d > 0) {
        for (std::int64_t k = cell + 1; k * kSide < b; ++k) out.push_back({k * kSide - a, d, k * kSide, +1});
    } else if (d < 0) {
        for (std::int64_t k = cell; k * kSide > b; --k) out.push_back({a - k * kSide, -d, k * kSide, -1});
    }
    return out;
}

// The mesh index a segment starting at coordinate a runs into: a start on a
// border going backwards lies in the lower mesh.
std::int64_t StartCell(std::int64_t a, std::int64_t d) {
    std::int64_t cell = FloorDiv(a, kSide);
    if (d < 0 && FloorMod(a, kSide) == 0) --cell;
    return cell;
}

}  // namespace

std::vector<MeshPiece> ClipAtMeshBorders(std::span<const GridPoint> points) {
    std::vector<MeshPiece> pieces;
    MeshPiece current;
    bool open = false;
    auto close = [&]() {
        if (open) pieces.push_back(std::move(current));
        current = MeshPiece{};
        open = false;
    };
    auto start = [&](std::int64_t column, std::int64_t row, GridPoint p) {
        close();
        current.column = static_cast<std::int32_t>(column);
        current.row = static_cast<std::int32_t>(row);
        current.points.push_back(p);
        open = true;
    };

    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const GridPoint a = points[i];
        const GridPoint b = points[i + 1];
        const std::int64_t dx = b.x - a.x;
        const std::int64_t dy = b.y - a.y;
        if (dx == 0 && dy == 0) continue;
        std::int64_t cx = StartCell(a.x, dx);
        std::int64_t cy = StartCell(a.y, dy);
        // A vertex on a border where the line turns into another mesh ends
        // the piece there.
        if (!open || current.column != cx || current.row != cy) start(cx, cy, a);

        const auto xs = CrossingsAlong(a.x, b.x, cx);
        const auto ys = CrossingsAlong(a.y, b.y, cy);
        std::size_t ix = 0, iy = 0;
        while (ix < xs.size() || iy < ys.size()) {
            // Compare the fractions num/den exactly by cross-multiplying.
            int order;  // <0: the x crossing comes first, 0: both at once (a mesh corner)
            if (iy == ys.size()) order = -1;
            else if (ix == xs.size()) order = 1;
            else {
                const auto lhs = xs[ix].num * ys[iy].den;
                const auto rhs = ys[iy].num * xs[ix].den;
                order = lhs < rhs ? -1 : (lhs > rhs ? 1 : 0);
            }
            GridPoint cut;
            if (order == 0) {
                cut = {xs[ix].border, ys[iy].border};
                cx += xs[ix++].step;
                cy += ys[iy++].step;
            } else if (order < 0) {
                cut = {xs[ix].border, RoundDivEven(a.y * dx + dy * (xs[ix].border - a.x), dx)};
                cx += xs[ix++].step;
            } else {
                cut = {RoundDivEven(a.x * dy + dx * (ys[iy].border - a.y), dy), ys[iy].border};
                cy += ys[iy++].step;
            }
            current.points.push_back(cut);
            start(cx, cy, cut);
        }
        current.points.push_back(b);
    }
    close();

    // Rounding the cut points can repeat a point; a piece that is no more
    // than one point (a graze of a mesh corner) carries no line.
    std::vector<MeshPiece> kept;
    for (auto& piece : pieces) {
        auto& pts = piece.points;
        pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
        if (pts.size() >= 2) kept.push_back(std::move(piece));
    }
    const bool closed = points.size() >= 3 && points.front() == points.back();
    if (closed && kept.size() >= 2 && kept.front().column == kept.back().column &&
        kept.front().row == kept.back().row && kept.front().points.front() == points.front() &&
        kept.back().points.back() == points.back()) {
        // The ring began inside a mesh: join its last piece to its first so
        // the starting point is no line end.
        auto& last = kept.back().points;
        auto& first = kept.front().points;
        last.insert(last.end(), first.begin() + 1, first.end());
        kept.front().points = std::move(last);
        kept.pop_back();
    }
    return kept;
}

namespace {

struct MeshBuilder {
    BuiltMesh mesh;
    std::vector<std::map<std::pair<std::int16_t, std::int16_t>, std::int32_t>> nodeIndex;  // per layer

    std::int32_t Node(std::size_t layer, NormXY p) {
        auto& index = nodeIndex[layer];
        const auto [it, added] = index.try_emplace({p.x, p.y}, 0);
        if (added) {
            mesh.layers[layer].nodes.push_back(p);
            it->second = static_cast<std::int32_t>(mesh.layers[layer].nodes.size());
        }
        return it->second;
    }

    void Add(std::int16_t layer, std::int32_t kind, const std::vector<NormXY>& pts) {
        const auto li = static_cast<std::size_t>(layer - 1);
        if (mesh.layers.size() <= li) {
            mesh.layers.resize(li + 1);
            nodeIndex.resize(li + 1);
        }
        BuiltLine line;
        line.kind = kind;
        line.startNode = Node(li, pts.front());
        line.endNode = Node(li, pts.back());
        line.vertices.assign(pts.begin() + 1, pts.end() - 1);
        mesh.layers[li].lines.push_back(std::move(line));
    }
};

void PutI16(std::vector<std::uint8_t>& out, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<std::uint8_t>(u & 0xff));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((u >> shift) & 0xff));
}

}  // namespace

SheetBuild BuildSheets(std::span<const SourceLine> lines) {
    SheetBuild build;
    // Keyed by code: a std::map keeps the records sorted, the same for every run.
    std::array<std::map<std::string, MeshBuilder>, kSheetCount> sheets;
    for (const auto& line : lines) {
        if (line.layer < 1) continue;
        for (const auto& piece : ClipAtMeshBorders(line.points)) {
            const int pp = piece.row / 8;
            const int uu = piece.column / 8;
            const int sheet = piece.row >= 0 && piece.column >= 0 ? SheetOfSquare(pp, uu) : 0;
            if (sheet == 0) {
                ++build.piecesOutside;
                ++build.squaresOutside[std::to_string(pp) + std::to_string(uu)];
                continue;
            }
            const std::string code = MeshCodeOf(piece.column, piece.row);
            auto& mb = sheets[static_cast<std::size_t>(sheet - 1)][code];
            mb.mesh.code = code;
            std::vector<NormXY> pts;
            pts.reserve(piece.points.size());
            const std::int64_t x0 = std::int64_t(piece.column) * kSide;
            const std::int64_t y0 = std::int64_t(piece.row) * kSide;
            for (const auto& p : piece.points)
                pts.push_back({static_cast<std::int16_t>(p.x - x0), static_cast<std::int16_t>(p.y - y0)});
            mb.Add(line.layer, line.kind, pts);
            ++build.piecesKept;
        }
    }
    for (std::size_t s = 0; s < sheets.size(); ++s)
        for (auto& [code, mb] : sheets[s]) build.sheets[s].push_back(std::move(mb.mesh));
    return build;
}

std::vector<std::uint8_t> EncodeSheet(std::span<const BuiltMesh> meshes) {
    std::vector<std::uint8_t> out;
    for (const auto& mesh : meshes) {
        const std::string code = FixedCode(mesh.code);
        out.insert(out.end(), code.begin(), code.end());
        PutI16(out, static_cast<std::int16_t>(mesh.layers.size()));
        for (const auto& layer : mesh.layers) {
            PutI32(out, static_cast<std::int32_t>(layer.nodes.size()));
            PutI32(out, static_cast<std::int32_t>(layer.lines.size()));
            for (const auto& n : layer.nodes) {
                PutI16(out, n.x);
                PutI16(out, n.y);
            }
            for (const auto& line : layer.lines) {
                PutI32(out, line.kind);
                PutI32(out, line.startNode);
                PutI32(out, line.endNode);
                PutI32(out, static_cast<std::int32_t>(line.vertices.size()));
                for (const auto& v : line.vertices) {
                    PutI16(out, v.x);
                    PutI16(out, v.y);
                }
            }
        }
    }
    return out;
}

}  // namespace tundrix
