/*
 * Reads any data file by its extension. DataFileKindOf picks the kind and LoadDataFile starts a
 * blank survey, then hands the path to the matching open command of file_commands. The loaded
 * record keeps that command's whole result, so both a file that could not be read and the first
 * fault inside one stay visible to the caller. DataFileKindName gives each kind a single word.
 */
#include "files/data_file.h"

#include <algorithm>

#include "files/area_file.h"
#include "files/file_commands.h"

namespace tundrix {

DataFileKind DataFileKindOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The extension keeps its dot ("a.MAP" gives ".MAP"), so the dot is dropped and the rest is
    // lowered in ASCII only, which gives "map".
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c); });
    if (ext == "map") return DataFileKind::Area;
    if (ext == "ldt") return DataFileKind::Line;
    if (ext == "pdt" || ext == "csv") return DataFileKind::Point;
    if (ext == "tdt") return DataFileKind::Text;
    if (ext == "tdx") return DataFileKind::Project;
    return DataFileKind::Unknown;
}

const char* DataFileKindName(DataFileKind kind) {
    switch (kind) {
        case DataFileKind::Area: return "area";
        case DataFileKind::Line: return "line";
        case DataFileKind::Point: return "point";
        case DataFileKind::Text: return "text";
        case DataFileKind::Project: return "project";
        case DataFileKind::Unknown: break;
    }
    return "unknown";
}

LoadedDataFile LoadDataFile(const std::filesystem::path& path) {
    LoadedDataFile f;
    f.kind = DataFileKindOf(path);
    InitialiseSurvey(f.data);
    switch (f.kind) {
        case DataFileKind::Area:
            f.result = OpenAreaFile(path, f.view);
            // A failed read never counts as taking the range; a read that worked counts only when
            // AreaRangeTaken says so from the fault record.
            f.areaTaken = f.result.Ok() && AreaRangeTaken(f.result.fault);
            break;
        case DataFileKind::Line: f.result = OpenLineFile(path, f.data); break;
        case DataFileKind::Point: f.result = OpenPointFile(path, f.data); break;
        case DataFileKind::Text: f.result = OpenTextFile(path, f.data); break;
        case DataFileKind::Project:
            f.result = OpenProjectFile(path, f.data, f.view);
            // The view starts blank (span 0), and an area section that holds
            // the magic either gives a span of at least 1 or fails the read.
            f.areaTaken = f.result.Ok() && f.view.span > 0;
            break;
        case DataFileKind::Unknown:
            // The unknown kind fails as a whole, so Reason() gives this text and no reader runs.
            f.result.whole = Failure{"not a data file name (.map, .ldt, .pdt, .csv, .tdt or .tdx)"};
            break;
    }
    return f;
}

}  // namespace tundrix
