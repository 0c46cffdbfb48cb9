#pragma once
// The record lines of the line, point and text sections, read after their
// header by one loop.

#include <algorithm>
#include <string>
#include <vector>

#include "files/read_fault.h"
#include "files/text_file.h"
#include "survey/survey_data.h"

namespace tundrix {

// Reads `linesToRead` lines, or with -1 lines up to the end of the file (at
// least one). An empty line counts but makes no record; any other gets a
// blank record appended to `read` and filled by `fill(text, record)`, which
// may read further lines of its own and returns false on a fault it has
// noted. False at the end of the file before the lines promised, on a line
// that is not CP932, on a record beyond kMaxRecords ("more than 32767
// <plural>") and when a fill fails; the records read so far stay in `read`.
template <typename Record, typename Fill>
bool ReadRecordLines(TextLineReader& in, int linesToRead, const char* plural, std::vector<Record>& read,
                     ReadFault* fault, Fill&& fill) {
    // Room for the records to come, at most as many as a collection holds.
    const std::size_t expected = linesToRead >= 0 ? static_cast<std::size_t>(linesToRead) : in.LinesLeftEstimate();
    read.reserve(read.size() + std::min<std::size_t>(expected, static_cast<std::size_t>(kMaxRecords)));
    std::string text;
    for (int remaining = linesToRead; remaining != 0;) {
        if (!ReadSectionLine(in, text, fault)) return false;
        if (!text.empty()) {
            if (static_cast<int>(read.size()) >= kMaxRecords) {
                NoteFault(fault, in.LineNumber(), "more than " + std::to_string(kMaxRecords) + " " + plural);
                return false;
            }
            read.emplace_back();
            if (!fill(text, read.back())) return false;
        }
        if (remaining == -1) {
            if (in.AtEnd()) break;
        } else {
            --remaining;
        }
    }
    return true;
}

}  // namespace tundrix
