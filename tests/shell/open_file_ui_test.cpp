// A project file named on the command line, and one handed over by a second
// start to the running program: opened as 開く opens a file, in the running
// windows, and the local socket between the two starts.

#include <QDialog>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "app/launch.h"
#include "app/recovery.h"
#include "files/file_commands.h"
#include "ui/start/frmStart.h"
#include "ui/shell/app_start.h"
#include "ui/shell/frmSystem.h"
#include "ui/shell/frmTitle.h"
#include "ui/shell/open_hand_off.h"
#include "shell/program_fixture.h"
#include "support/program_start.h"
#include "support/qt_test_app.h"
#include "support/test_sheets.h"
#include "ui/entry/frmCmd.h"
#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedPlatform;
using Script = std::function<int(QDialog&)>;

// A project of one point with this description over the mesh 644142.
void WriteProject(const fs::path& path, const std::string& description) {
    AppState s;
    InitialiseAppState(s, {});
    s.view.lowerLeftCode = s.view.upperRightCode = "644142";
    s.view.span = 10000;
    SurveyPoint p;
    p.position = PositionFromGrid("644142", 2500, 2500);
    p.description = description;
    s.survey.points.Assign({p});
    ASSERT_TRUE(SaveProjectFile(path, s.survey, s.view).Ok());
}

class OpenFile : public testing::ProgramFixture {
protected:
    // Starts the program with `file`; `atStart` answers the dialogs after
    // the sheet selection.
    void Start(const std::optional<std::string>& file, std::vector<Script> atStart = {}) {
        platform.scripts = testing::StartOnSapporo();
        for (auto& s : atStart) platform.scripts.push_back(s);
        main = std::make_unique<frmSystem>(state, platform);
        ASSERT_TRUE(main->StartUp(file));
        EXPECT_TRUE(platform.scripts.empty()) << "dialogs expected at start were not shown";
    }
    std::string Path(const char* name) const { return work.filePath(QString::fromUtf8(name)).toStdString(); }
    std::string FirstPoint() const { return state.survey.points.At(1).description; }

};

TEST_F(OpenFile, AFileNamedAtStartOpensAfterTheSheetSelection) {
    WriteProject(Path("survey.tdx"), "沢");
    Start(Path("survey.tdx"));
    EXPECT_EQ(FirstPoint(), "沢");
    EXPECT_EQ(state.survey.points.Count(), 1);
    EXPECT_EQ(state.projectPath, Path("survey.tdx"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("survey"));
    EXPECT_TRUE(platform.messages.isEmpty());
    EXPECT_EQ(platform.beeps, 0);
    EXPECT_EQ(platform.dialogsShown, (QStringList{"frmTitle", "frmStart"}));
    // The program runs on: 上書き保存 writes to that file with no dialog.
    main->mnuOverWrite->trigger();
    EXPECT_EQ(platform.dialogsShown.size(), 2);
    EXPECT_TRUE(platform.messages.isEmpty());
}

TEST_F(OpenFile, AFileThatCannotBeOpenedIsSaidAsByOpenAndTheDataSetStaysEmpty) {
    Start(Path("missing.tdx"));
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_TRUE(platform.messages[0].contains(QString::fromStdString(Path("missing.tdx"))));
    EXPECT_TRUE(platform.messages[0].contains(QStringLiteral("開けませんでした")));
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("新規データ"));
    EXPECT_TRUE(state.projectPath.empty());
    EXPECT_FALSE(isPlaced(state.survey.points.At(1)));
    EXPECT_TRUE(main->map->isVisible());
}

// What a run killed with a point kept only in a recovery file leaves.
void LeaveAnUncleanEnd() {
    Recovery killed(DefaultRecoveryFolder());
    AppState before;
    InitialiseAppState(before, {});
    before.view.lowerLeftCode = before.view.upperRightCode = "644142";
    before.view.span = 10000;
    SurveyPoint p;
    p.position = PositionFromGrid("644142", 2000, 2000);
    p.description = "復元する点";
    before.survey.points.Assign({p, SurveyPoint{}});
    ASSERT_TRUE(killed.Keep(before).written);
}

