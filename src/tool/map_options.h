#pragma once
// What render and print share: the options that choose the sheets, the view,
// the output and the background map; loading the sheets with each one that
// cannot be loaded reported; and the headless Qt application they draw in.

#include <QGuiApplication>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geo/terrain.h"

namespace tundrix::tool {

struct MapOptions {
    std::string sheets;  // --sheets (empty: the program folder)
    std::string area;    // --area FILE.map
    std::string out;     // -o / --output
    std::string tiles;   // --tiles
    double tileTimeout = 60;
    std::array<bool, kSheetCount> selection;  // --select (all by default)
    MapOptions() { selection.fill(true); }
};

// Takes the value after args[i] into `target`, moving i onto it; false when
// there is none.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string& target);

enum class MapOptionRead { Taken, Bad, NotShared };
// Reads args[i] when it is one of the shared options (and its value).
MapOptionRead ReadMapOption(const std::vector<std::string>& args, std::size_t& i, MapOptions& options);

// The sheets of --sheets/--select from `folder`, each one that cannot be
// loaded reported as "tundrix-tool COMMAND: skipped ..."; nothing, said so,
// when none loads.
std::optional<TerrainModel> LoadMapSheets(const std::string& command, const MapOptions& options,
                                          const std::string& folder);

// A Qt application for drawing without a display (text needs its font
// database), with the map's font substitutes.
std::unique_ptr<QGuiApplication> StartHeadlessDrawing();

}  // namespace tundrix::tool
