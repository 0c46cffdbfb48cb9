#pragma once
// The text file (".tdt") and the text section of the project file: a header of
// six names, then one line per placed text; the text is the last field and may
// hold commas.

#include "files/read_fault.h"
#include "files/text_file.h"
#include "survey/survey_data.h"

namespace tundrix {

extern const char* const kTextHeader;

bool writeTextSection(TextLineWriter& out, const SurveyData& data);

// linesToRead: lines after the header (empty ones counted) or -1 for up to the
// end of the file. A header of fewer than 6 fields fails with nothing changed;
// any other error leaves one blank text and fails. With at least one record
// read, the records replace `texts`. The current text is the caller's (RecordCursor).
bool readTextSection(TextLineReader& in, SurveyData& data, int linesToRead, ReadFault* fault = nullptr);

}  // namespace tundrix