TEST_F(OpenFile, AfterAnUncleanEndTheFileOpensFirstAndTheOfferFollows) {
    WriteProject(Path("survey.tdx"), "沢");
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "yes" : "no");
        main.reset();
        LeaveAnUncleanEnd();
        state = AppState{};
        state.programFolder = folder.path().toStdString();
        Start(Path("survey.tdx"), {[this, answer](QDialog& d) {
                  EXPECT_EQ(d.objectName(), QStringLiteral("recoveryOffer"));
                  EXPECT_EQ(FirstPoint(), "沢");  // the file is open already
                  return int(answer);
              }});
        const bool yes = answer == QMessageBox::Yes;
        EXPECT_EQ(FirstPoint(), yes ? "復元する点" : "沢");
        EXPECT_EQ(main->windowTitle(), yes ? QStringLiteral("復元データ") : QStringLiteral("survey"));
        EXPECT_EQ(state.projectPath, yes ? std::string() : Path("survey.tdx"));
    }
}

// A modal dialog runs with its own event loop while `during` runs in it; then
// "OK" closes it.
void WhileTheVersionBoxIsOpen(frmSystem& main, ScriptedPlatform& platform, std::function<void()> during) {
    platform.scripts = {[during](QDialog& d) {
        auto& title = dynamic_cast<frmTitle&>(d);
        QTimer::singleShot(0, &title, [&title, during] {
            during();
            title.cmdOK->click();
        });
        title.hide();  // shown by the script runner: modal only when exec shows it
        return title.exec();
    }};
    main.mnuAbout->trigger();
}

TEST_F(OpenFile, AHandedFileWaitsForAnOpenDialogAndKeepsUnsavedChangesFirst) {
    WriteProject(Path("first.tdx"), "一");
    WriteProject(Path("second.tdx"), "二");
    WriteProject(Path("third.tdx"), "三");
    Start(std::nullopt);
    // A point not saved anywhere.
    main->mnuModeItems[2]->trigger();
    state.survey.points.At(1).position = PositionFromGrid("644142", 4000, 4000);
    state.survey.points.At(1).description = "未保存";
    Recovery look(DefaultRecoveryFolder());
    ASSERT_TRUE(look.Files().empty());

    WhileTheVersionBoxIsOpen(*main, platform, [&] {
        main->OpenHandedFile(Path("first.tdx"));
        main->OpenHandedFile(Path("second.tdx"));  // the newer one waits in its place
        EXPECT_EQ(FirstPoint(), "未保存");
        EXPECT_EQ(main->WaitingFile(), Path("second.tdx"));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return FirstPoint() == "二"; }, 3000));
    EXPECT_FALSE(main->WaitingFile());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("second"));
    EXPECT_EQ(state.projectPath, Path("second.tdx"));
    // The unsaved point went to a recovery file before the file replaced it.
    const auto kept = look.Files();
    ASSERT_EQ(kept.size(), 1u);
    SurveyData read;
    InitialiseSurvey(read);
    ViewRange view;
    ASSERT_TRUE(OpenProjectFile(kept.back(), read, view).Ok());
    EXPECT_EQ(read.points.At(1).description, "未保存");

    // Minimised, the program comes back with its tool windows for a handed file.
    main->showMinimized();
    QApplication::processEvents();
    ASSERT_FALSE(main->cmd->isVisible());
    main->OpenHandedFile(Path("third.tdx"));
    QApplication::processEvents();
    EXPECT_EQ(FirstPoint(), "三");
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(main->cmd->isVisible());
    EXPECT_TRUE(main->map->isVisible());
    EXPECT_TRUE(platform.messages.isEmpty());
}

// ------------------------------------------------------------ the socket

