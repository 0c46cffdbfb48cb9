#pragma once
// Any data file read by its extension with the program's own readers, keeping
// the whole fault record (tundrix-tool check, convert and export).

#include <filesystem>
#include <string>

#include "files/read_fault.h"
#include "survey/survey_data.h"
#include "view/view_range.h"

namespace tundrix {

enum class DataFileKind { Unknown, Area, Line, Point, Text, Project };

// By extension, in any case: map, ldt, pdt or csv, tdt, tdx.
DataFileKind DataFileKindOf(const std::filesystem::path& path);
const char* DataFileKindName(DataFileKind kind);  // "area", "line", ...

struct LoadedDataFile {
    DataFileKind kind = DataFileKind::Unknown;
    bool ok = false;
    std::string openError;  // set when the file could not be read at all
    ReadFault fault;        // line and reason of the first fault, and remarks
    SurveyData data;        // as the program would hold it after the read
    ViewRange view;
    bool areaTaken = false; // an area read found the magic and took the range
};

LoadedDataFile LoadDataFile(const std::filesystem::path& path);

}  // namespace tundrix
