// What a save may write: only a file that the program's own reader opens
// again. Each case once wrote a file that reported success and then could
// not be opened.

#include <gtest/gtest.h>

#include <functional>

#include "files/data_file.h"
#include "files/file_commands.h"
#include "files_fixtures.h"

namespace tundrix {
namespace {

using namespace tundrix::testing;

// A negative position reads ("北緯-1°4′12.5″"), but was written as
// "北緯0°-55′-47.-5″": the file saved, and on opening every record was lost.
TEST(SaveRules, NegativePositionsReadBack) {
    ScratchDir dir;
    SurveyData d = ExampleData();
    const GeoPoint odd{-36001, -33475};
    d.lines.At(1).start.longitude = odd.longitude;
    d.lines.At(1).end.latitude = odd.latitude;
    d.points.At(2).position.latitude = odd.latitude;
    d.texts.At(1).position.longitude = odd.longitude;
    for (const char* name : {"a.tdx", "a.ldt", "a.pdt", "a.csv", "a.tdt"}) {
        SCOPED_TRACE(name);
        const auto path = dir / name;
        const DataFileKind kind = DataFileKindOf(path);
        FileResult saved;
        if (kind == DataFileKind::Project) saved = SaveProjectFile(path, d, ExampleView());
        if (kind == DataFileKind::Line) saved = SaveLineFile(path, d);
        if (kind == DataFileKind::Point) saved = SavePointFile(path, d);
        if (kind == DataFileKind::Text) saved = SaveTextFile(path, d);
        ASSERT_TRUE(saved.Ok()) << saved.Reason();
        const LoadedDataFile back = LoadDataFile(path);
        ASSERT_TRUE(back.result.Ok()) << back.result.fault.line << ": " << back.result.Reason();
        const bool project = kind == DataFileKind::Project;
        if (project || kind == DataFileKind::Line) {
            EXPECT_EQ(back.data.lines.Raw(), PlacedOnly(d.lines));
        }
        if (project || kind == DataFileKind::Point) {
            EXPECT_EQ(back.data.points.At(1).position.Geo(), d.points.At(2).position.Geo());
        }
        if (project || kind == DataFileKind::Text) {
            EXPECT_EQ(back.data.texts.Raw(), PlacedOnly(d.texts));
        }
    }
}

// Files the program's readers refuse are not written at all: the save fails
// with a reason and the previous file stays.
TEST(SaveRules, AFileThatWouldNotReadBackIsNotWritten) {
    ScratchDir dir;
    SurveyData empty;
    InitialiseSurvey(empty);
    SurveyData comma = ExampleData();
    comma.lines.At(1).description = "林道,北側";  // shifts the relay count out of its field
    const struct {
        const char* name;
        const char* file;
        std::function<FileResult(const std::filesystem::path&)> save;
        const char* reason;
    } cases[] = {
        {"a line file of no line", "a.ldt", [&](auto& p) { return SaveLineFile(p, empty); }, "no placed line"},
        {"a point file of no point", "a.pdt", [&](auto& p) { return SavePointFile(p, empty); }, "no placed point"},
        {"a text file of no text", "a.tdt", [&](auto& p) { return SaveTextFile(p, empty); }, "no placed text"},
        {"an area file of no range (span 0)", "a.map", [&](auto& p) { return SaveAreaFile(p, ViewRange{}); },
         "would not read back"},
        {"a comma in a line's description", "b.ldt", [&](auto& p) { return SaveLineFile(p, comma); },
         "would not read back"},
        {"the same line in a project", "b.tdx",
         [&](auto& p) { return SaveProjectFile(p, comma, ExampleView()); }, "would not read back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / c.file, "previous\r\n");
        const FileResult r = c.save(dir / c.file);
        EXPECT_FALSE(r.Ok());
        EXPECT_NE(r.Reason().find(c.reason), std::string::npos) << r.Reason();
        EXPECT_EQ(ReadBytes(dir / c.file), "previous\r\n");
    }
    // What does read back still saves: a project of nothing placed, and the
    // short point layout's header alone (its labels).
    EXPECT_TRUE(SaveProjectFile(dir / "empty.tdx", empty, ExampleView()).Ok());
    EXPECT_TRUE(SavePointFile(dir / "labels.csv", empty).Ok());
}

}  // namespace
}  // namespace tundrix
