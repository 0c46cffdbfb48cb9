#pragma once
// The line file (".ldt") and the line section of the project file: a header of
// eleven names, then per placed line one record line of eleven fields followed
// by its relay lines (up to eight longitude,latitude pairs each, in tenths of
// an arc-second).

#include "files/read_fault.h"
#include "files/text_file.h"
#include "survey/survey_data.h"

namespace tundrix {

extern const char* const kLineHeader;
inline constexpr int kRelayPointsPerLine = 8;

// Writes the header, and the record and relay lines of every placed line.
bool writeLineSection(TextLineWriter& out, const SurveyData& data);

// linesToRead: record lines after the header (empty lines counted, relay
// lines not), or -1 for up to the end of the file. A header of fewer than 10
// fields fails with nothing changed; any error in a record line leaves one
// blank line and fails. Relay-line errors only drop that line's relay points.
// With at least one record read, the records replace `lines`. The current
// line is the caller's (RecordCursor).
bool readLineSection(TextLineReader& in, SurveyData& data, int linesToRead, ReadFault* fault = nullptr);

}  // namespace tundrix
