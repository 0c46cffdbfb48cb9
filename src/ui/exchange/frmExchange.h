#pragma once
// ﾌｧｲﾙ → ｴｸｽﾎﾟｰﾄ... and ｲﾝﾎﾟｰﾄ...: the format, the file (or the team
// database), the coordinates, and for export what goes out. The work runs
// on a thread of its own, so a slow disk or database never holds the
// windows up; the dialog waits, its controls off, and says the result.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/exchange_commands.h"

namespace tundrix {

class Platform;

// The connection string of the team database with the password typed in
// its own box (never shown) added, quoted as libpq wants.
std::string ConnectionWithPassword(const std::string& connection, const std::string& password);

class frmExport : public QDialog {
    Q_OBJECT
public:
    frmExport(const AppState& state, Platform& platform, QWidget* parent = nullptr);

    QComboBox* cboFormat = nullptr;
    QLineEdit* txtFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtSurvey = nullptr;
    QRadioButton* optAll = nullptr;
    QRadioButton* optView = nullptr;
    QComboBox* cboZone = nullptr;
    QCheckBox* chkCurves = nullptr;
    QComboBox* cboEncoding = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Starts the export (what 出力 does); the result comes in lblStatus and
    // a message once the work is done.
    void StartExport();
    bool Busy() const { return busy_; }
    // Not while the work runs.
    void reject() override {
        if (!busy_) QDialog::reject();
    }

private:
    void FormatChanged();
    void Browse();
    void SetBusy(bool busy);

    const AppState& state_;
    Platform& platform_;
    bool busy_ = false;
};

class frmImport : public QDialog {
    Q_OBJECT
public:
    frmImport(Platform& platform, QWidget* parent = nullptr);

    QLineEdit* txtFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtSurvey = nullptr;
    QComboBox* cboZone = nullptr;
    QLineEdit* txtColumns = nullptr;
    QCheckBox* chkTakeWhatFits = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Adds the records read to the data (the main window's command); the
    // dialog shows its message.
    std::function<ImportOutcome(const std::vector<ImportedRecord>&, bool takeWhatFits)> apply;

    void StartImport();
    bool Busy() const { return busy_; }
    void reject() override {
        if (!busy_) QDialog::reject();
    }

private:
    void Browse();
    void SetBusy(bool busy);

    Platform& platform_;
    bool busy_ = false;
};

}  // namespace tundrix
