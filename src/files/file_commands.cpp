/*
 * Carries out the open and save commands of the project file and the four single-kind files. Each
 * open runs one section reader through ReadWhole, which keeps a file that cannot be opened
 * (result.whole) apart from a read that stops inside it (result.fault). Each save first forms the
 * whole file in a TextLineWriter. CheckedForm then reads those bytes back with the same reader
 * into a blank survey, and only after that does SaveFormedFile hand them to SaveFileAtomically.
 * The line, point and text forms also explain a failure that comes from holding no placed record.
 */
#include "files/file_commands.h"

#include "files/area_file.h"
#include "files/line_file.h"
#include "files/point_file.h"
#include "files/project_file.h"
#include "files/safe_save.h"
#include "files/text_section.h"
#include "base/utf8.h"

namespace tundrix {

namespace {

// Opens the file and runs one reader on it. A file that cannot be read at
// all leaves the open work untouched.
template <typename Read>
FileResult ReadWhole(const std::filesystem::path& path, Read read) {
    FileResult r;
    TextLineReader in(path);
    // When the file cannot be opened, the reader is never run, so the caller's data stays as it
    // was and result.fault stays clear.
    if (!in.Ok()) {
        r.whole = Failure{in.Error()};
        return r;
    }
    // A reader that stops says why; should one not, the read still failed.
    if (!read(in, &r.fault) && !r.fault.Failed()) r.fault.reason = "the file could not be read";
    return r;
}

// Walks Raw() in order and stops at the first record isPlaced accepts; an empty list, or one whose
// records are all unplaced, gives false.
template <typename Record>
bool AnyPlaced(const RecordList<Record>& list) {
    for (const auto& r : list.Raw())
        if (isPlaced(r)) return true;
    return false;
}

// A formed file is kept only when the program's own reader takes it again:
// a save never writes a file that cannot be opened.
template <typename Read>
FormedFile CheckedForm(const TextLineWriter& out, bool written, Read readBack) {
    // A writer that fails without an error text still gets a reason, so the Failure is never
    // empty.
    if (!written) return Failure{out.Error().empty() ? "the file could not be formed" : out.Error()};
    // The check reads the formed bytes from memory, so nothing touches the disk before it passes.
    auto in = TextLineReader::FromBytes(out.Bytes());
    ReadFault fault;
    if (!readBack(in, &fault))
        return Failure{"it would not read back (line " + std::to_string(fault.line) + ": " + fault.reason + ")"};
    return std::string(out.Bytes());
}

// A single-kind file of no placed record holds its header alone, which its
// reader refuses: say so rather than where the reading stopped.
template <typename Record>
FormedFile SayWhenNothingPlaced(FormedFile f, bool written, const RecordList<Record>& list, const char* what) {
    // This message replaces only a failure where the writer worked but the read back failed and
    // not one record is placed; any other failure keeps CheckedForm's reason, and a form that read
    // back passes unchanged.
    if (!f.Ok() && written && !AnyPlaced(list))
        return Failure{std::string("no placed ") + what + " to save (a " + what +
                       " file of its header alone does not read back)"};
    return f;
}

}  // namespace

FileResult SaveFormedFile(const std::filesystem::path& path, const FormedFile& formed) {
    FileResult r;
    // A file that failed to form passes its status on, and SaveFileAtomically is never called, so
    // no file is written.
    r.whole = formed.Ok() ? SaveFileAtomically(path, formed.Value()) : formed.AsStatus();
    return r;
}

FileResult OpenProjectFile(const std::filesystem::path& path, SurveyData& data, SavedRange& view) {
    return ReadWhole(path,
                     [&](TextLineReader& in, ReadFault* fault) { return readProjectFile(in, data, view, fault); });
}

FormedFile FormProjectFile(const SurveyData& data, const SavedRange& view) {
    TextLineWriter out;
    const bool written = writeProjectFile(out, data, view);
    // The read back fills a survey and view of its own, never the data being saved.
    return CheckedForm(out, written, [](TextLineReader& in, ReadFault* fault) {
        SurveyData back;
        InitialiseSurvey(back);
        SavedRange backView;
        return readProjectFile(in, back, backView, fault);
    });
}

FileResult SaveProjectFile(const std::filesystem::path& path, const SurveyData& data, const SavedRange& view) {
    return SaveFormedFile(path, FormProjectFile(data, view));
}

FileResult OpenAreaFile(const std::filesystem::path& path, SavedRange& view) {
    return ReadWhole(path, [&](TextLineReader& in, ReadFault* fault) { return readAreaFile(in, view, fault); });
}

FormedFile FormAreaFile(const SavedRange& view) {
    TextLineWriter out;
    const bool written = writeAreaSection(out, view);
    return CheckedForm(out, written, [](TextLineReader& in, ReadFault* fault) {
        SavedRange back;
        return readAreaFile(in, back, fault);
    });
}

FileResult SaveAreaFile(const std::filesystem::path& path, const SavedRange& view) {
    return SaveFormedFile(path, FormAreaFile(view));
}

FileResult OpenLineFile(const std::filesystem::path& path, SurveyData& data) {
    return ReadWhole(path, [&](TextLineReader& in, ReadFault* fault) { return readLineSection(in, data, -1, fault); });
}

FormedFile FormLineFile(const SurveyData& data) {
    TextLineWriter out;
    const bool written = writeLineSection(out, data);
    return SayWhenNothingPlaced(CheckedForm(out, written,
                                            [](TextLineReader& in, ReadFault* fault) {
                                                SurveyData back;
                                                InitialiseSurvey(back);
                                                return readLineSection(in, back, -1, fault);
                                            }),
                                written, data.lines, "line");
}

FileResult SaveLineFile(const std::filesystem::path& path, const SurveyData& data) {
    return SaveFormedFile(path, FormLineFile(data));
}

FileResult OpenPointFile(const std::filesystem::path& path, SurveyData& data) {
    // The extension comes from the text after the path's last dot, and readPointSection chooses
    // the layout from it.
    const std::string extension = FileExtension(path.string());
    return ReadWhole(path, [&](TextLineReader& in, ReadFault* fault) {
        return readPointSection(in, data, extension, -1, fault);
    });
}

FileResult ScanPointFile(const std::filesystem::path& path, ItemLabels& labels,
                         const std::function<void(const PointView&)>& take) {
    const std::string extension = FileExtension(path.string());
    return ReadWhole(path, [&](TextLineReader& in, ReadFault* fault) {
        return scanPointSection(in, labels, extension, -1, take, fault);
    });
}

FormedFile FormPointFile(const std::filesystem::path& path, const SurveyData& data) {
    const std::string extension = FileExtension(path.string());
    TextLineWriter out;
    const bool written = writePointSection(out, data, extension);
    return SayWhenNothingPlaced(CheckedForm(out, written,
                                            [&](TextLineReader& in, ReadFault* fault) {
                                                SurveyData back;
                                                InitialiseSurvey(back);
                                                return readPointSection(in, back, extension, -1, fault);
                                            }),
                                written, data.points, "point");
}

FileResult SavePointFile(const std::filesystem::path& path, const SurveyData& data) {
    return SaveFormedFile(path, FormPointFile(path, data));
}

FileResult OpenTextFile(const std::filesystem::path& path, SurveyData& data) {
    return ReadWhole(path, [&](TextLineReader& in, ReadFault* fault) { return readTextSection(in, data, -1, fault); });
}

FormedFile FormTextFile(const SurveyData& data) {
    TextLineWriter out;
    const bool written = writeTextSection(out, data);
    return SayWhenNothingPlaced(CheckedForm(out, written,
                                            [](TextLineReader& in, ReadFault* fault) {
                                                SurveyData back;
                                                InitialiseSurvey(back);
                                                return readTextSection(in, back, -1, fault);
                                            }),
                                written, data.texts, "text");
}

FileResult SaveTextFile(const std::filesystem::path& path, const SurveyData& data) {
    return SaveFormedFile(path, FormTextFile(data));
}

std::string FileExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    // With no dot the whole path comes back: "README" gives "README", and "a.b.pdt" gives "pdt".
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string FileBaseName(const std::string& path) {
    // Both separators count, so that names typed the Windows way work here too.
    const auto sep = path.find_last_of("\\/");
    const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    std::u32string chars = FromUtf8(name);
    // Counting is in characters after FromUtf8, not bytes. "a.pdt" (five) comes back whole, and
    // "survey.pdt" (ten) loses four to give "survey".
    if (chars.size() <= 5) return name;
    chars.resize(chars.size() - 4);
    return ToUtf8(chars);
}

}  // namespace tundrix
