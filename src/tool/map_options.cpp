/*
 * Reads the options that render and print share into MapOptions, one argument at a time, and tells
 * the caller's loop whether each was taken, malformed or another command's. LoadMapSheets then
 * turns the chosen sheets into a terrain model, and StartHeadlessDrawing makes the Qt application
 * that drawing needs.
 */
#include "tool/map_options.h"

#include <iostream>

#include "gui/painter_surface.h"
#include "tool/tile_option.h"
#include "tool/tool_command.h"

namespace tundrix::tool {

bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string& target) {
    // When "--area" is the last argument there is no value, so i stays put and false comes back,
    // which ReadMapOption turns into Bad.
    if (i + 1 >= args.size()) return false;
    target = args[++i];
    return true;
}

MapOptionRead ReadMapOption(const std::vector<std::string>& args, std::size_t& i, MapOptions& options) {
    const std::string& a = args[i];
    std::string text;
    bool ok = true;
    // Each branch advances i through TakeValue. An empty --tiles value, or a --select or
    // --tile-timeout value that does not parse, gives Bad; an unknown argument leaves i alone.
    if (a == "--sheets") ok = TakeValue(args, i, options.sheets);
    else if (a == "--area") ok = TakeValue(args, i, options.area);
    else if (a == "-o" || a == "--output") ok = TakeValue(args, i, options.out);
    else if (a == "--select") ok = TakeValue(args, i, text) && ParseSheetSelection(text, options.selection);
    else if (a == "--tiles") ok = TakeValue(args, i, options.tiles) && !options.tiles.empty();
    else if (a == "--tile-timeout") ok = TakeValue(args, i, text) && ParseTileTimeout(text, options.tileTimeout);
    else return MapOptionRead::NotShared;
    return ok ? MapOptionRead::Taken : MapOptionRead::Bad;
}

std::optional<TerrainModel> LoadMapSheets(const std::string& command, const MapOptions& options,
                                          const std::string& folder) {
    TerrainLoadResult loaded = LoadTerrainSheets(options.selection, folder);
    for (const SheetProblem& p : loaded.problems) {
        std::cerr << "tundrix-tool " << command << ": skipped " << p.file << ": " << p.what << " (byte " << p.offset
                  << ")\n";
    }
    // Sheets that fail are only warned about; the command fails only when no sheet loaded at all.
    if (loaded.model.Empty()) {
        PrintError(command, "no terrain loaded from " + folder);
        return std::nullopt;
    }
    return std::move(loaded.model);
}

std::unique_ptr<QGuiApplication> StartHeadlessDrawing() {
    // The offscreen platform is set only when QT_QPA_PLATFORM is unset, so a platform the user
    // chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps argc and argv for its life.
    static int argc = 1;
    static char name[] = "tundrix-tool";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    // Installed after the application exists, since text needs the font database it brings.
    InstallFontSubstitutes();
    return app;
}

}  // namespace tundrix::tool
