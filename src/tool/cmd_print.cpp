// tundrix-tool print: the printed page of the program, made by the same print
// command on a PDF printer (A4), so that a page can be made and checked
// without a print queue.

#include <QGuiApplication>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/app_state.h"
#include "app/print.h"
#include "files/file_commands.h"
#include "geo/terrain.h"
#include "gui/qt_printer.h"
#include "gui/tile_layer.h"
#include "tool/map_options.h"
#include "tool/tile_option.h"
#include "tool/tool_command.h"
#include "gui/painter_surface.h"
#include "view/terrain_render.h"

namespace tundrix::tool {
namespace {

// Shown by --help; the tile options' text is joined on by adjacent string literal concatenation,
// so TUNDRIX_TILES_USAGE must expand to a string literal.
const char* kUsage =
    "usage: tundrix-tool print [--sheets DIR] [--select 1,6,...] [--area FILE.map]\n"
    "                          [--project FILE.tdx]\n"
    "                          [--tiles URL-OR-FILE.mbtiles [--tile-timeout S]] -o OUT.pdf\n\n"
    "Prints the map as the program's print command does (\"印刷(&P)...\"): one\n"
    "landscape page, true to the ground at the view's mean latitude, with the\n"
    "terrain, the frame of the map square, the scale bar, the north arrow and the\n"
    "lines, points and texts of the project file, on an A4 PDF printer instead of\n"
    "the default print queue. The terrain sheets come from DIR (by default the\n"
    "folder of tundrix-tool), all 15 unless --select names sheet indexes 1..15.\n"
    "The view is the display range of the area file, else that of the project\n"
    "file, else the full extent of the loaded sheets. A printer failure is\n"
    "reported as the program's message box would show it; OUT.pdf is replaced\n"
    "only by a complete page.\n"
    TUNDRIX_TILES_USAGE;

// Returns kExitUsage for a bad command line or an unreadable project or area file, kExitFailed
// when the sheets do not load or the page cannot be made, and kExitOk after the finished page has
// been renamed into place.
int RunPrint(const std::vector<std::string>& args) {
    MapOptions o;
    std::string project;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool ok = true;
        // The options shared with the other map commands are tried first; when one of them is
        // recognised but not Taken, its value was bad and the argument is reported like an unknown
        // one.
        if (const MapOptionRead shared = ReadMapOption(args, i, o); shared != MapOptionRead::NotShared) {
            ok = shared == MapOptionRead::Taken;
        } else if (a == "--project") {
            ok = TakeValue(args, i, project);
        } else {
            ok = false;
        }
        if (!ok) {
            PrintError("print", "bad argument " + a + " (see --help)");
            return kExitUsage;
        }
    }
    // There is no default output name, so a missing -o stops before any sheet is loaded.
    if (o.out.empty()) {
        PrintError("print", "-o OUT.pdf is required (see --help)");
        return kExitUsage;
    }

    // Text and the PDF printer need a font database; no display is needed.
    const std::unique_ptr<QGuiApplication> app = StartHeadlessDrawing();
    // applicationDirPath needs the QGuiApplication made on the line above, so these two lines
    // cannot swap.
    const std::string sheets = o.sheets.empty() ? QCoreApplication::applicationDirPath().toStdString() : o.sheets;

    AppState state;
    InitialiseAppState(state, sheets);
    std::optional<TerrainModel> terrain = LoadMapSheets("print", o, sheets);
    // A nullopt means no terrain could be made; the page is not attempted.
    if (!terrain) return kExitFailed;
    state.terrain = std::move(*terrain);

    // The view sources are read in a fixed order: the project first, then the area file, which
    // overwrites the project's range. So with both given the area file wins, and the full extent
    // is used only when neither was named.
    bool viewRead = false;
    if (!project.empty()) {
        // Besides the view, the project fills state.survey, which supplies the lines, points and
        // texts drawn on the page.
        const FileResult r = OpenProjectFile(project, state.survey, state.view);
        if (!r.Ok()) {
            PrintError("print", FailureText(project, r));
            return kExitUsage;
        }
        viewRead = true;
    }
    if (!o.area.empty()) {
        if (!ReadAreaOption("print", o.area, state.view)) return kExitUsage;
        viewRead = true;
    }
    if (!viewRead) ComputeFullExtent(state.view, state.terrain);
    // Whatever set the view, its derived values are recomputed before the tiles are fetched and
    // the page is laid out from it.
    UpdateViewDerived(state.view, state.terrain);
    ToolTiles tiles;
    if (!o.tiles.empty()) {
        if (!tiles.Open("print", o.tiles)) return kExitUsage;
        // Tiles are fetched for the print's column count rather than a window width, and their
        // layer becomes the page background.
        tiles.Fetch("print", state.view, kPrintTileColumns, o.tileTimeout);
        state.background = tiles.Layer();
    }

    // The page goes to a file beside the target, which it replaces only once
    // it is complete: a failed print leaves an earlier file as it was.
    const std::filesystem::path target(o.out);
    // For example, OUT.pdf "map.pdf" is printed first to "map.pdf.part".
    std::filesystem::path part = target;
    part += ".part";
    Status fault;
    {
        // The inner scope destroys the printer before the rename and the cleanup below touch the
        // .part file.
        const std::unique_ptr<QtPrinter> printer = QtPrinter::PdfFile(QString::fromStdString(part.string()));
        fault = PrintMap(state, *printer, printer->Surface(), MapFont().family().toStdString());
    }
    std::error_code ec;
    if (fault.Ok()) {
        // The rename only happens after PrintMap reported success; if it fails, the error is
        // turned into the same kind of fault as a printer failure.
        std::filesystem::rename(part, target, ec);
        if (ec) fault = Failure{"cannot write " + o.out + ": " + ec.message()};
    }
    if (!fault.Ok()) {
        // The partial file is removed only when it exists as a regular file; errors from the check
        // and the removal are collected in ec and ignored.
        if (std::filesystem::is_regular_file(part, ec)) std::filesystem::remove(part, ec);
        PrintError("print", std::string(kPrinterMessageTitle) + ": " + fault.Reason());
        return kExitFailed;
    }
    // The summary reports one page, the mesh count of the loaded terrain and the caption the
    // middle map size would give the view.
    std::cout << "wrote " << o.out << " (1 landscape A4 page, " << state.terrain.MeshCount() << " meshes): "
              << MapCaption(state.view, MapSize::Middle) << "\n";
    return kExitOk;
}

// Registration happens during static initialisation, so the command exists as soon as this file is
// linked in.
const RegisterCommand kPrint{{"print", "print the map with its lines, points and texts to a PDF page", kUsage, RunPrint}};

}  // namespace
}  // namespace tundrix::tool
