#pragma once
// Where and why a data-file read failed. The section readers return true or
// false as the file commands expect; the fault record carries the line number
// and a short reason for tundrix-tool and the tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_text.h"
#include "files/text_file.h"
#include "geo/coordinates.h"

namespace tundrix {

struct ReadFault {
    int line = 0;                    // 1-based line of the first fault; 0 when none
    std::string reason;              // empty when none
    std::vector<std::string> notes;  // things mended on the way that do not fail the read
    int notesLeftOut = 0;            // remarks beyond kMaxNotes, counted only
    static constexpr std::size_t kMaxNotes = 50;

    bool Failed() const { return !reason.empty(); }
};

// Keeps only the first fault.
void NoteFault(ReadFault* fault, int line, std::string reason);
void NoteRemark(ReadFault* fault, int line, const std::string& remark);

// Reads the next line. At the end of the file or on bytes that are not CP932
// it notes the fault (the end of the file counts as the line after the last)
// and returns false.
bool ReadSectionLine(TextLineReader& in, std::string& line, ReadFault* fault);
// The same in two steps (TextLineReader::ReadRawLine, then DecodeLine): the
// first notes the end of the file or a line too long, the second notes the
// fault of a line whose bytes are not CP932, given the whole line.
bool ReadSectionRawLine(TextLineReader& in, std::string_view& raw, ReadFault* fault);
void NoteLineNotCp932(TextLineReader& in, std::string_view raw, ReadFault* fault);

// Field conversions of the readers: false (fault noted on the reader's current
// line) when the text is not a number of the width.
bool TakeInt16Read(TextLineReader& in, std::string_view text, std::int16_t& out, const char* what, ReadFault* fault);
inline bool TakeInt16(TextLineReader& in, std::string_view text, std::int16_t& out, const char* what, ReadFault* fault) {
    // One to four plain digits need no decimal reader: every writer writes
    // small counts and coordinates so, and the readers meet thousands.
    if (text.size() - 1 < 4) {
        std::int16_t v = 0;
        bool digits = true;
        for (const char c : text) {
            digits = digits && c >= '0' && c <= '9';
            v = static_cast<std::int16_t>(v * 10 + (c - '0'));
        }
        if (digits) {
            out = v;
            return true;
        }
    }
    return TakeInt16Read(in, text, out, what, fault);
}
bool TakePosition(TextLineReader& in, std::string_view text, GeoPoint& out, const char* what, ReadFault* fault);

}  // namespace tundrix
