#include "files/data_file.h"

#include <algorithm>

#include "files/area_file.h"
#include "files/file_commands.h"
#include "files/line_file.h"
#include "files/point_file.h"
#include "files/project_file.h"
#include "files/text_section.h"

namespace tundrix {

DataFileKind DataFileKindOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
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
    if (f.kind == DataFileKind::Unknown) {
        f.openError = "not a data file name (.map, .ldt, .pdt, .csv, .tdt or .tdx)";
        return f;
    }
    TextLineReader in(path);
    if (!in.Ok()) {
        f.openError = in.Error();
        return f;
    }
    InitialiseSurvey(f.data);
    switch (f.kind) {
        case DataFileKind::Area:
            f.ok = readAreaSection(in, f.view, &f.fault);
            // The area reader's only remark is a first line other than the magic.
            f.areaTaken = f.ok && f.fault.notes.empty();
            break;
        case DataFileKind::Line: f.ok = readLineSection(in, f.data, -1, &f.fault); break;
        case DataFileKind::Point:
            f.ok = readPointSection(in, f.data, fileExtension(path.string()), -1, &f.fault);
            break;
        case DataFileKind::Text: f.ok = readTextSection(in, f.data, -1, &f.fault); break;
        case DataFileKind::Project: f.ok = readProjectFile(in, f.data, f.view, &f.fault); break;
        case DataFileKind::Unknown: break;
    }
    return f;
}

}  // namespace tundrix
