// tundrix-tool sheets: build the terrain sheet files from multisegment text,
// inspect and validate them, and draw the sheet selection picture.

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <system_error>
#include <utility>

#include "base/regular_file.h"
#include "files/safe_save.h"
#include "geo/coordinates.h"
#include "geo/sheet_area.h"
#include "geo/sheet_builder.h"
#include "geo/terrain.h"
#include "tool/png_file.h"
#include "tool/tool_command.h"

namespace tundrix::tool {
namespace {

namespace fs = std::filesystem;

// The sub-command words build, info and picture are matched in RunSheets, which passes this usage
// text on with the registration below.
const char* kUsage =
    "usage: tundrix-tool sheets build [--shore FILE] [--rivers FILE] -o DIR\n"
    "       tundrix-tool sheets info DIR|FILE...\n"
    "       tundrix-tool sheets picture DIR -o FILE.png\n\n"
    "build    reads multisegment text as `gmt coast -M` prints it (\">\" headers,\n"
    "         then \"longitude latitude\" in decimal degrees) and writes the 15\n"
    "         sheet files 6239.dat .. 6544.dat into DIR. --shore takes shorelines\n"
    "         whose headers carry \"Level n\" (1 sea coast -> layer 1 kind 0;\n"
    "         2 lake, 3 island in a lake, 4 pond -> layer 2 kind 1); --rivers\n"
    "         takes rivers (layer 2 kind 2). Lines are cut at the second-level\n"
    "         mesh borders. The same input always gives the same bytes.\n"
    "info     for each sheet file (the 15 of DIR, or the FILEs named): records,\n"
    "         layers, lines and vertices per layer and kind, the range of mesh\n"
    "         codes, and whether the whole file reads. Exit status 1 when a file\n"
    "         is missing or broken; the fault is given with its byte offset.\n"
    "picture  draws the 300 x 244 sheet selection picture: the sea coast of the\n"
    "         sheets in DIR with the outlines of the 15 sheets, black on white,\n"
    "         saved as a 1-bit PNG.\n";

// The multisegment text of a whole coast at full resolution is some tens of
// megabytes; anything far larger is not such text.
constexpr std::uint64_t kMaxSourceTextBytes = 1ull << 30;

// ---- build ----

int RunBuild(const std::vector<std::string>& args) {
    // Inputs keep their command-line order and role; --shore and --rivers may each be given more
    // than once.
    std::vector<std::pair<std::string, SourceRole>> inputs;
    std::string outDir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        // A flag in the last position has no value and so falls through to the unexpected-argument
        // error.
        const bool hasValue = i + 1 < args.size();
        if ((a == "--shore" || a == "--rivers") && hasValue) {
            inputs.emplace_back(args[++i], a == "--shore" ? SourceRole::Shorelines : SourceRole::Rivers);
        } else if ((a == "-o" || a == "--output") && hasValue) {
            outDir = args[++i];
        } else {
            PrintError("sheets", "build: unexpected argument " + a + " (see --help)");
            return kExitUsage;
        }
    }
    if (inputs.empty() || outDir.empty()) {
        PrintError("sheets", "build needs --shore and/or --rivers and -o DIR (see --help)");
        return kExitUsage;
    }

    std::vector<SourceLine> lines;
    for (const auto& [file, role] : inputs) {
        // Reading is capped at kMaxSourceTextBytes (1 GiB), so an oversized file fails here
        // instead of being parsed.
        const Result<std::string> text = ReadRegularFile(file, kMaxSourceTextBytes);
        if (!text.Ok()) {
            PrintError("sheets", "cannot read " + file + ": " + text.Reason());
            return kExitUsage;
        }
        SourceProblem problem;
        // lines grows across all input files, so the count before parsing is what shows whether
        // this file added any line.
        const std::size_t before = lines.size();
        if (!ParseMultisegment(text.Value(), role, lines, problem)) {
            // The message names the file and the source line number that ParseMultisegment stored
            // in problem.
            PrintError("sheets", file + ":" + std::to_string(problem.line) + ": " + problem.what);
            return kExitUsage;
        }
        // An input of no line would replace every sheet with an empty one.
        if (lines.size() == before) {
            PrintError("sheets", file + ": no line in it (is it gmt coast -M output?); nothing written");
            return kExitFailed;
        }
    }

