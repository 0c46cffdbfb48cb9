// Recovery files: where they go, when they are written, how many stay, and
// how the next start tells an unclean end from a clean one.

#include "app/recovery.h"

#include <gtest/gtest.h>

#include <fstream>

#include "files/file_commands.h"
#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

TEST(RecoveryFolder, FollowsXdgStateHomeElseTheHomeFolder) {
    struct Row {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    const Row rows[] = {
        {"/state", "/home/u", "/state/tundrix/recovery"},
        {nullptr, "/home/u", "/home/u/.local/state/tundrix/recovery"},
        {"", "/home/u", "/home/u/.local/state/tundrix/recovery"},
        {"relative/state", "/home/u", "/home/u/.local/state/tundrix/recovery"},  // not absolute: ignored
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.xdg ? r.xdg : "(unset)");
        EXPECT_EQ(RecoveryFolderFor(r.xdg, r.home), fs::path(r.folder));
    }
}

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitialiseAppState(state, {});
        state.view.lowerLeftCode = state.view.upperRightCode = "644142";
        state.view.span = 10000;
    }
    // One more placed point: the data set changes.
    void PlaceAnother() {
        const int n = ++placed;
        SurveyPoint p;
        p.position = PositionFromGrid("644142", 100 * n, 100 * n);
        p.description = "P" + std::to_string(n);
        auto points = state.survey.points.Raw();
        points.insert(points.end() - 1, p);
        state.survey.points.Assign(points);
    }
    Recovery Make() {
        return Recovery(dir.Path(), [this] { return now; });
    }

    testing::TempDir dir;
    AppState state;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(seconds(1700000000));
    int placed = 0;
};

TEST_F(RecoveryTest, KeepsChangesAtMostEveryThirtySecondsAndAlwaysBeforeADiscard) {
    Recovery r = Make();
    r.MarkSaved(state.survey);
    EXPECT_FALSE(r.Keep(state).written);  // nothing changed

    PlaceAnother();
    const RecoveryWrite first = r.Keep(state);
    ASSERT_TRUE(first.written) << first.Reason();
    EXPECT_EQ(first.file.parent_path(), dir.Path());
    now += seconds(5);
    EXPECT_FALSE(r.Keep(state).written);  // the same data: already kept

    PlaceAnother();
    now += seconds(20);
    EXPECT_FALSE(r.Keep(state).written);  // 25 s after the last write
    now += seconds(5);
    const RecoveryWrite second = r.Keep(state);
    EXPECT_TRUE(second.written);

    PlaceAnother();
    now += seconds(1);
    EXPECT_TRUE(r.KeepBeforeDiscard(state).written);  // no waiting before a discard
    EXPECT_FALSE(r.KeepBeforeDiscard(state).written);
    EXPECT_EQ(r.Files().size(), 3u);

    // The file holds the whole data set.
    SurveyData read;
    InitialiseSurvey(read);
    ViewRange view;
    ASSERT_TRUE(OpenProjectFile(r.Files().back(), read, view).Ok());
    ASSERT_EQ(read.pointCount(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(read.points.At(i), state.survey.points.At(i));

    // Moving about the map is no change to keep.
    r.MarkSaved(state.survey);
    state.view.lowerLeftX = 500;
    now += seconds(60);
    EXPECT_FALSE(r.Keep(state).written);
}

// The write was refused when the data had no display range yet (a point file
// opened or an import before a sheet was chosen): the project file of the
// data would not read back with a span of 0, and nothing was kept.
TEST_F(RecoveryTest, DataWithNoDisplayRangeYetIsKeptWithTheRangeAroundIt) {
    Recovery r = Make();
    r.MarkSaved(state.survey);
    state.view = ViewRange{};
    PlaceAnother();
    const RecoveryWrite w = r.KeepBeforeDiscard(state);
    ASSERT_TRUE(w.written) << w.Reason();
    ASSERT_TRUE(fs::is_regular_file(w.file));
    SurveyData read;
    InitialiseSurvey(read);
    ViewRange view;
    ASSERT_TRUE(OpenProjectFile(w.file, read, view).Ok());
    ASSERT_EQ(read.pointCount(), 1);
    EXPECT_EQ(read.points.At(1), state.survey.points.At(1));
    EXPECT_EQ(view.lowerLeftCode, "644142");
    EXPECT_GT(view.span, 0);
    EXPECT_EQ(state.view.span, 0);  // the program's own view stays as it was
}

TEST_F(RecoveryTest, KeepsTheNewestTwenty) {
    Recovery r = Make();
    r.MarkSaved(state.survey);
    state.projectPath = "/survey/x.tdx";  // each file notes where its data came from
    std::vector<fs::path> written;
    for (int i = 0; i < 25; ++i) {
        PlaceAnother();
        now += seconds(31);
        written.push_back(r.Keep(state).file);
    }
    const auto files = r.Files();
    ASSERT_EQ(files.size(), 20u);
    EXPECT_EQ(files.front(), written[5]);
    EXPECT_EQ(files.back(), written[24]);
    int notes = 0;
    for (const auto& f : fs::directory_iterator(dir.Path())) notes += f.path().extension() == ".project" ? 1 : 0;
    EXPECT_EQ(notes, 20);  // gone with their files
    // Other files in the folder are left alone.
    std::ofstream(dir / "notes.txt") << "mine";
    PlaceAnother();
    now += seconds(31);
    r.Keep(state);
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
}

TEST_F(RecoveryTest, TheListIsNewestFirstWithTimesCountsAndTheProjectsTheDataCameFrom) {
    Recovery r = Make();
    r.MarkSaved(state.survey);
    PlaceAnother();
    now += seconds(31);
    const fs::path older = r.Keep(state).file;  // one point, never saved
    state.projectPath = "/調査/survey.tdx";
    PlaceAnother();
    now += seconds(31);
    const fs::path newer = r.Keep(state).file;  // two points of survey.tdx
    std::ofstream(dir / "tundrix-20200102-030405-000.tdx") << "not a project\r\n";

    const std::vector<RecoveryEntry> entries = r.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].file, newer);
    EXPECT_EQ(std::vector<int>({entries[0].lines, entries[0].points, entries[0].texts}), std::vector<int>({0, 2, 0}));
    EXPECT_EQ(entries[0].project, "/調査/survey.tdx");
    EXPECT_EQ(RecoveryEntryText(entries[0]), entries[0].written + "  ﾗｲﾝ 0  ﾎﾟｲﾝﾄ 2  ﾃｷｽﾄ 0  survey.tdx");
    EXPECT_EQ(entries[1].file, older);
    EXPECT_EQ(entries[1].points, 1);
    EXPECT_EQ(entries[1].project, "");
    EXPECT_EQ(RecoveryEntryText(entries[1]), entries[1].written + "  ﾗｲﾝ 0  ﾎﾟｲﾝﾄ 1  ﾃｷｽﾄ 0");
    EXPECT_EQ(RecoveryEntryText(entries[2]), "2020/01/02 03:04:05  (読めません)");
    EXPECT_EQ(entries[0].written.size(), std::string("2020/01/02 03:04:05").size());

    // Recovered data kept again keeps the project it came from.
    state.projectPath.clear();
    state.recoveredFrom = "/調査/survey.tdx";
    PlaceAnother();
    now += seconds(31);
    EXPECT_EQ(RecoveredProject(r.Keep(state).file), "/調査/survey.tdx");
}

