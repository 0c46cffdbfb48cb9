// tundrix-tool render: the map picture, drawn headless by the same code as the
// map window, saved as PNG.

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "files/text_file.h"
#include "geo/coordinates.h"
#include "geo/terrain.h"
#include "tool/tool_command.h"
#include "view/painter_surface_gui.h"
#include "view/terrain_render.h"
#include "view/view_range.h"

namespace tundrix::tool {
namespace {

const char* kUsage =
    "usage: tundrix-tool render --sheets DIR [--select 1,6,...] [--area FILE.map]\n"
    "                           [--size small|middle|large] -o OUT.png\n\n"
    "Loads the terrain sheets from DIR (all 15 unless --select names sheet\n"
    "indexes 1..15), draws the map picture as the map window would at the given\n"
    "window size (middle by default) and writes it as PNG. The view is the full\n"
    "extent of the loaded sheets, or the display range of an area file.\n"
    "Sheets that cannot be loaded are reported and skipped.\n";

// The map window's part in a redraw, without a window: the picture follows
// the width that the latitude gives.
class PictureHost : public MapWindowHost {
public:
    PictureHost(MapSize size, PainterSurface& surface) : size_(size), surface_(surface) {}
    MapSize Size() const override { return size_; }
    int PictureHeight() const override { return MapSizeOf(size_).pictureHeight; }
    void SetMapWidth(int pictureWidth, int) override {
        surface_.Resize(QSize(pictureWidth, PictureHeight()));
    }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    const std::string& Caption() const { return caption_; }

private:
    MapSize size_;
    PainterSurface& surface_;
    std::string caption_;
};

bool ParseSelection(const std::string& text, std::array<bool, kSheetCount>& selection) {
    selection.fill(false);
    std::stringstream in(text);
    std::string item;
    bool any = false;
    while (std::getline(in, item, ',')) {
        const auto n = ParseInt32(item);
        if (!n || *n < 1 || *n > kSheetCount || item.find('.') != std::string::npos) return false;
        selection[static_cast<std::size_t>(*n - 1)] = true;
        any = true;
    }
    return any;
}

// The seven persistent fields of a view from an area file ("GEOBASEDATA"
// then the two codes, four offsets and the span, one per line).
bool ReadAreaFile(const std::string& path, ViewRange& view, std::string& error) {
    TextLineReader reader(path);
    if (!reader.Ok()) {
        error = "cannot read " + path;
        return false;
    }
    std::array<std::string, 8> lines;
    for (auto& line : lines) {
        if (!reader.ReadLine(line)) {
            error = reader.Error().empty() ? path + ": fewer than eight lines" : path + ": " + reader.Error();
            return false;
        }
    }
    if (lines[0] != "GEOBASEDATA") {
        error = path + ": line 1 is not GEOBASEDATA";
        return false;
    }
    std::array<std::int16_t, 4> offsets{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto v = ParseInt16(lines[3 + i]);
        if (!v || *v < 0 || *v > 9999) {
            error = path + ": line " + std::to_string(4 + i) + " is not an offset 0..9999";
            return false;
        }
        offsets[i] = *v;
    }
    const auto span = ParseInt32(lines[7]);
    if (!span || *span < 1) {
        error = path + ": line 8 is not a positive span";
        return false;
    }
    const std::string lower = FixedCode(lines[1]);
    const std::string upper = FixedCode(lines[2]);
    auto isMeshCode = [](const std::string& c) {
        for (char ch : c) {
            if (ch < '0' || ch > '9') return false;
        }
        return c[4] <= '7' && c[5] <= '7';
    };
    if (!isMeshCode(lower) || !isMeshCode(upper)) {
        error = path + ": the mesh codes are not six-digit codes";
        return false;
    }
    view.lowerLeftCode = lower;
    view.upperRightCode = upper;
    view.lowerLeftX = offsets[0];
    view.lowerLeftY = offsets[1];
    view.upperRightX = offsets[2];
    view.upperRightY = offsets[3];
    view.span = *span;
    return true;
}

int RunRender(const std::vector<std::string>& args) {
    std::string sheets, area, out, sizeText = "middle";
    std::array<bool, kSheetCount> selection;
    selection.fill(true);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) return false;
            target = args[++i];
            return true;
        };
        std::string select;
        bool ok = true;
        if (a == "--sheets") ok = value(sheets);
        else if (a == "--area") ok = value(area);
        else if (a == "-o" || a == "--output") ok = value(out);
        else if (a == "--size") ok = value(sizeText);
        else if (a == "--select") ok = value(select) && ParseSelection(select, selection);
        else ok = false;
        if (!ok) {
            PrintError("render", "bad argument " + a + " (see --help)");
            return kExitUsage;
        }
    }
    if (sheets.empty() || out.empty()) {
        PrintError("render", "--sheets and -o are required (see --help)");
        return kExitUsage;
    }
    MapSize size;
    if (sizeText == "small") size = MapSize::Small;
    else if (sizeText == "middle") size = MapSize::Middle;
    else if (sizeText == "large") size = MapSize::Large;
    else {
        PrintError("render", "--size must be small, middle or large");
        return kExitUsage;
    }

    TerrainLoadResult loaded = LoadTerrainSheets(selection, sheets);
    for (const SheetProblem& p : loaded.problems) {
        std::cerr << "tundrix-tool render: skipped " << p.file << ": " << p.what << " (byte " << p.offset << ")\n";
    }
    if (loaded.model.Empty()) {
        PrintError("render", "no terrain loaded from " + sheets);
        return kExitFailed;
    }

    ViewRange view;
    if (!area.empty()) {
        std::string error;
        if (!ReadAreaFile(area, view, error)) {
            PrintError("render", error);
            return kExitUsage;
        }
    } else {
        ComputeFullExtent(view, loaded.model);
    }
    UpdateViewDerived(view, loaded.model);

    // Text needs a font database; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tundrix-tool";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    InstallFontSubstitutes();

    const MapSizeLayout& mapLayout = MapSizeOf(size);
    PainterSurface surface(QSize(mapLayout.pictureWidth, mapLayout.pictureHeight));
    PictureHost host(size, surface);
    MapCanvas canvas;
    canvas.surface = &surface;
    RedrawMap(loaded.model, view, canvas, host);

    const QImage& image = surface.Image();
    if (!image.save(QString::fromStdString(out), "PNG")) {
        PrintError("render", "cannot write " + out);
        return kExitFailed;
    }
    std::cout << "wrote " << out << " (" << image.width() << " x " << image.height() << " pixels, "
              << loaded.model.MeshCount() << " meshes): " << host.Caption() << "\n";
    return kExitOk;
}

const RegisterCommand kRender{{"render", "draw the map picture of terrain sheets to a PNG", kUsage, RunRender}};

}  // namespace
}  // namespace tundrix::tool
