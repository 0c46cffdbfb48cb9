/*
 * Lists every fuzz check under the name that fuzz_main matches against TUNDRIX_FUZZ_TARGET and
 * that names its kept-input folder. The list is built once, as a function-local static, and is
 * returned by reference.
 */
#include "fuzz_checks.h"

namespace tundrix::fuzz {

const std::vector<FuzzTarget>& FuzzTargets() {
    // Names must be unique, because Target in fuzz_main returns the first entry whose name matches
    // and any later entry with the same name could never run.
    static const std::vector<FuzzTarget> targets = {
        {"sheet_bytes", CheckSheetBytes},     {"multisegment", CheckMultisegment},
        {"area_file", CheckAreaFile},         {"line_file", CheckLineFile},
        {"point_file", CheckPointFile},       {"text_file", CheckTextFile},
        {"project_file", CheckProjectFile},   {"position_text", CheckPositionText},
        {"number_text", CheckNumberText},     {"contour", CheckContour},
        {"open_request", CheckOpenRequest},   {"jump_text", CheckJumpText},
        {"csv_import", CheckCsvImport},       {"sima_import", CheckSimaImport},
        {"gpsd_json", CheckGpsdMessages},
        {"tile_headers", CheckTileHeaders},
    };
    return targets;
}

}  // namespace tundrix::fuzz
