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
        LoadedDataFile f;
        if (!Load(in.string(), f)) return kExitFailed;
        // Fields are never quoted, so a comma in a label, a description or
        // an item other than the last of a line shifts the fields when the
        // file is read again. Form the new file in memory and read it back;
        // refuse the conversion when it would not give the same points.
        const std::string ext = fileExtension(out.string());
        TextLineWriter w;
        // Room for the new file: about the size of the old one, and a few
        // bytes more a point for the grid form the full layout adds.
        std::error_code sizeError;
        const auto inBytes = std::filesystem::file_size(in, sizeError);
        if (!sizeError) w.Reserve(static_cast<std::size_t>(inBytes) + 32 * f.data.points.Raw().size() + 4096);
        ItemLabels backLabels = DefaultItemLabels();  // as a survey starts
        ReadFault fault;
        const auto& want = f.data.points.Raw();
        bool anyPlaced = false;
        for (const auto& p : want) anyPlaced = anyPlaced || isPlaced(p);
        bool same = writePointSection(w, f.data, ext);
        std::string formed;
        if (same) {
            // The placed points read back, each beside the next placed one
            // it was written from, as they are read: none is kept.
            std::size_t i = 0;
            bool differs = false;
            const auto compare = [&](const SurveyPoint& b) {
                if (!isPlaced(b)) return;
                while (i < want.size() && !isPlaced(want[i])) ++i;
                if (i == want.size()) {
                    differs = true;
                    return;
                }
                const SurveyPoint& a = want[i++];
                if (!(a.items == b.items && a.description == b.description && a.colorIndex == b.colorIndex &&
                      a.position.Geo() == b.position.Geo()))
                    differs = true;
            };
            auto r = TextLineReader::FromBytes(w.TakeBytes());  // handed back below, not copied
            const bool read = scanPointSection(r, backLabels, ext, -1, compare, &fault);
            formed = r.TakeBytes();
            if (read) {
                while (i < want.size() && !isPlaced(want[i])) ++i;
                same = !differs && i == want.size();
            } else {
                // A file of no placed point holds its header only, which does
                // not read back as points; nothing else may fail.
                same = !anyPlaced;
            }
        }
        for (int i = 0; same && i < kItemCount; ++i) {
            // The short layout leaves a label whose field is empty as it was.
            const auto& label = f.data.itemLabels[static_cast<std::size_t>(i)];
            if (!label.empty() || !IsShortPointLayout(ext)) same = backLabels[static_cast<std::size_t>(i)] == label;
        }
        if (!same) {
            PrintError("convert", out.string() + ": the points would not read back as they are (a comma in a "
                                                 "label, description or item?); nothing written");
            return kExitFailed;
        }
        // The file formed and read back above is the one to save; one with no
        // placed point goes the usual way, which refuses a header alone.
        if (!anyPlaced) return Saved(out, SavePointFile(out, f.data)) ? kExitOk : kExitFailed;
        FileResult saved;
        saved.error = SaveFileAtomically(out, formed);
        saved.ok = saved.error.empty();
        return Saved(out, saved) ? kExitOk : kExitFailed;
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