    // All inputs are cut into sheets in one pass; piecesKept and piecesOutside count the pieces
    // inside and outside every sheet.
    const SheetBuild build = BuildSheets(lines);
    if (build.piecesKept == 0) {
        PrintError("sheets", "no piece of any line lies in a sheet; nothing written");
        return kExitFailed;
    }
    // All fifteen or none: a failure half-way must not leave a mix of old
    // and new sheets, and each must read back as the program loads it.
    std::vector<FileToSave> files;
    std::ostringstream written;
    // sheet.index counts from 1, so index - 1 selects the sheet's slot in build.sheets; the output
    // follows SheetTable's order.
    for (const auto& sheet : SheetTable()) {
        const auto& meshes = build.sheets[static_cast<std::size_t>(sheet.index - 1)];
        const auto bytes = EncodeSheet(meshes);
        TerrainModel back;
        SheetProblem problem;
        // Each encoded sheet is parsed back the way the program loads it; a parse fault or a
        // differing record count aborts before any file is saved.
        if (!ParseSheetBytes(bytes, back, problem) || back.Meshes().size() != meshes.size()) {
            PrintError("sheets", std::string(sheet.file) + " would not read back (byte " +
                                     std::to_string(problem.offset) + ": " + problem.what + "); nothing written");
            return kExitFailed;
        }
        // The encoded bytes are copied into a string so that all files can be handed to
        // SaveFilesTogether at once.
        files.push_back({fs::path(outDir) / sheet.file, std::string(bytes.begin(), bytes.end())});
        // The per-file report is only collected here and printed after the save has succeeded.
        written << sheet.file << "  " << meshes.size() << " records, " << bytes.size() << " bytes\n";
    }
    CreatedFolders folders;
    Status saved = folders.Create(outDir);
    // Files are saved only if the output folder could be created; either failure takes the same
    // error path below.
    if (saved.Ok()) saved = SaveFilesTogether(files);
    if (!saved.Ok()) {
        PrintError("sheets", "cannot write the sheets in " + outDir + ": " + saved.Reason() + "; nothing written");
        return kExitFailed;
    }
    // Keep is reached only after both the folder creation and the save succeeded; the failure path
    // above returns without calling it.
    folders.Keep();
    std::cout << written.str();
    std::cout << lines.size() << " source lines, " << build.piecesKept << " pieces written, "
              << build.piecesOutside << " pieces outside every sheet left out\n";
    // Left-out pieces are listed by first-level square with how many of them fell there.
    if (!build.squaresOutside.empty()) {
        std::cout << "left out, by first-level square:";
        for (const auto& [square, count] : build.squaresOutside) std::cout << " " << square << " (" << count << ")";
        std::cout << "\n";
    }
    return kExitOk;
}

// ---- info ----

struct KindStats {
    // Totals for one pair of layer and line kind: the number of lines and the sum of their vertex
    // counts.
    std::int64_t lines = 0;
    std::int64_t vertices = 0;
};

// ok is true only for a file that read completely; text holds the whole report block for the file,
// its label line included.
struct FileReport {
    bool ok = false;
    std::string text;
};

// sheet is the index the file should belong to; 0 turns off the check for records from another
// sheet's area.
FileReport InspectFile(const fs::path& path, const std::string& label, int sheet) {
    std::ostringstream out;
    out << label << "\n";
    FileReport report;
    // Reading is capped at kMaxSheetFileBytes, so an oversized file is reported as unreadable.
    const Result<std::string> file = ReadRegularFile(path, kMaxSheetFileBytes);
    if (!file.Ok()) {
        out << "  missing or unreadable: " << path.string() << " (" << file.Reason() << ")\n";
        report.text = out.str();
        return report;
    }
    // The pointer refers into file, which outlives every use below.
    const std::string* bytes = &file.Value();
    TerrainModel model;
    SheetProblem problem;
    // The span views the string's bytes as unsigned without copying them.
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    if (!ParseSheetBytes(span, model, problem)) {
        out << "  broken at byte " << problem.offset << ": " << problem.what << "\n";
        report.text = out.str();
        return report;
    }
    // Keys are (layer numbered from 1, kind); std::map keeps them sorted, so the output lists
    // layers and kinds in ascending order.
    std::map<std::pair<std::size_t, std::int32_t>, KindStats> byKind;
    std::map<std::size_t, std::int64_t> nodesByLayer;
    std::size_t maxLayers = 0;
    std::int64_t layerBlocks = 0;
    std::int64_t otherSheet = 0;
    // Mesh codes are compared as text, so the lowest and highest are the lexicographic ends; an
    // empty string marks "none seen yet".
    std::string lowest, highest;
    const auto& meshes = model.Meshes();
    for (const auto& m : meshes) {
        if (lowest.empty() || m.code < lowest) lowest = m.code;
        if (highest.empty() || m.code > highest) highest = m.code;
        // A record counts as foreign when its code maps to a sheet other than the one the file was
        // opened for.
        if (sheet > 0 && SheetOfCode(m.code) != sheet) ++otherSheet;
        maxLayers = std::max(maxLayers, m.layers.size());
        for (std::size_t l = 0; l < m.layers.size(); ++l) {
            ++layerBlocks;
            // Every layer block adds its node count, so a layer that holds nodes but no lines
            // still appears in the report.
            nodesByLayer[l + 1] += static_cast<std::int64_t>(m.layers[l].nodes.size());
            for (const auto& line : m.layers[l].lines) {
                auto& k = byKind[{l + 1, line.kind}];
                ++k.lines;
                k.vertices += line.vertexCount;
            }
        }
    }
    out << "  " << bytes->size() << " bytes, " << meshes.size() << " records";
    // A file of no record has no code range, so that part is left out rather than printing empty
    // strings.
    if (!meshes.empty()) out << ", codes " << lowest << " to " << highest;
    out << ", " << layerBlocks << " layer blocks, at most " << maxLayers << " per record\n";
    for (const auto& [layer, nodes] : nodesByLayer) {
        out << "  layer " << layer << ": " << nodes << " nodes\n";
        // For each layer every byKind entry is scanned and only those of that layer are printed,
        // nesting kinds under their layer.
        for (const auto& [key, stats] : byKind)
            if (key.first == layer)
                out << "    kind " << key.second << ": " << stats.lines << " lines, " << stats.vertices
                    << " vertices\n";
    }
    // Foreign records are only noted; the file still counts as valid.
    if (otherSheet > 0) out << "  note: " << otherSheet << " records hold meshes of another sheet's area\n";
    out << "  valid\n";
    report.ok = true;
    report.text = out.str();
    return report;
}

// Each argument is a folder, which yields one report per SheetTable entry, or a single file; the
// exit status is kExitOk only when every report is valid.
int RunInfo(const std::vector<std::string>& args) {
    if (args.empty()) {
        PrintError("sheets", "info needs a folder or sheet files (see --help)");
        return kExitUsage;
    }
    int files = 0, valid = 0;
    for (const auto& arg : args) {
        std::error_code ec;
        // An error in the directory test leaves the result false, so a missing path is inspected
        // as a file and reported as missing.
        if (fs::is_directory(arg, ec)) {
            for (const auto& sheet : SheetTable()) {
                const std::string label = std::string(sheet.file) + "  " + sheet.name + "  (sheet " +
                                          std::to_string(sheet.index) + ")";
                const auto r = InspectFile(fs::path(arg) / sheet.file, label, sheet.index);
                std::cout << r.text;
                ++files;
                valid += r.ok ? 1 : 0;
            }
        } else {
            const std::string name = fs::path(arg).filename().string();
            // A name such as "6239.dat" gives its first four characters "6239" to
            // SheetIndexOfSquare; names not 8 characters long ending in ".dat" are inspected with
            // sheet 0.
            const int sheet = SheetIndexOfSquare(name.substr(0, 4));
            const auto r = InspectFile(arg, arg, name.size() == 8 && name.ends_with(".dat") ? sheet : 0);
            std::cout << r.text;
            ++files;
            valid += r.ok ? 1 : 0;
        }
    }
    std::cout << files << " files, " << valid << " valid";
    // For example, 15 files with 13 valid print ", 2 broken or missing" and end with kExitFailed.
    if (valid < files) std::cout << ", " << (files - valid) << " broken or missing";
    std::cout << "\n";
    return valid == files ? kExitOk : kExitFailed;
}

// ---- picture ----

// The outline of every sheet: a pixel of a rectangle's edge is drawn where
// the picture on its other side belongs to another sheet (or to none), so the
// inner edges of the L-shaped sheets stay open.
void DrawSheetOutlines(QImage& image) {
    // Pixels are set directly rather than painted, so the outline lands on exactly the pixels the
    // hit table names.
    const QRgb black = qRgb(0, 0, 0);
    // One pixel step of an edge: from (x, y) to the next pixel along it.
    auto step = [&](int x, int y, int dx, int dy) {
        // Marks the pixel at (x, y) and the next one along the edge, each only if it lies inside
        // the image; consecutive steps thus cover the edge from its start to one pixel past its
        // end.
        for (const auto& [px, py] : {std::pair{x, y}, std::pair{x + dx, y + dy}})
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height()) image.setPixel(px, py, black);
    };
    // Rectangles of the same sheet are tested separately, so each one draws only the edges that
    // face away from its sheet.
    for (const auto& r : SheetHitTable()) {
        for (int y = r.top; y < r.bottom; ++y) {
            // The test point sits at the pixel's centre height, half a pixel outside the edge.
            const double cy = y + 0.5;
            // If the point just left of the rectangle belongs to the same sheet, as where two
            // rectangles of an L-shaped sheet meet, no pixel is drawn and that edge stays open.
            if (HitTestSheet(r.left - 0.5, cy) != r.sheet) step(r.left, y, 0, 1);
            // The right edge is drawn in column r.right, just outside the rectangle's half-open
            // range [left, right).
            if (HitTestSheet(r.right + 0.5, cy) != r.sheet) step(r.right, y, 0, 1);
        }
        for (int x = r.left; x < r.right; ++x) {
            const double cx = x + 0.5;
            // Top and bottom edges are tested the same way at each column centre, with the bottom
            // edge drawn in row r.bottom.
            if (HitTestSheet(cx, r.top - 0.5) != r.sheet) step(x, r.top, 1, 0);
            if (HitTestSheet(cx, r.bottom + 0.5) != r.sheet) step(x, r.bottom, 1, 0);
        }
    }
}

