// The main window's file side: the file menu and its two tool-bar pictures,
// the point list's menu item, and the recovery files (the periodic keep, the
// keep before a command discards the data set, the offer after a start that
// follows an unclean end).

#include <QApplication>
#include <QSessionManager>
#include <QMessageBox>
#include <QPushButton>

#include "app/recovery_run.h"
#include "ui/common/platform.h"
#include "ui/files/file_dialog.h"
#include "ui/shell/frmRecover.h"
#include "ui/shell/frmSystem.h"
#include "ui/gnss/gnss_windows.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "app/remembered.h"
#include "ui/shell/program_settings.h"
#include "ui/entry/editor_link.h"
#include "ui/entry/frmCmd.h"
#include "ui/entry/frmData.h"

namespace tundrix {

namespace {

// How often the data set is looked at for changes to keep; a recovery file
// is written at most every Recovery::kInterval.
constexpr int kRecoveryCheckMs = 2000;
// How often a handed file looks again whether a dialog still holds it up.
constexpr int kWaitingFileRetryMs = 250;

}  // namespace

void frmSystem::WireFileCommands() {
    fileDialogs_ = std::make_unique<QtFileDialogs>(platform_, this);
    // The dialogs start in the project's folder, else the last folder used,
    // else the documents folder, never the program folder.
    fileDialogs_->startFolder = [this] {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QString::fromStdString(DialogStartFolder(state_.projectPath, ProgramSettings().LastFolder().toStdString(),
                                                        docs.toStdString(), state_.programFolder)
                                          .string());
    };
    fileDialogs_->folderChosen = [](const QString& folder) { ProgramSettings().SetLastFolder(folder); };
    recovery_ = std::make_unique<RecoveryRun>(DefaultRecoveryFolder());
    // The session manager ends the program without asking anyone: the data
    // set goes to a recovery file. aboutToQuit comes too late for a session
    // manager that does not ask, but in time for any other quit that skips
    // the orderly end.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SessionEnds(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!shuttingDown_) SessionEnds();
    });
    const std::pair<QAction*, FileCommand> items[] = {
        {mnuNewFile, FileCommand::New},          {mnuOpen, FileCommand::Open},
        {mnuOverWrite, FileCommand::Save},       {mnuSaveAs, FileCommand::SaveAs},
        {mnuOpenArea, FileCommand::OpenArea},    {mnuOpenLine, FileCommand::OpenLine},
        {mnuOpenPoint, FileCommand::OpenPoint},  {mnuOpenText, FileCommand::OpenText},
        {mnuSaveArea, FileCommand::SaveArea},    {mnuSaveLine, FileCommand::SaveLine},
        {mnuSavePoint, FileCommand::SavePoint},  {mnuSaveText, FileCommand::SaveText},
    };
    for (const auto& [action, command] : items) {
        const FileCommand c = command;
        connect(action, &QAction::triggered, this, [this, c] { RunFileCommand(c); });
    }
    // The pictures "開く" and "上書き保存" run the same commands as their menu items.
    connect(ImgAllLoad, &ImageButton::clicked, this, [this] { RunFileCommand(FileCommand::Open); });
    connect(ImgOverWrite, &ImageButton::clicked, this, [this] { RunFileCommand(FileCommand::Save); });
    connect(mnuShowData, &QAction::triggered, this, &frmSystem::ShowDataWindow);
    connect(mnuOpenRecovery, &QAction::triggered, this, &frmSystem::OpenRecoveryList);
}

void frmSystem::OpenRecoveryList() {
    if (!map || !cmd) return;
    frmRecover list(recovery_->Files().Entries(), recovery_->Files().Folder(), this);
    if (platform_.RunModal(list) != QDialog::Accepted) return;
    const std::optional<std::filesystem::path> file = list.Chosen();
    if (!file) return;
    ApplyFileOutcome(
        OpenRecoveryCommand(state_, file->string(), windowTitle().toStdString(), *fileDialogs_, &recovery_->Files()));
}

void frmSystem::ShowDataWindow() {
    if (!map || !editor) return;
    if (!data) {
        data = new frmData(state_, platform_, this);
        data->onOutcome = [this](const Outcome& o) { ApplyOutcome(o); };
        editor->pointList = data;
    }
    data->Open();
}

void frmSystem::RunFileCommand(FileCommand command) {
    if (!map || !cmd) return;  // nothing to act on before start-up
    ApplyFileOutcome(
        tundrix::RunFileCommand(state_, command, windowTitle().toStdString(), *fileDialogs_, &recovery_->Files()));
}

void frmSystem::OpenProjectAt(const std::string& path) {
    if (!map || !cmd) return;
    ApplyFileOutcome(OpenProjectPath(state_, path, &recovery_->Files()));
}

void frmSystem::OpenHandedFile(const std::string& path) {
    waitingFile_ = path;  // a newer file replaces one still waiting
    // The user sees the program, and a dialog that holds the file up.
    if (recovery_->Started() && !shuttingDown_) BringToFront();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    OpenWaitingFile();
}

