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

// Where the records read go: kept in a vector (the open commands), or handed
// on one by one through a single record that is used again (a pass that
// only looks at each record, such as tundrix-tool check).
template <typename Record>
class KeepRecords {
public:
    explicit KeepRecords(std::vector<Record>& read) : read_(read) {}
    std::size_t Count() const { return read_.size(); }
    static constexpr bool kReserves = true;
    void Expect(std::size_t records) { read_.reserve(read_.size() + records); }
    Record& Begin() { return read_.emplace_back(); }
    void End() {}

private:
    std::vector<Record>& read_;
};

template <typename Record, typename Take>
class PassRecords {
public:
    explicit PassRecords(Take& take) : take_(take) {}
    std::size_t Count() const { return count_; }
    static constexpr bool kReserves = false;
    void Expect(std::size_t) {}
    // A blank record, as a new one in a vector is.
    Record& Begin() {
        ++count_;
        Blank(record_);
        return record_;
    }
    void End() { take_(static_cast<const Record&>(record_)); }

private:
    // Blank again, keeping the room of its texts.
    static void Blank(MapPosition& p) {
        p.meshCode.clear();
        p.normX = p.normY = 0;
        p.longitude = p.latitude = 0;
    }
    static void Blank(SurveyPoint& r) {
        Blank(r.position);
        r.colorIndex = 0;
        r.description.clear();
        for (auto& item : r.items) item.clear();
    }
    template <typename Other>
    static void Blank(Other& r) {
        if constexpr (requires { resetRecord(r); }) resetRecord(r);
        else r = Other{};
    }

    Take& take_;
    Record record_;
    std::size_t count_ = 0;
};

// Reads `linesToRead` lines, or with -1 lines up to the end of the file (at
// least one). An empty line counts but makes no record; any other gets a
// blank record from `sink` filled by `fill(text, record)`, which may read
// further lines of its own and returns false on a fault it has noted. False
// at the end of the file before the lines promised, on a line that is not
// CP932, on a record beyond kMaxRecords ("more than 32767 <plural>") and when
// a fill fails; the records read so far stay with the sink (a record whose
// fill failed is kept but not handed on).
//
// `readText(in, text, fault)` reads each line into `text` (of a type with
// empty()) and notes its faults as ReadSectionLine does; ReadRecordLinesTo
// reads plain decoded lines.
template <typename Sink, typename Text, typename ReadText, typename Fill>
bool ReadRecordTextsTo(TextLineReader& in, int linesToRead, const char* plural, Sink& sink, ReadFault* fault,
                       Text& text, ReadText&& readText, Fill&& fill) {
    // Room for the records to come, at most as many as a collection holds.
    if constexpr (Sink::kReserves) {
        const std::size_t expected =
            linesToRead >= 0 ? static_cast<std::size_t>(linesToRead) : in.LinesLeftEstimate();
        sink.Expect(std::min<std::size_t>(expected, static_cast<std::size_t>(kMaxRecords)));
    }
    for (int remaining = linesToRead; remaining != 0;) {
        if (!readText(in, text, fault)) return false;
        if (!text.empty()) {
            if (static_cast<int>(sink.Count()) >= kMaxRecords) {
                NoteFault(fault, in.LineNumber(), "more than " + std::to_string(kMaxRecords) + " " + plural);
                return false;
            }
            if (!fill(text, sink.Begin())) return false;
            sink.End();
        }
        if (remaining == -1) {
            if (in.AtEnd()) break;
        } else {
            --remaining;
        }
    }
    return true;
}

template <typename Sink, typename Fill>
bool ReadRecordLinesTo(TextLineReader& in, int linesToRead, const char* plural, Sink& sink, ReadFault* fault,
                       Fill&& fill) {
    std::string text;
    return ReadRecordTextsTo(in, linesToRead, plural, sink, fault, text, ReadSectionLine, fill);
}

template <typename Record, typename Fill>
bool ReadRecordLines(TextLineReader& in, int linesToRead, const char* plural, std::vector<Record>& read,
                     ReadFault* fault, Fill&& fill) {
    KeepRecords<Record> sink(read);
    return ReadRecordLinesTo(in, linesToRead, plural, sink, fault, fill);
}

}  // namespace tundrix
