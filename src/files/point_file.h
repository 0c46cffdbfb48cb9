#pragma once
// The point file and the point section of the project file, in two layouts:
// the full layout (".pdt" and the project file: header of 6 names and the ten
// item labels, 16 fields a point) and the short layout for spreadsheets
// (".csv": the labels alone, then position, ten items, description, colour).

#include <array>
#include <functional>
#include <string_view>

#include "files/read_fault.h"
#include "files/text_file.h"
#include "survey/survey_data.h"

namespace tundrix {

extern const char* const kPointHeaderStart;  // the six names before the labels, with a trailing comma

// A point as a record line gives it, its texts viewing that line: for a
// pass that only looks at the points. Valid while the line is.
struct PointView {
    MapPosition position;
    std::int16_t colorIndex = 0;
    std::string_view description;
    std::array<std::string_view, kItemCount> items{};
    // Whether it is the blank point (SurveyPoint{}), which stands for "nothing".
    bool IsBlank() const {
        for (const auto& item : items)
            if (!item.empty()) return false;
        return position == MapPosition{} && colorIndex == 0 && description.empty();
    }
};

// "csv" in any case selects the short layout.
bool IsShortPointLayout(std::string_view extension);

// Writes the header with the current item labels and one line per placed point.
bool writePointSection(TextLineWriter& out, const SurveyData& data, std::string_view extension);
// The pieces of writePointSection: the header line, and the line of a
// placed point (appended to `line`, without its end).
bool writePointHeader(TextLineWriter& out, const ItemLabels& labels, std::string_view extension);
void AppendPointLine(std::string& line, const SurveyPoint& p, std::string_view extension);
void AppendPointLine(std::string& line, const PointView& p, std::string_view extension);

// One record line after the header, given as the bytes of the file's line
// without its end, read as readPointSection reads it: a record into `p`
// (`text` is room for the decoded line), an empty line that makes none, or a
// line that fails the read. `decoded`, when given, is known to be what the
// bytes decode to (a line just encoded that reads back as itself).
enum class PointLineRead { Record, Empty, Failed };
PointLineRead readPointLine(std::string_view bytes, std::string_view extension, PointView& p, std::string& text,
                            const std::string* decoded = nullptr);

// Full layout: linesToRead is the number of lines after the header (empty
// ones counted) or -1 for up to the end of the file; a header of fewer than 16
// fields fails with nothing changed; the labels are taken from the header
// before any point. Short layout: reads to the end of the file whatever
// linesToRead says; a first line holding a position is a record and keeps the
// labels, otherwise its non-empty fields replace the labels. Any other error
// leaves one blank point (labels already taken stay) and fails. With at least
// one record read, the records replace `points`. The current point is the
// caller's (RecordCursor).
bool readPointSection(TextLineReader& in, SurveyData& data, std::string_view extension, int linesToRead,
                      ReadFault* fault = nullptr);

// readPointSection without keeping the points, for a pass that only looks at
// them: each record read is handed to `take` in turn (for the call only),
// and the labels go to `labels`. The same result and faults; what the
// points would hold afterwards is what was handed on (nothing handed on: the
// points stay as they were).
bool scanPointSection(TextLineReader& in, ItemLabels& labels, std::string_view extension, int linesToRead,
                      const std::function<void(const PointView&)>& take, ReadFault* fault = nullptr);

}  // namespace tundrix