void frmSystem::ComeToFront() {
    if (recovery_->Started() && !shuttingDown_) BringToFront();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void frmSystem::OpenWaitingFile() {
    if (!waitingFile_ || shuttingDown_) return;
    if (!recovery_->Started() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        // Start-up, a dialog or a menu still open: the file opens once it is through.
        if (!waitingTimer_) {
            waitingTimer_ = new QTimer(this);
            waitingTimer_->setSingleShot(true);
            waitingTimer_->setInterval(kWaitingFileRetryMs);
            connect(waitingTimer_, &QTimer::timeout, this, &frmSystem::OpenWaitingFile);
        }
        waitingTimer_->start();
        return;
    }
    const std::string path = std::move(*waitingFile_);
    waitingFile_.reset();
    OpenProjectAt(path);
}

void frmSystem::BringToFront() {
    // Shown normal again, a minimised main window brings the tool windows back.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void frmSystem::FillRecentMenu() {
    if (!mnuRecent) return;
    mnuRecent->clear();
    const std::vector<std::string> files = ProgramSettings().RecentFiles();
    if (files.empty()) {
        QAction* none = mnuRecent->addAction(QStringLiteral("(なし)"));
        none->setEnabled(false);
        return;
    }
    int n = 0;
    for (const std::string& f : files) {
        const QString path = QString::fromStdString(f);
        QAction* a = mnuRecent->addAction(QStringLiteral("&%1 %2").arg(++n).arg(QFileInfo(path).fileName()));
        a->setObjectName(QStringLiteral("mnuRecent%1").arg(n));
        a->setToolTip(path);
        a->setStatusTip(path);
        connect(a, &QAction::triggered, this, [this, f] { OpenRecent(f); });
    }
    mnuRecent->setToolTipsVisible(true);
}

void frmSystem::OpenRecent(const std::string& path) {
    if (!map || !cmd) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), ec)) {
        ProgramSettings settings;
        settings.SetRecentFiles(WithoutRecentFile(settings.RecentFiles(), path));
        platform_.ShowMessage(QStringLiteral("Tundrix"),
                              QStringLiteral("「%1」が見つかりません。一覧から外しました。").arg(QString::fromStdString(path)),
                              this);
        return;
    }
    if (!MayDropData()) return;
    OpenProjectAt(path);
}

void frmSystem::ApplyFileOutcome(const FileCommandOutcome& r) {
    // A project opened or saved goes to the top of the recent list.
    if (!state_.projectPath.empty()) {
        ProgramSettings settings;
        const std::vector<std::string> recent = settings.RecentFiles();
        if (recent.empty() || recent.front() != state_.projectPath)
            settings.SetRecentFiles(WithRecentFile(recent, state_.projectPath));
    }
    if (r.labelsChanged) cmd->ShowLabels(state_.survey.itemLabels, state_.survey.labelMask);
    ApplyOutcome(r.outcome);
    if (!r.message.empty()) platform_.ShowMessage(QStringLiteral("Tundrix"), QString::fromStdString(r.message), this);
}

void frmSystem::StartFileWork(const std::optional<std::string>& file) {
    const std::optional<std::filesystem::path> offer = recovery_->Start(state_.survey);
    // The file named at start first, then the offer: each answer to the
    // offer then shows what it says (yes: the recovered data, the file
    // staying as it is on the disk; no: the file).
    if (file) OpenProjectAt(*file);
    if (offer) OfferRecovery(*offer);
    recoveryTimer_ = new QTimer(this);
    recoveryTimer_->setInterval(kRecoveryCheckMs);
    connect(recoveryTimer_, &QTimer::timeout, this, &frmSystem::KeepRecovery);
    recoveryTimer_->start();
}

void frmSystem::OfferRecovery(const std::filesystem::path& file) {
    QMessageBox ask(QMessageBox::Question, QStringLiteral("Tundrix"),
                    QStringLiteral("前回は保存していない変更を残したまま終了しました。\n"
                                   "復元ファイル %1 を開きますか?\n\n復元ファイルの場所: %2")
                        .arg(QString::fromStdString(file.filename().string()),
                             QString::fromStdString(recovery_->Files().Folder().string())),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setObjectName(QStringLiteral("recoveryOffer"));
    ask.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
    ask.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
    ask.setDefaultButton(QMessageBox::Yes);
    if (platform_.RunModal(ask) != QMessageBox::Yes) return;
    ApplyFileOutcome(OpenRecoveryFile(state_, file.string()));
}

void frmSystem::KeepRecovery() {
    // A file that cannot be written is tried again at the next interval; the
    // surveyor is not interrupted for it.
    if (!shuttingDown_) recovery_->Keep(state_);
}

void frmSystem::BeforeDiscard() {
    recovery_->BeforeDiscard(state_);
}

void frmSystem::DataSetIsNew() {
    recovery_->DataSetIsNew(state_.survey);
}

void frmSystem::EndFileWork() {
    // Only a run that got past start-up: a cancelled sheet selection leaves
    // the last run's marker for the next start.
    if (!recovery_ || !recovery_->Started()) return;
    if (recoveryTimer_) recoveryTimer_->stop();
    recovery_->End(state_);
}

bool frmSystem::MayDropData() {
    // A track being recorded becomes its line first, so that the question sees it.
    if (gnss && gnss->Session().track) gnss->SetTrack(false);
    if (!recovery_->MayAsk()) return true;
    const DropDecision d = AskBeforeDropping(state_, windowTitle().toStdString(), *fileDialogs_, &recovery_->Files());
    ApplyFileOutcome(d.saved);
    return d.goOn;
}

void frmSystem::SessionEnds() {
    recovery_->SessionEnds(state_);
}

}  // namespace tundrix
