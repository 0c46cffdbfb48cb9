// The sheet selection until something loads: a choice that loads nothing is
// offered again with its report, a cancel ends it.

#include <gtest/gtest.h>

#include <deque>

#include "app/startup.h"

namespace tundrix {
namespace {

using Choice = std::array<bool, kSheetCount>;

Choice Sheet(int index) {
    Choice c{};
    c[static_cast<std::size_t>(index)] = true;
    return c;
}

// Confirms the scripted choices in turn (nothing: cancel) and notes what it shows.
class ScriptedSelection : public SheetChoiceHost {
public:
    std::deque<std::optional<Choice>> script;
    std::vector<Choice> offered;
    std::vector<std::string> reports;
    int busy = 0;
    bool ChooseSheets(Choice& chosen) override {
        offered.push_back(chosen);
        const std::optional<Choice> next = script.front();
        script.pop_front();
        if (!next) return false;
        chosen = *next;
        return true;
    }
    void SetBusy(bool on) override { busy += on ? 1 : -1; }
    void ShowReport(const std::string& report) override { reports.push_back(report); }
};

TEST(ChooseUntilLoaded, AChoiceThatLoadsNothingIsOfferedAgainUntilOneLoadsOrTheSurveyorCancels) {
    struct Case {
        const char* name;
        std::deque<std::optional<Choice>> script;
        bool loaded;
        std::size_t rounds;
    };
    const Case cases[] = {
        {"the first choice loads", {Sheet(3)}, true, 1},
        {"two that load nothing, then one that loads", {Sheet(1), Sheet(2), Sheet(3)}, true, 3},
        {"one that loads nothing, then a cancel", {Sheet(1), std::nullopt}, false, 2},
        {"cancelled at once", {std::nullopt}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSelection window;
        window.script = c.script;
        Choice chosen = Sheet(0);
        const bool loaded = ChooseUntilLoaded(window, chosen, [](Choice& choice) {
            // Only sheet 3 loads; a failed one leaves sheet 0 for the next round.
            const bool ok = choice[3];
            if (!ok) choice = Sheet(0);
            return SheetLoadOutcome{ok, ok ? "" : "読み込めませんでした"};
        });
        EXPECT_EQ(loaded, c.loaded);
        ASSERT_EQ(window.offered.size(), c.rounds);
        for (const Choice& shown : window.offered) EXPECT_EQ(shown, Sheet(0));
        EXPECT_EQ(window.reports.size(), c.rounds - 1);  // every load but a good one reports here
        EXPECT_EQ(window.busy, 0);
    }
}

}  // namespace
}  // namespace tundrix