class HandOff : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureQtApp();
        ASSERT_TRUE(dir.isValid());
        socketPath = dir.filePath(QStringLiteral("s"));
        std::ofstream(File()) << "x";
    }
    std::string File() const { return dir.filePath(QStringLiteral("a.tdx")).toStdString(); }

    // Runs `send` on a thread of its own (it blocks), the event loop here
    // until it has returned.
    template <class F>
    auto OnAnotherThread(F send) {
        std::atomic<bool> done = false;
        decltype(send()) result{};
        std::thread t([&] {
            result = send();
            done = true;
        });
        const bool ended = QTest::qWaitFor([&] { return done.load(); }, 10000);
        t.join();
        EXPECT_TRUE(ended);
        return result;
    }

    QTemporaryDir dir;
    QString socketPath;
};

TEST_F(HandOff, TheRunningProgramTakesARegularFileAndRefusesWhatIsNot) {
    // A socket left behind by a program that ended without removing it.
    std::ofstream(socketPath.toStdString()) << "";
    OpenRequestServer server(socketPath);
    ASSERT_TRUE(server.Listening());
    std::vector<std::string> received;
    server.onFileReceived = [&](const std::string& p) { received.push_back(p); };

    EXPECT_EQ(OnAnotherThread([&] { return HandOffFile(socketPath, File()); }), HandOffResult::Accepted);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 2000));
    EXPECT_EQ(received, std::vector<std::string>{File()});

    const std::string folderPath = dir.path().toStdString();
    EXPECT_EQ(OnAnotherThread([&] { return HandOffFile(socketPath, folderPath); }), HandOffResult::Refused);
    EXPECT_EQ(OnAnotherThread([&] { return HandOffFile(socketPath, folderPath + "/missing.tdx"); }),
              HandOffResult::Refused);
    EXPECT_EQ(HandOffFile(socketPath, "relative.tdx"), HandOffResult::NotSent);

    // Bytes that are no message, or more than one: refused and closed, nothing opened.
    for (const QByteArray& bytes : {QByteArray("GET / HTTP/1.0\r\n\r\n"), QByteArray("TUNDRIX-OPEN 2\n/a\n")}) {
        SCOPED_TRACE(bytes.toStdString());
        const QByteArray answer = OnAnotherThread([&] {
            QLocalSocket s;
            s.connectToServer(socketPath);
            if (!s.waitForConnected(2000)) return QByteArray("not connected");
            s.write(bytes);
            s.waitForBytesWritten(2000);
            QByteArray got;
            while (s.waitForReadyRead(2000)) got += s.readAll();
            return got;
        });
        EXPECT_EQ(answer.toStdString(), std::string(kOpenRefused));
    }
    QTest::qWait(50);
    EXPECT_EQ(received.size(), 1u);

    // Every socket is only this user's.
    EXPECT_EQ(fs::status(socketPath.toStdString()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
}

TEST_F(HandOff, ASecondStartHandsItsFileToTheFirstAndEndsSilently) {
    const InstancePlaces places{dir.filePath(QStringLiteral("lock")), socketPath};
    SingleInstance first(places.lockPath);
    ASSERT_TRUE(first.IsFirst());
    OpenRequestServer server(socketPath);
    std::vector<std::string> received;
    server.onFileReceived = [&](const std::string& p) { received.push_back(p); };
    AppState state;
    ScriptedPlatform platform;

    // Without a file it ends at once and asks the first to come to the front
    // (a person starting it again is looking for the program).
    int raised = 0;
    server.onRaise = [&] { ++raised; };
    EXPECT_EQ(OnAnotherThread([&] { return RunApplication(testing::EnsureQtApp(), state, platform, {}, places); }),
              0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 2000));
    EXPECT_TRUE(received.empty());
    LaunchRequest request;
    request.file = File();
    EXPECT_EQ(OnAnotherThread([&] { return RunApplication(testing::EnsureQtApp(), state, platform, request, places); }),
              0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 2000));
    EXPECT_EQ(received, std::vector<std::string>{File()});
    EXPECT_TRUE(platform.dialogsShown.isEmpty());

    // Nobody listening (the first start hung or is gone): it gives up soon.
    server.onFileReceived = nullptr;
    const QString nowhere = dir.filePath(QStringLiteral("none"));
    EXPECT_EQ(HandOffFile(nowhere, File(), 300), HandOffResult::NoAnswer);
}

}  // namespace
}  // namespace tundrix
