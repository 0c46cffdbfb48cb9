#pragma once
// Any data file read by its extension with the program's own open commands,
// keeping the whole fault record (tundrix-tool check, convert, export and
// contour).

#include <filesystem>
#include <string>

#include "files/file_result.h"
#include "geo/saved_range.h"
#include "survey/survey_data.h"

namespace tundrix {

enum class DataFileKind { Unknown, Area, Line, Point, Text, Project };

// By extension, in any case: map, ldt, pdt or csv, tdt, tdx.
DataFileKind DataFileKindOf(const std::filesystem::path& path);
const char* DataFileKindName(DataFileKind kind);  // "area", "line", ...

struct LoadedDataFile {
    DataFileKind kind = DataFileKind::Unknown;
    // The error when the file could not be read at all (or has no data file
    // name), else the line and reason of the first fault, and the remarks.
    FileResult result;
    SurveyData data;         // as the program would hold it after the read
    SavedRange view;
    bool areaTaken = false;  // an area file or a project's area section gave the range
};

LoadedDataFile LoadDataFile(const std::filesystem::path& path);

}  // namespace tundrix
