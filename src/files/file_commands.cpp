#include "files/file_commands.h"

#include "files/area_file.h"
#include "files/line_file.h"
#include "files/point_file.h"
#include "files/project_file.h"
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
    if (!in.Ok()) {
        r.error = in.Error();
        return r;
    }
    r.ok = read(in, &r.fault);
    return r;
}

// Puts the formed file in place; a writer that failed writes nothing at all.
FileResult Finish(const std::filesystem::path& path, bool written, const TextLineWriter& out) {
    FileResult r;
    if (!written) {
        r.error = out.Error().empty() ? "the file could not be formed" : out.Error();
        return r;
    }
    r.error = SaveFileAtomically(path, out.Bytes());
    r.ok = r.error.empty();
    return r;
}

}  // namespace

std::string FileResult::Reason() const {
    if (ok) return {};
    if (!error.empty()) return error;
    return fault.reason.empty() ? "the file could not be read" : fault.reason;
}

FileResult OpenProjectFile(const std::filesystem::path& path, SurveyData& data, ViewRange& view) {
    return ReadWhole(path,
                     [&](TextLineReader& in, ReadFault* fault) { return readProjectFile(in, data, view, fault); });
}

FileResult SaveProjectFile(const std::filesystem::path& path, const SurveyData& data, const ViewRange& view) {
    TextLineWriter out;
    const bool written = writeProjectFile(out, data, view);
    return Finish(path, written, out);
}

FileResult OpenAreaFile(const std::filesystem::path& path, ViewRange& view) {
    return ReadWhole(path, [&](TextLineReader& in, ReadFault* fault) { return readAreaFile(in, view, fault); });
}

FileResult SaveAreaFile(const std::filesystem::path& path, const ViewRange& view) {
    TextLineWriter out;
    const bool written = writeAreaSection(out, view);
    return Finish(path, written, out);
}

FileResult OpenLineFile(const std::filesystem::path& path, SurveyData& data) {
    return ReadWhole(path, [&](TextLineReader& in, ReadFault* fault) { return readLineSection(in, data, -1, fault); });
}

FileResult SaveLineFile(const std::filesystem::path& path, const SurveyData& data) {
    TextLineWriter out;
    const bool written = writeLineSection(out, data);
    return Finish(path, written, out);
}

FileResult OpenPointFile(const std::filesystem::path& path, SurveyData& data) {
    const std::string extension = fileExtension(path.string());
    return ReadWhole(path, [&](TextLineReader& in, ReadFault* fault) {
        return readPointSection(in, data, extension, -1, fault);
    });
}

FileResult SavePointFile(const std::filesystem::path& path, const SurveyData& data) {
    TextLineWriter out;
    const bool written = writePointSection(out, data, fileExtension(path.string()));
    return Finish(path, written, out);
}

FileResult OpenTextFile(const std::filesystem::path& path, SurveyData& data) {
    return ReadWhole(path, [&](TextLineReader& in, ReadFault* fault) { return readTextSection(in, data, -1, fault); });
}

FileResult SaveTextFile(const std::filesystem::path& path, const SurveyData& data) {
    TextLineWriter out;
    const bool written = writeTextSection(out, data);
    return Finish(path, written, out);
}

std::string fileExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string fileBaseName(const std::string& path) {
    // Both separators count, so that names typed the Windows way work here too.
    const auto sep = path.find_last_of("\\/");
    const std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    std::u32string chars = FromUtf8(name);
    if (chars.size() <= 5) return name;
    chars.resize(chars.size() - 4);
    return ToUtf8(chars);
}

}  // namespace tundrix
