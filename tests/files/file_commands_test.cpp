// The path-level file commands: safe saving, the project's point layout, the
// Open sequence and the path helpers.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "files/area_file.h"
#include "files/file_commands.h"
#include "files/point_file.h"
#include "files_fixtures.h"

namespace tundrix {
namespace {

using namespace tundrix::testing;

struct SaveKind {
    const char* file;
    std::function<FileResult(const std::filesystem::path&, const SurveyData&, const ViewRange&)> save;
};

const SaveKind kSaveKinds[] = {
    {"old.tdx", [](auto& p, auto& d, auto& v) { return SaveProjectFile(p, d, v); }},
    {"old.map", [](auto& p, auto&, auto& v) { return SaveAreaFile(p, v); }},
    {"old.ldt", [](auto& p, auto& d, auto&) { return SaveLineFile(p, d); }},
    {"old.pdt", [](auto& p, auto& d, auto&) { return SavePointFile(p, d); }},
    {"old.csv", [](auto& p, auto& d, auto&) { return SavePointFile(p, d); }},
    {"old.tdt", [](auto& p, auto& d, auto&) { return SaveTextFile(p, d); }},
};

std::size_t EntriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// Saves over an existing file while `provoke` makes the save fail; the old file
// must keep every byte and no temporary file may stay behind.
void ExpectFailedSavesKeepOldFiles(const std::filesystem::path& dir, const SurveyData& data, const ViewRange& view,
                                   const std::function<void()>& provoke = nullptr,
                                   const std::function<void()>& restore = nullptr) {
    for (const auto& k : kSaveKinds) {
        SCOPED_TRACE(k.file);
        const auto target = dir / k.file;
        const std::string old = "the previous contents\r\n";
        WriteBytes(target, old);
        const std::size_t entries = EntriesIn(dir);
        if (provoke) provoke();
        const FileResult r = k.save(target, data, view);
        if (restore) restore();
        EXPECT_FALSE(r.Ok());
        EXPECT_FALSE(r.Reason().empty());
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(EntriesIn(dir), entries);
    }
}

TEST(SafeSave, CharacterCp932CannotHoldLeavesTheOldFile) {
    ScratchDir dir;
    SurveyData d = ExampleData();
    // Every kind but the area holds survey text; the area gets a stray code.
    d.lines.At(1).description = "富士山🗻";
    d.points.At(2).items[4] = "café";
    d.itemLabels[3] = "🗻";
    d.texts.At(1).text = "Ω≒℃ but not ✓";
    ViewRange v = ExampleView();
    v.upperRightCode = "64415✓";
    ExpectFailedSavesKeepOldFiles(dir.Path(), d, v);
}

TEST(SafeSave, LongNamesStillSave) {
    // The temporary file once took the target's name plus a suffix, so a
    // name near the file system's limit could not be saved at all.
    ScratchDir dir;
    const auto target = dir / (std::string(250, 'n') + ".tdx");
    WriteBytes(target, "old\r\n");
    EXPECT_TRUE(SaveProjectFile(target, ExampleData(), ExampleView()).Ok());
    EXPECT_NE(ReadBytes(target), "old\r\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(SafeSave, NoFolderBesideTheTargetFailsCleanly) {
    // A path through a regular file: no temporary file can be made, for any
    // user, root included.
    ScratchDir dir;
    WriteBytes(dir / "plain", "old\r\n");
    const FileResult r = SaveProjectFile(dir / "plain" / "x.tdx", ExampleData(), ExampleView());
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(ReadBytes(dir / "plain"), "old\r\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(SafeSave, SavingThroughALinkUpdatesTheFileItNames) {
    ScratchDir dir;
    WriteBytes(dir / "real.tdt", "old\r\n");
    std::filesystem::create_symlink("real.tdt", dir / "link.tdt");
    ASSERT_TRUE(SaveTextFile(dir / "link.tdt", ExampleData()).Ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.tdt"));
    EXPECT_NE(ReadBytes(dir / "real.tdt"), "old\r\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
}

TEST(SafeSave, AReadOnlyFileIsNotReplaced) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    ScratchDir dir;
    const auto target = dir / "locked.pdt";
    WriteBytes(target, "old\r\n");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    EXPECT_FALSE(SavePointFile(target, ExampleData()).Ok());
    EXPECT_EQ(ReadBytes(target), "old\r\n");
}

TEST(SafeSave, ALineWithMoreRelayPointsThanTheCountHoldsIsNotSaved) {
    // The 16-bit relay count would wrap and the points would be lost on reading.
    ScratchDir dir;
    const auto target = dir / "many.ldt";
    WriteBytes(target, "old\r\n");
    SurveyData d = ExampleData();
    d.lines.At(1).relayPoints.assign(40000, GeoPoint{5089000, 1550900});
    EXPECT_FALSE(SaveLineFile(target, d).Ok());
    EXPECT_EQ(ReadBytes(target), "old\r\n");
}

TEST(SafeSave, FullDiskLeavesTheOldFile) {
    // A file size limit makes every write past a few bytes fail as a full disk does.
    ScratchDir dir;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ExpectFailedSavesKeepOldFiles(
        dir.Path(), ExampleData(), ExampleView(),
        [&] {
            rlimit small = saved;
            small.rlim_cur = 16;
            setrlimit(RLIMIT_FSIZE, &small);
        },
        [&] { setrlimit(RLIMIT_FSIZE, &saved); });
    std::signal(SIGXFSZ, oldHandler);
}

TEST(SafeSave, FolderThatCannotBeWrittenLeavesTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ScratchDir dir;
    ExpectFailedSavesKeepOldFiles(
        dir.Path(), ExampleData(), ExampleView(),
        [&] { std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec); },
        [&] { std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all); });
}

TEST(SafeSave, SuccessfulSaveReplacesTheFileAndKeepsItsPermissions) {
    ScratchDir dir;
    const auto target = dir / "a.tdt";
    WriteBytes(target, "old\r\n");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(SaveTextFile(target, ExampleData()).Ok());
    EXPECT_EQ(ReadBytes(target), ReadBytes(DataPath("example.tdt")));
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// A project saved under a name ending in ".csv" once took the short point
// layout, whose reader runs to the end of the file: the texts became points
// and the project could not be opened again.
TEST(ProjectFile, CsvNameStillHoldsTheFullPointLayoutAndReadsBack) {
    ScratchDir dir;
    const SurveyData src = ExampleData();
    for (const char* name : {"project.csv", "project.CSV"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(SaveProjectFile(dir / name, src, ExampleView()).Ok());
        EXPECT_EQ(ReadBytes(dir / name), ReadBytes(DataPath("example.tdx")));
        SurveyData back;
        InitialiseSurvey(back);
        ViewRange v;
        const FileResult r = OpenProjectFile(dir / name, back, v);
        ASSERT_TRUE(r.Ok()) << r.fault.line << ": " << r.Reason();
        EXPECT_EQ(back.points.Raw(), PlacedOnly(src.points));
        EXPECT_EQ(back.texts.Raw(), PlacedOnly(src.texts));
    }
    // The single-kind point commands still choose the layout by extension.
    ASSERT_TRUE(SavePointFile(dir / "points.csv", src).Ok());
    EXPECT_EQ(ReadBytes(dir / "points.csv"), ReadBytes(DataPath("example.csv")));
}

TEST(ProjectFile, OpenStopsAtTheFirstFailingSectionAndKeepsWhatWasRead) {
    ScratchDir dir;
    // The example project with its text record broken.
    std::string bytes = ReadBytes(DataPath("example.tdx"));
    const std::string tail = *EncodeCp932(",1,観測所 A\r\n");
    ASSERT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    bytes.replace(bytes.size() - tail.size(), tail.size(), ",x,観測所 A\r\n");
    WriteBytes(dir / "broken.tdx", bytes);

    SurveyData d = RandomSurvey(7).Make(3, 3, 3);
    d.labelMask = 5;
    d.itemLabels[0] = "old";
    ViewRange v;
    const FileResult r = OpenProjectFile(dir / "broken.tdx", d, v);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.fault.line, 16);
    EXPECT_TRUE(SameView(v, ExampleView()));
    EXPECT_EQ(d.lines.Raw(), std::vector<SurveyLine>{ExampleLine()});
    EXPECT_EQ(d.points.Raw(), std::vector<SurveyPoint>{ExamplePoint()});
    EXPECT_EQ(d.itemLabels, DefaultItemLabels());
    EXPECT_EQ(d.texts.Raw(), std::vector<SurveyText>(1));
    EXPECT_EQ(d.labelMask, 5u);

    // A header that fails leaves every collection blank and the range as it was.
    WriteBytes(dir / "header.tdx", FileBytes({"Tundrix Ver1.1,1,1", "GEOBASEDATA"}));
    d = RandomSurvey(8).Make(3, 3, 3);
    ViewRange v2 = ExampleView();
    v2.span = 777;
    EXPECT_FALSE(OpenProjectFile(dir / "header.tdx", d, v2).Ok());
    EXPECT_EQ(v2.span, 777);
    EXPECT_EQ(d.lineCount() + d.pointCount() + d.textCount(), 3);
    EXPECT_FALSE(isPlaced(d.lines.At(1)));
}

TEST(ProjectFile, FileThatCannotBeOpenedChangesNothing) {
    ScratchDir dir;
    const SurveyData before = RandomSurvey(3).Make(4, 4, 4);
    SurveyData d = before;
    ViewRange v = ExampleView();
    const auto missing = dir / "missing.tdx";
    EXPECT_FALSE(OpenProjectFile(missing, d, v).Ok());
    EXPECT_FALSE(OpenLineFile(dir / "missing.ldt", d).Ok());
    EXPECT_FALSE(OpenPointFile(dir / "missing.pdt", d).Ok());
    EXPECT_FALSE(OpenTextFile(dir / "missing.tdt", d).Ok());
    EXPECT_FALSE(OpenAreaFile(dir / "missing.map", v).Ok());
    // A folder chosen as a file once threw out of the reader.
    std::filesystem::create_directory(dir / "folder.ldt");
    const FileResult folder = OpenLineFile(dir / "folder.ldt", d);
    EXPECT_FALSE(folder.Ok());
    EXPECT_FALSE(folder.whole.Ok());
    EXPECT_EQ(d.lines.Raw(), before.lines.Raw());
    EXPECT_EQ(d.points.Raw(), before.points.Raw());
    EXPECT_EQ(d.texts.Raw(), before.texts.Raw());
    EXPECT_TRUE(SameView(v, ExampleView()));
}

// "Open area file" takes only a range the map can be bound to: real mesh
// codes and offsets inside their meshes. The grid and the canvas are built
// from these fields, so a refused range leaves the view as it was.
TEST(AreaFile, OpenTakesOnlyARangeTheMapCanShow) {
    ScratchDir dir;
    ViewRange before = ExampleView();
    before.lowerLeftX = 1;
    before.span = 777;
    enum class After { Taken, Unchanged, TakenUpToTheFault };
    const struct {
        const char* name;
        std::vector<std::pair<int, std::string>> edits;  // line of example.map, new text
        bool ok;
        int faultLine;
        After after;
    } cases[] = {
        {"lower-left code of five digits", {{2, "64414"}}, false, 2, After::Unchanged},
        {"upper-right code with a letter", {{3, "64415a"}}, false, 3, After::Unchanged},
        {"second-level row 8", {{2, "644182"}}, false, 2, After::Unchanged},
        {"second-level column 8", {{3, "644158"}}, false, 3, After::Unchanged},
        {"negative lowerLeftX", {{4, "-1"}}, false, 4, After::Unchanged},
        {"lowerLeftY of 10000", {{5, "10000"}}, false, 5, After::Unchanged},
        {"upperRightX of 32767", {{6, "32767"}}, false, 6, After::Unchanged},
        {"upperRightY below 0", {{7, "-9999"}}, false, 7, After::Unchanged},
        {"codes and offsets at their limits", {{2, "644177"}, {3, "644177"}, {4, "0"}, {7, "9999"}}, true, 0,
         After::Taken},
        {"a seven-digit code is cut to a good one", {{3, "6441533"}}, true, 0, After::Taken},
        {"a number past 16 bits still keeps the fields before it", {{5, "40000"}}, false, 5,
         After::TakenUpToTheFault},
        {"first line not the magic", {{1, "GEOBASEDATA2"}}, true, 0, After::Unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = {"GEOBASEDATA", "644142", "644153", "2500", "4000", "4500", "6000", "12000"};
        for (const auto& [line, text] : c.edits) lines[static_cast<std::size_t>(line - 1)] = text;
        std::string bytes;
        for (const auto& l : lines) bytes += l + "\r\n";
        WriteBytes(dir / "a.map", bytes);
        ViewRange v = before;
        const FileResult r = OpenAreaFile(dir / "a.map", v);
        EXPECT_EQ(r.Ok(), c.ok);
        EXPECT_EQ(r.fault.line, c.faultLine) << r.fault.reason;
        EXPECT_TRUE(r.whole.Ok());
        switch (c.after) {
            case After::Taken:
                EXPECT_EQ(v.span, 12000);
                EXPECT_EQ(v.upperRightCode, lines[2].substr(0, 6));
                break;
            case After::Unchanged: EXPECT_TRUE(SameView(v, before)); break;
            case After::TakenUpToTheFault:
                EXPECT_EQ(v.lowerLeftX, 2500);
                EXPECT_EQ(v.span, 777);
                break;
        }
        // The range was taken unless the read failed or met no magic.
        EXPECT_EQ(r.Ok() && AreaRangeTaken(r.fault), c.after == After::Taken);
    }
}

TEST(ProjectFile, UnplacedRecordsAreNeitherWrittenNorCounted) {
    ScratchDir dir;
    SurveyData d = ExampleData();  // each collection: one placed, one unplaced
    ASSERT_TRUE(SaveProjectFile(dir / "a.tdx", d, ExampleView()).Ok());
    auto in = TextLineReader(dir / "a.tdx");
    std::string header;
    ASSERT_TRUE(in.ReadLine(header));
    EXPECT_EQ(header, "Tundrix Ver1.1,1,1,1");
}

TEST(PathHelpers, ExtensionAndBaseName) {
    const struct {
        const char* path;
        const char* extension;
        const char* baseName;
    } cases[] = {
        {"C:\\data\\ab.tdx", "tdx", "ab"},
        {"C:\\data\\a.tdx", "tdx", "a.tdx"},           // five characters or fewer: whole
        {"/home/s/survey.csv", "csv", "survey"},
        {"/home/s.v2/noext", "v2/noext", "noext"},     // the dot of a folder name
        {"noext", "noext", "noext"},
        {"/data/調査地点.pdt", "pdt", "調査地点"},       // characters, not bytes
        {"/data/湿地.pdt", "pdt", "湿地"},
        {"/data/湿.pdt", "pdt", "湿.pdt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileExtension(c.path), c.extension);
        EXPECT_EQ(FileBaseName(c.path), c.baseName);
    }
}

}  // namespace
}  // namespace tundrix
