// tundrix-tool convert: point files between the two layouts, and a project
// file split into its four single-kind files.

#include <iostream>
#include <iterator>

#include "files/data_file.h"
#include "files/file_commands.h"
#include "files/point_convert.h"
#include "files/safe_save.h"
#include "tool/tool_command.h"

namespace tundrix::tool {
namespace {

// Picks the conversion from the kind of IN. A point file goes straight through
// FormConvertedPointFile and SaveFormedFile to OUT. A project file is loaded with LoadDataFile and
// handed to SplitProject, which forms all four single-kind files in memory and saves them only
// when every one formed. A wrong argument count or pair of kinds returns the usage status, and
// read or save failures return the failed status. Notes from a successful read go to standard
// error, and each written path is printed on standard output.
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

// Fills f in place. On a failed read it prints the failure and returns false, so the caller leaves
// before anything is formed or saved. Notes carried on a successful result are still shown as
// warnings.
bool Load(const std::string& in, LoadedDataFile& f) {
    f = LoadDataFile(in);
    if (!f.result.Ok()) {
        PrintError("convert", FailureText(in, f.result));
        return false;
    }
    for (const auto& note : f.result.fault.notes) std::cerr << in << ": note: " << note << "\n";
    return true;
}

// Turns a save result into true or false. On success the path goes to standard output, so that
// output lists exactly the files written.
bool Saved(const std::filesystem::path& path, const FileResult& r) {
    if (!r.Ok()) {
        PrintError("convert", path.string() + ": " + r.Reason());
        return false;
    }
    std::cout << path.string() << "\n";
    return true;
}

// The four single-kind files of a project, all or none: each is formed and
// read back as the program opens it before any of them touches the disk.
int SplitProject(const std::filesystem::path& in, const std::filesystem::path& out, const LoadedDataFile& f) {
    // The stem names all four outputs: for in "a/site.tdx" and out "b" they are b/site.map,
    // b/site.ldt, b/site.pdt and b/site.tdt.
    const std::string stem = in.stem().string();
    // This is checked before anything is formed, so a project without an area section stops here
    // with nothing on disk.
    if (!f.areaTaken) {
        PrintError("convert", in.string() + ": its area section does not begin with GEOBASEDATA, so there is no "
                              "display range for " + stem + ".map; nothing written");
        return kExitFailed;
    }
    // The names and the formed files below pair up by index, and names[2] is the only name passed
    // into forming, for the point file.
    const std::filesystem::path names[] = {out / (stem + ".map"), out / (stem + ".ldt"), out / (stem + ".pdt"),
                                           out / (stem + ".tdt")};
    const FormedFile formed[] = {FormAreaFile(f.view), FormLineFile(f.data), FormPointFile(names[2], f.data),
                                 FormTextFile(f.data)};
    std::vector<FileToSave> files;
    // Every file that failed to form is reported, not only the first, before the all-or-none
    // decision below.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (!formed[i].Ok()) PrintError("convert", names[i].string() + ": " + formed[i].Reason());
        else files.push_back({names[i], formed[i].Value()});
    }
    // A single failure leaves files shorter than names, and nothing is saved.
    if (files.size() != std::size(names)) {
        PrintError("convert", "nothing written");
        return kExitFailed;
    }
    CreatedFolders folders;  // a new OUTDIR goes again when the save fails
    // The save is tried only once the folder exists, and the first failure of either step decides
    // the message.
    Status saved = folders.Create(out);
    if (saved.Ok()) saved = SaveFilesTogether(files);
    if (!saved.Ok()) {
        PrintError("convert", out.string() + ": " + saved.Reason() + "; nothing written");
        return kExitFailed;
    }
    // Keep is reached only after the folder and all four files succeeded.
    folders.Keep();
    for (const auto& name : names) std::cout << name.string() << "\n";
    return kExitOk;
}

// The direction of the conversion is left to FormConvertedPointFile, which gets both paths. A read
// failure is reported before any save is tried.
int ConvertPoints(const std::filesystem::path& in, const std::filesystem::path& out) {
    const ConvertedPointFile c = FormConvertedPointFile(in, out);
    if (!c.read.Ok()) {
        PrintError("convert", FailureText(in.string(), c.read));
        return kExitFailed;
    }
    for (const auto& note : c.read.fault.notes) std::cerr << in.string() << ": note: " << note << "\n";
    return Saved(out, SaveFormedFile(out, c.formed)) ? kExitOk : kExitFailed;
}

int RunConvert(const std::vector<std::string>& args) {
    // Exactly IN and OUT; any other count is a usage error.
    if (args.size() != 2) {
        PrintError("convert", "expected IN and OUT (see --help)");
        return kExitUsage;
    }
    const std::filesystem::path in = args[0];
    const std::filesystem::path out = args[1];
    const DataFileKind kind = DataFileKindOf(in);
    if (kind == DataFileKind::Point) {
        // OUT must also be of the point kind, so a point file never turns into another kind of
        // file.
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
    // Every other kind of IN, for example an area file, is a usage error.
    PrintError("convert", "IN must be a point file (.pdt, .csv) or a project file (.tdx)");
    return kExitUsage;
}

// Registers the command by name with its summary, usage text and handler when the program starts.
const RegisterCommand kConvert{{"convert", "convert point files between .pdt and .csv; split a .tdx project", kUsage,
                                RunConvert}};

}  // namespace
}  // namespace tundrix::tool