TEST_F(RecoveryTest, TheNextStartTellsAnUncleanEndFromACleanOne) {
    struct Row {
        const char* ending;
        std::function<void(Recovery&)> end;
        bool offered;
    };
    const Row rows[] = {
        {"killed after a change was kept", [](Recovery&) {}, true},
        {"ended in order", [](Recovery& r) { r.CleanEnd(); }, false},
        {"saved, then killed", [this](Recovery& r) { r.MarkSaved(state.survey); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ending);
        {
            Recovery run = Make();
            run.ForgetLastRun();
            run.MarkSaved(state.survey);
            PlaceAnother();
            now += seconds(31);
            ASSERT_TRUE(run.Keep(state).written);
            row.end(run);
        }
        Recovery next = Make();
        const LastRun last = next.LastRunLeft();
        EXPECT_EQ(last.uncleanEnd, row.offered);
        if (row.offered) {
            ASSERT_TRUE(last.file);
            EXPECT_EQ(*last.file, next.Files().back());
        }
        next.ForgetLastRun();
        EXPECT_FALSE(next.LastRunLeft().uncleanEnd);
    }
    // Killed before any change was kept: nothing to offer.
    Recovery run = Make();
    run.MarkSaved(state.survey);
    PlaceAnother();
    EXPECT_FALSE(Make().LastRunLeft().uncleanEnd);
}

TEST_F(RecoveryTest, AFolderThatCannotBeMadeIsReportedAndTriedAgainLater) {
    std::ofstream(dir / "file") << "x";
    Recovery r(dir / "file" / "recovery", [this] { return now; });
    r.MarkSaved(state.survey);
    PlaceAnother();
    const RecoveryWrite w = r.Keep(state);
    EXPECT_FALSE(w.written);
    EXPECT_FALSE(w.Reason().empty());
    EXPECT_FALSE(r.Keep(state).written);  // not tried again at once
    now += seconds(30);
    EXPECT_FALSE(r.Keep(state).Reason().empty());
}

}  // namespace
}  // namespace tundrix
