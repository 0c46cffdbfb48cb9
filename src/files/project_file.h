#pragma once
// The project file (".tdx"): the header line "Tundrix Ver1.1,L,P,T" with the
// numbers of placed lines, points and texts, then the area, line, point (full
// layout) and text sections. Each section is read with the count the header
// gives, so the sections carry no end marker.

#include <cstdint>

#include "files/read_fault.h"
#include "files/text_file.h"
#include "geo/saved_range.h"
#include "survey/survey_data.h"

namespace tundrix {

inline constexpr const char* kProjectHeaderStart = "Tundrix Ver1.1,";

struct ProjectHeader {
    bool ok = false;
    double version = 0;  // the number after the first "Ver"; 0 when none is readable
    std::int16_t lineCount = 0;
    std::int16_t pointCount = 0;
    std::int16_t textCount = 0;
};

// Counts the placed lines, points and texts and writes the header line.
bool writeProjectHeader(TextLineWriter& out, const SurveyData& data);
// Reads the first line: four fields (at least three commas), the last three
// 16-bit counts. ok is false when a field is missing or a count does not convert.
ProjectHeader readProjectHeader(TextLineReader& in, ReadFault* fault = nullptr);

// The read sequence of Open on an opened file: the collections and buffers
// start blank (the label check boxes stay), then the header and the sections
// are read in order up to the first that fails. The point section is read in
// the full layout whatever the file's name ends in.
bool readProjectFile(TextLineReader& in, SurveyData& data, SavedRange& view, ReadFault* fault = nullptr);
// The write sequence of Save: header, area, lines, points (full layout), texts.
bool writeProjectFile(TextLineWriter& out, const SurveyData& data, const SavedRange& view);

}  // namespace tundrix