// The first argument not starting with "-" is the sheet folder; a second such argument is an
// error.
int RunPicture(const std::vector<std::string>& args) {
    std::string dir, outFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size()) outFile = args[++i];
        else if (dir.empty() && !args[i].starts_with("-")) dir = args[i];
        else {
            PrintError("sheets", "picture: unexpected argument " + args[i] + " (see --help)");
            return kExitUsage;
        }
    }
    if (dir.empty() || outFile.empty()) {
        PrintError("sheets", "picture needs a sheet folder and -o FILE.png (see --help)");
        return kExitUsage;
    }
    // Every sheet is selected; unlike render, any problem loading a sheet fails the picture rather
    // than skipping that sheet.
    std::array<bool, kSheetCount> all;
    all.fill(true);
    const auto loaded = LoadTerrainSheets(all, dir);
    if (!loaded.problems.empty()) {
        for (const auto& p : loaded.problems)
            PrintError("sheets", p.file + " at byte " + std::to_string(p.offset) + ": " + p.what);
        return kExitFailed;
    }

    // Drawing happens on a white RGB32 image first and is reduced to the 1-bit image further
    // below.
    QImage canvas(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // A pen of width 0 is Qt's cosmetic pen, one pixel wide whatever the transform.
        painter.setPen(QPen(Qt::black, 0));
        // Aliased drawing puts a point in the pixel whose square [x, x + 1)
        // holds it, the same pixels the hit table's edges name.
        for (const auto& mesh : loaded.model.Meshes()) {
            // Only the first layer is drawn, and meshes without any layer are skipped.
            if (mesh.layers.empty()) continue;
            const auto& layer = mesh.layers[0];
            // Each mesh spans 10000 normalised units per axis, so its column and row times 10000
            // give the offset that p.x and p.y are added to.
            const double x0 = MeshColumnIndex(mesh.code) * 10000.0;
            const double y0 = MeshRowIndex(mesh.code) * 10000.0;
            auto toPicture = [&](NormXY p) {
                // Tenths of an arc-second: one X unit is 0.45, one Y unit 0.3.
                const double lon = 3600000.0 + (x0 + p.x) * 0.45;
                const double lat = (y0 + p.y) * 0.3;
                return QPointF(PictureX(lon), PictureY(lat));
            };
            for (const auto& line : layer.lines) {
                // Lines of other kinds in the first layer are left out of the picture.
                if (line.kind != kCoastKind) continue;
                QPolygonF poly;
                // A line's polyline is its start point, its stored inner vertices, then its end
                // point.
                poly << toPicture(line.start);
                for (const auto& v : layer.VerticesOf(line)) poly << toPicture(v);
                poly << toPicture(line.end);
                painter.drawPolyline(poly);
            }
        }
    }
    // The outlines are set after the painter's scope ends, so they lie on top of the coast and the
    // painter no longer writes to the image.
    DrawSheetOutlines(canvas);

    // Index 0 is white and 1 black; filling with 0 starts an all-white 1-bit image.
    QImage mono(kPictureWidth, kPictureHeight, QImage::Format_Mono);
    mono.setColorCount(2);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    mono.fill(0);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            if (qGray(canvas.pixel(x, y)) < 128) mono.setPixel(x, y, 1);
    if (const Status saved = SavePng(mono, outFile); !saved.Ok()) {
        PrintError("sheets", "cannot write " + outFile + ": " + saved.Reason());
        return kExitFailed;
    }
    std::cout << "wrote " << outFile << " (" << kPictureWidth << " x " << kPictureHeight << ")\n";
    return kExitOk;
}

// The first argument picks the sub-command and the rest is passed on without it.
int RunSheets(const std::vector<std::string>& args) {
    if (args.empty()) {
        PrintError("sheets", "expected build, info or picture (see --help)");
        return kExitUsage;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "build") return RunBuild(rest);
    if (args[0] == "info") return RunInfo(rest);
    if (args[0] == "picture") return RunPicture(rest);
    PrintError("sheets", "unknown sub-command " + args[0] + " (see --help)");
    return kExitUsage;
}

const RegisterCommand kSheets{{"sheets", "build, inspect and picture the terrain sheet files", kUsage, RunSheets}};

}  // namespace
}  // namespace tundrix::tool
