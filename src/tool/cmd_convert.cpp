// tundrix-tool convert: point files between the two layouts, and a project
// file split into its four single-kind files.

#include <iostream>
#include <iterator>

#include "files/data_file.h"
#include "files/file_commands.h"
#include "files/point_file.h"
#include "files/read_fault.h"
#include "files/safe_save.h"
#include "files/text_file.h"
#include "tool/tool_command.h"

namespace tundrix::tool {
namespace {

const char* kUsage =
    "usage: tundrix-tool convert IN.pdt OUT.csv\n"
    "       tundrix-tool convert IN.csv OUT.pdt\n"
    "       tundrix-tool convert IN.tdx OUTDIR\n\n"
    "Converts a point file between the full layout (.pdt) and the short layout\n"
    "for spreadsheets (.csv); the short layout keeps no mesh code, which is\n"
    "derived again from the position when read. A project file (.tdx) is split\n"
    "into OUTDIR/NAME.map, .ldt, .pdt and .tdt (OUTDIR is created if needed),\n"
    "all four or none: a project without a display range or without a placed\n"
    "line, point or text is not split, as that file would not open again.\n"
    "Records without a position are not written, as the program does not write\n"
    "them. Nothing is written when IN cannot be read (exit status 1).\n";

bool Load(const std::string& in, LoadedDataFile& f) {
    f = LoadDataFile(in);
    if (!f.result.ok) {
        PrintError("convert", FailureText(in, f.result));
        return false;
    }
    for (const auto& note : f.result.fault.notes) std::cerr << in << ": note: " << note << "\n";
    return true;
}

bool Saved(const std::filesystem::path& path, const FileResult& r) {
    if (!r.ok) {
        PrintError("convert", path.string() + ": " + r.error);
        return false;
    }
    std::cout << path.string() << "\n";
    return true;
}

// The four single-kind files of a project, all or none: each is formed and
// read back as the program opens it before any of them touches the disk.
int SplitProject(const std::filesystem::path& in, const std::filesystem::path& out, const LoadedDataFile& f) {
    const std::string stem = in.stem().string();
    if (!f.areaTaken) {
        PrintError("convert", in.string() + ": its area section does not begin with GEOBASEDATA, so there is no "
                              "display range for " + stem + ".map; nothing written");
        return kExitFailed;
    }
    const std::filesystem::path names[] = {out / (stem + ".map"), out / (stem + ".ldt"), out / (stem + ".pdt"),
                                           out / (stem + ".tdt")};
    const FormedFile formed[] = {FormAreaFile(f.view), FormLineFile(f.data), FormPointFile(names[2], f.data),
                                 FormTextFile(f.data)};
    std::vector<FileToSave> files;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (!formed[i].ok()) PrintError("convert", names[i].string() + ": " + formed[i].error);
        else files.push_back({names[i], formed[i].bytes});
    }
    if (files.size() != std::size(names)) {
        PrintError("convert", "nothing written");
        return kExitFailed;
    }
    CreatedFolders folders;  // a new OUTDIR goes again when the save fails
    std::string error = folders.Create(out);
    if (error.empty()) error = SaveFilesTogether(files);
    if (!error.empty()) {
        PrintError("convert", out.string() + ": " + error + "; nothing written");
        return kExitFailed;
    }
    folders.Keep();
    for (const auto& name : names) std::cout << name.string() << "\n";
    return kExitOk;
}

// Fields are never quoted, so a comma in a label, a description or an item
// other than the last of a line shifts the fields when the file is read
// again. The new file is formed in memory and each of its lines read back
// as the program reads the file, beside the point it was written from, as
// the old file is read: none of the points is kept. The conversion is
// refused when the new file would not give the same points.
int ConvertPoints(const std::filesystem::path& in, const std::filesystem::path& out) {
    const std::string ext = FileExtension(out.string());
    TextLineWriter w;
    // Room for the new file at once: about the old one, and more for the
    // grid form the full layout adds.
    std::error_code sizeError;
    const auto inBytes = std::filesystem::file_size(in, sizeError);
    if (!sizeError) w.Reserve(static_cast<std::size_t>(inBytes) + static_cast<std::size_t>(inBytes) / 2 + 4096);

    ItemLabels labels = DefaultItemLabels();  // as a survey starts
    std::size_t headerBytes = 0;
    bool headerWritten = false, written = true, readBack = true, differs = false, anyPlaced = false;
    PointView back;
    std::string text, lineText;  // their room kept from point to point
    // The labels are final when the first point comes: the header goes first.
    const auto writeHeader = [&] {
        headerWritten = true;
        written = writePointHeader(w, labels, ext);
        headerBytes = w.Bytes().size();
    };
    const auto convert = [&](const PointView& p) {
        if (!headerWritten) writeHeader();
        if (!isPlaced(p.position)) return;  // records without a position are not written
        anyPlaced = true;
        if (!written || !readBack || differs) return;  // refused already; the old file is still read to its end
        const std::size_t from = w.Bytes().size();
        lineText.clear();
        AppendPointLine(lineText, p, ext);
        if (!w.WriteLine(lineText)) {
            written = false;
            return;
        }
        const std::string_view line(w.Bytes().data() + from, w.Bytes().size() - from - 2);  // without its CR LF
        const std::string* asWritten = w.LastLineReadsBackAsItself() ? &lineText : nullptr;
        switch (readPointLine(line, ext, back, text, asWritten)) {
            case PointLineRead::Failed: readBack = false; break;
            case PointLineRead::Empty: differs = true; break;  // no point where one was written
            case PointLineRead::Record: {
                // A point read back without a position falls out of the placed
                // ones, and they no longer pair up.
                const bool alike = p.items == back.items && p.description == back.description &&
                                   p.colorIndex == back.colorIndex && p.position.Geo() == back.position.Geo();
                if (!isPlaced(back.position) || !alike) differs = true;
                break;
            }
        }
    };
    const FileResult loaded = ScanPointFile(in, labels, convert);
    if (!loaded.ok) {
        PrintError("convert", FailureText(in.string(), loaded));
        return kExitFailed;
    }
    for (const auto& note : loaded.fault.notes) std::cerr << in.string() << ": note: " << note << "\n";
    if (!headerWritten) writeHeader();

    // The header read back alone, as the reader meets it (in the full layout
    // the record lines follow: an empty line stands for them). A placed point
    // read from it has no point to pair with.
    ItemLabels backLabels = DefaultItemLabels();
    bool same = written;
    if (same) {
        const bool isShort = IsShortPointLayout(ext);
        auto header = TextLineReader::FromBytes(w.Bytes().substr(0, headerBytes) + (isShort ? "" : "\r\n"));
        bool headerPoint = false;
        const auto look = [&](const PointView& p) { headerPoint = headerPoint || isPlaced(p.position); };
        const bool headerRead = scanPointSection(header, backLabels, ext, -1, look);
        // A file of no placed point holds its header only, which does not
        // read back as points; nothing else may fail.
        if (anyPlaced) same = headerRead && readBack && !differs && !headerPoint;
        else same = !headerPoint;
    }
    for (int i = 0; same && i < kItemCount; ++i) {
        // The short layout leaves a label whose field is empty as it was.
        const auto& label = labels[static_cast<std::size_t>(i)];
        if (!label.empty() || !IsShortPointLayout(ext)) same = backLabels[static_cast<std::size_t>(i)] == label;
    }
    if (!same) {
        PrintError("convert", out.string() + ": the points would not read back as they are (a comma in a "
                                             "label, description or item?); nothing written");
        return kExitFailed;
    }
    // The file formed and read back above is the one to save; one with no
    // placed point goes the usual way, which refuses a header alone.
    if (!anyPlaced) {
        SurveyData none;
        InitialiseSurvey(none);
        none.itemLabels = labels;
        return Saved(out, SavePointFile(out, none)) ? kExitOk : kExitFailed;
    }
    FileResult saved;
    saved.error = SaveFileAtomically(out, w.Bytes());
    saved.ok = saved.error.empty();
    return Saved(out, saved) ? kExitOk : kExitFailed;
}

int RunConvert(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        PrintError("convert", "expected IN and OUT (see --help)");
        return kExitUsage;
    }
    const std::filesystem::path in = args[0];
    const std::filesystem::path out = args[1];
    const DataFileKind kind = DataFileKindOf(in);
    if (kind == DataFileKind::Point) {
        if (DataFileKindOf(out) != DataFileKind::Point) {
            PrintError("convert", "a point file converts to a .pdt or .csv file");
            return kExitUsage;
        }
        return ConvertPoints(in, out);
    }
    if (kind == DataFileKind::Project) {
        LoadedDataFile f;
        if (!Load(in.string(), f)) return kExitFailed;
        return SplitProject(in, out, f);
    }
    PrintError("convert", "IN must be a point file (.pdt, .csv) or a project file (.tdx)");
    return kExitUsage;
}

const RegisterCommand kConvert{{"convert", "convert point files between .pdt and .csv; split a .tdx project", kUsage,
                                RunConvert}};

}  // namespace
}  // namespace tundrix::tool
