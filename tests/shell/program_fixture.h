#pragma once
// The running program of the file-command window tests: a program folder
// with one sheet (札幌, mesh 644142), a work folder for the data files, and
// no recovery files left behind by another test. A test starts the program
// itself, with the answers to the start's dialogs it needs.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/app_state.h"
#include "app/recovery.h"
#include "ui/shell/frmSystem.h"
#include "support/program_start.h"
#include "support/qt_test_app.h"

namespace tundrix::testing {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApp();
        ForgetSettings();  // a first start, whatever the test before kept
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(work.isValid());
        state.programFolder = folder.path().toStdString();
        WriteSapporoSheet(state.programFolder);
        std::error_code ec;
        std::filesystem::remove_all(DefaultRecoveryFolder(), ec);
    }
    void TearDown() override {
        if (main) main->ShutDown();
    }

    QTemporaryDir folder;
    QTemporaryDir work;
    AppState state;
    ScriptedPlatform platform;
    std::unique_ptr<frmSystem> main;
};

}  // namespace tundrix::testing
