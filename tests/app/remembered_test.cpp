/*
 * Tests three helpers behind remembered settings: the folder a file dialog starts in, the
 * recent-files list, and the text form of a sheet selection. Each test calls the helper with
 * chosen inputs and compares the result with fixed values, so no state is shared between tests.
 * Only the first test touches the disk. It makes real folders under a temporary root so that a
 * remembered folder can be told apart from one that does not exist.
 */
#include "app/remembered.h"

#include <gtest/gtest.h>

#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

TEST(Remembered, DialogsStartInTheProjectsFolderElseTheLastElseDocumentsNeverTheProgramFolder) {
    testing::TempDir root;
    const auto program = root / "program";
    const auto project = root / "survey";
    const auto last = root / "last";
    const auto docs = root / "docs";
    // The four folders are made, but "gone" never is, so the cases naming it test the fall-back
    // for a remembered folder that has vanished.
    for (const auto& p : {program, project, last, docs}) std::filesystem::create_directories(p);
    const std::string projectFile = (project / "a.tdx").string();
    const struct {
        const char* what;
        std::string projectPath, lastFolder;
        std::filesystem::path want;
    } cases[] = {
        {"the project's folder first", projectFile, last.string(), project},
        {"no project: the last folder", "", last.string(), last},
        {"nothing kept: documents", "", "", docs},
        {"the last folder gone: documents", "", (root / "gone").string(), docs},
        {"the program folder is never offered", "", program.string(), docs},
        {"nor as a project's folder", (program / "x.tdx").string(), "", docs},
        {"a project in a folder gone: the last", (root / "gone" / "x.tdx").string(), last.string(), last},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A project path counts through its parent folder: "a.tdx" in survey gives survey. The
        // program folder is refused both as the last folder and as a project's folder.
        EXPECT_EQ(DialogStartFolder(c.projectPath, c.lastFolder, docs, program), c.want);
    }
}

TEST(Remembered, RecentFilesNewestFirstOnceAndAtMostEight) {
    std::vector<std::string> list;
    // Ten distinct paths are added in order. The expected front 10 and back 3 span eight entries,
    // so paths 1 and 2 are the ones dropped.
    for (int i = 1; i <= 10; ++i) list = WithRecentFile(list, "/p/" + std::to_string(i) + ".tdx");
    ASSERT_EQ(list.size(), kRecentFiles);
    EXPECT_EQ(list.front(), "/p/10.tdx");
    EXPECT_EQ(list.back(), "/p/3.tdx");
    list = WithRecentFile(list, "/p/5.tdx");  // opened again: to the top, not twice
    EXPECT_EQ(list.front(), "/p/5.tdx");
    // Adding a path already listed moves it to the front rather than adding a copy.
    EXPECT_EQ(std::count(list.begin(), list.end(), "/p/5.tdx"), 1);
    list = WithoutRecentFile(list, "/p/5.tdx");
    EXPECT_EQ(list.size(), kRecentFiles - 1);
    // What a broken settings file may hold: cleaned.
    EXPECT_EQ(CleanRecentFiles({"", "relative.tdx", "/a.tdx", "/a.tdx", "/b.tdx"}),
              (std::vector<std::string>{"/a.tdx", "/b.tdx"}));
}

TEST(Remembered, SheetSelectionTextReadsBackAndRefusesTheRest) {
    std::array<bool, kSheetCount> s{};
    s[0] = s[5] = s[14] = true;
    // The stored indices 0, 5 and 14 are written as the one-based numbers 1, 6 and 15.
    EXPECT_EQ(SheetSelectionText(s), "1,6,15");
    EXPECT_EQ(ParseSheetSelectionText("1,6,15"), s);
    // Refused forms include empty text, 0 and 16 (outside the accepted numbers), an empty field, a
    // trailing comma, letters and a sign.
    for (const char* bad : {"", "0", "16", "1,,6", "a", "1,6,", "-1", "100"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseSheetSelectionText(bad));
    }
}

}  // namespace
}  // namespace tundrix
