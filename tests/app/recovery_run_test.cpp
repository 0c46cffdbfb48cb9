// One run of the program as the recovery files see it: nothing before
// start-up is through, the keeps in between, and which ends leave the
// marker that makes the next start offer the newest file.

#include "app/recovery_run.h"

#include <gtest/gtest.h>

#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

class RecoveryRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitialiseAppState(state, {});
        state.view.lowerLeftCode = state.view.upperRightCode = "644142";
        state.view.span = 10000;
    }
    // The data set changes: one more placed point.
    void Change() {
        SurveyPoint p;
        p.position = PositionFromGrid("644142", 100 * ++changes, 100);
        auto points = state.survey.points.Raw();
        points.insert(points.end() - 1, p);
        state.survey.points.Assign(points);
    }
    RecoveryRun Make() {
        return RecoveryRun(dir.Path(), [this] { return now += std::chrono::seconds(60); });
    }
    testing::TempDir dir;
    AppState state;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    int changes = 0;
};

TEST_F(RecoveryRunTest, NothingIsKeptOrAskedBeforeTheStartOrAfterTheEnd) {
    RecoveryRun run = Make();
    Change();
    run.Keep(state);
    run.BeforeDiscard(state);
    run.SessionEnds(state);
    run.End(state);
    EXPECT_TRUE(run.Files().Files().empty());
    EXPECT_FALSE(run.MayAsk());

    EXPECT_FALSE(run.Start(state.survey));  // nothing left by a last run
    EXPECT_TRUE(run.MayAsk());
    run.Keep(state);
    EXPECT_TRUE(run.Files().Files().empty());  // the start's data counts as saved
    Change();
    run.Keep(state);
    EXPECT_EQ(run.Files().Files().size(), 1u);
    run.End(state);
    Change();
    run.Keep(state);
    run.BeforeDiscard(state);
    EXPECT_EQ(run.Files().Files().size(), 1u);
    EXPECT_FALSE(Make().Start(state.survey));  // an orderly end: no offer
}

TEST_F(RecoveryRunTest, ASessionEndingWithUnsavedChangesIsOfferedAtTheNextStart) {
    struct Case {
        const char* name;
        bool sessionEnds;
        bool savedBeforeTheEnd;
        bool offered;
    };
    const Case cases[] = {
        {"the session ends with unsaved changes", true, false, true},
        {"the session ends after the changes were saved", true, true, false},
        {"the program is closed with unsaved changes (and asked)", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        RecoveryRun run = Make();
        run.Start(state.survey);
        Change();
        if (c.savedBeforeTheEnd) run.DataSetIsNew(state.survey);
        if (c.sessionEnds) {
            run.SessionEnds(state);
            EXPECT_FALSE(run.MayAsk());
        }
        run.End(state);
        const std::optional<std::filesystem::path> offer = Make().Start(state.survey);
        ASSERT_EQ(offer.has_value(), c.offered);
        if (offer) {
            EXPECT_EQ(*offer, run.Files().Files().back());
        }
        for (const auto& f : run.Files().Files()) std::filesystem::remove(f);
    }
}

}  // namespace
}  // namespace tundrix
