/*
 * Keeps the first fault of a read with its line number, and counts remarks past a cap. Readers
 * fetch lines with ReadSectionLine or ReadSectionRawLine, then convert fields with the Take
 * helpers; each of these notes its failure before returning false.
 */
#include "files/read_fault.h"

#include <algorithm>

namespace tundrix {

void NoteFault(ReadFault* fault, int line, std::string reason) {
    // Once a reason is set, later faults are dropped, so the first fault stays.
    if (!fault || fault->Failed()) return;
    fault->line = line;
    fault->reason = std::move(reason);
}

void NoteRemark(ReadFault* fault, int line, const std::string& remark) {
    if (!fault) return;
    // From the 51st remark on, only notesLeftOut grows.
    if (fault->notes.size() >= ReadFault::kMaxNotes) {
        ++fault->notesLeftOut;
        return;
    }
    fault->notes.push_back("line " + std::to_string(line) + ": " + remark);
}

bool ReadSectionLine(TextLineReader& in, std::string& line, ReadFault* fault) {
    const bool wasAtEnd = in.Ok() && in.AtEnd();
    if (in.ReadLine(line)) return true;
    if (wasAtEnd) NoteFault(fault, in.LineNumber() + 1, "the file ends where a line was expected");
    else NoteFault(fault, in.LineNumber(), in.Error());
    return false;
}

bool ReadSectionRawLine(TextLineReader& in, std::string_view& raw, ReadFault* fault) {
    const bool wasAtEnd = in.Ok() && in.AtEnd();
    if (in.ReadRawLine(raw)) return true;
    if (wasAtEnd) NoteFault(fault, in.LineNumber() + 1, "the file ends where a line was expected");
    else NoteFault(fault, in.LineNumber(), in.Error());
    return false;
}

void NoteLineNotCp932(TextLineReader& in, std::string_view raw, ReadFault* fault) {
    std::string whole;
    // Decoding the whole line lets the reader's own error win over the general reason.
    if (!in.DecodeLine(raw, whole)) NoteFault(fault, in.LineNumber(), in.Error());
    else NoteFault(fault, in.LineNumber(), "bytes that are not Shift-JIS (CP932)");  // a part of it was not
}

namespace {
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
}  // namespace

bool TakeInt16Read(TextLineReader& in, std::string_view text, std::int16_t& out, const char* what, ReadFault* fault) {
    const auto v = ParseInt16(text);
    if (!v) {
        NoteFault(fault, in.LineNumber(), std::string(what) + " " + Quoted(text) + " is not a 16-bit number");
        return false;
    }
    // out is left untouched when the text fails to convert.
    out = *v;
    return true;
}

bool TakePosition(TextLineReader& in, std::string_view text, GeoPoint& out, const char* what, ReadFault* fault) {
    const auto p = ParsePositionText(text);
    if (!p) {
        NoteFault(fault, in.LineNumber(), std::string(what) + " " + Quoted(text) + " is not a readable position");
        return false;
    }
    out = *p;
    return true;
}

}  // namespace tundrix
