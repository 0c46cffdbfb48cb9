/*
 * Builds the export and import dialogs on one pattern. A dialog reads its widgets into options and
 * checks the target. It then hands the slow call (ExportSurveys or ReadExchangeFile) to RunAside,
 * which runs it on a thread of its own and brings the result back to the dialog's thread. SetBusy
 * greys the inputs meanwhile, and busy_ turns away a second start. Export works from a copy of the
 * data; import hands the records it read to the apply callback.
 */
#include "ui/exchange/frmExchange.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

#include "ui/common/platform.h"

namespace tundrix {

namespace {

// Sets the object name, the name a screen reader speaks, and a description equal to the object
// name. It returns the widget so that creating and naming fit in one expression.
template <typename W>
W* Named(W* w, const char* name, const QString& spoken) {
    w->setObjectName(QString::fromUtf8(name));
    w->setAccessibleName(spoken);
    w->setAccessibleDescription(QString::fromUtf8(name));
    return w;
}

// One export format: the combo box text and a file pattern whose text after the asterisk is the
// extension. The pattern is empty for the database, which has no file.
struct FormatEntry {
    ExchangeFormat format;
    const char* label;
    const char* pattern;
};

// The combo box lists these in this order, with each format stored as item data; every lookup by
// format walks this table.
const FormatEntry kExportFormats[] = {
    {ExchangeFormat::GeoJson, "GeoJSON (*.geojson)", "*.geojson"},
    {ExchangeFormat::Kml, "KML (*.kml)", "*.kml"},
    {ExchangeFormat::Kmz, "KMZ (*.kmz)", "*.kmz"},
    {ExchangeFormat::Gpx, "GPX (*.gpx)", "*.gpx"},
    {ExchangeFormat::Shp, "シェープファイル (*.shp)", "*.shp"},
    {ExchangeFormat::Gpkg, "GeoPackage (*.gpkg)", "*.gpkg"},
    {ExchangeFormat::Dxf, "DXF (*.dxf)", "*.dxf"},
    {ExchangeFormat::Xlsx, "Excel ブック (*.xlsx)", "*.xlsx"},
    {ExchangeFormat::Csv, "CSV (*.csv)", "*.csv"},
    {ExchangeFormat::Sima, "SIMA 座標 (*.sim)", "*.sim"},
    {ExchangeFormat::PostGis, "チームデータベース (PostGIS)", ""},
};

// Item 0 carries 0, meaning degrees (or none, for import). Items 1 onward carry the plane zone
// numbers from kFirstPlaneZone to kLastPlaneZone in order, so a zone's item index and its number
// differ by a fixed offset.
QComboBox* ZoneBox(QWidget* parent, bool degreesFirst) {
    auto* box = Named(new QComboBox(parent), "cboZone", QStringLiteral("座標"));
    if (degreesFirst) box->addItem(QStringLiteral("緯度経度 (JGD2011)"), 0);
    else box->addItem(QStringLiteral("緯度経度 / なし"), 0);
    for (int zone = kFirstPlaneZone; zone <= kLastPlaneZone; ++zone)
        box->addItem(QStringLiteral("平面直角座標 %1 系").arg(QString::fromStdString(PlaneZoneName(zone))), zone);
    return box;
}

// Runs `work` on a thread of its own and `done` on the dialog's thread after.
template <typename Result>
void RunAside(QObject* owner, std::function<Result()> work, std::function<void(const Result&)> done) {
    // The result lives in shared storage held by both the worker lambda and the finished handler,
    // so it outlives whichever of them runs last. The worker writes it before finished is emitted,
    // and the handler reads it only after that.
    auto result = std::make_shared<Result>();
    QThread* thread = QThread::create([result, work = std::move(work)] { *result = work(); });
    QPointer<QObject> guard(owner);
    // finished is emitted from the worker thread; giving owner as the context object queues the
    // handler to the owner's thread, where widgets may be touched.
    QObject::connect(thread, &QThread::finished, owner, [thread, result, done = std::move(done), guard] {
        thread->deleteLater();
        if (guard) done(*result);
    });
    thread->start();
}

}  // namespace

// A password is appended as a single-quoted value, with each quote and backslash escaped by a
// backslash, the quoting key=value connection strings accept. For example, password ab'c appends
// password='ab\'c'. An empty password leaves the string as it is.
std::string ConnectionWithPassword(const std::string& connection, const std::string& password) {
    if (password.empty()) return connection;
    std::string quoted = "'";
    for (char c : password) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return connection + " password=" + quoted + "'";
}

// ---- export -----------------------------------------------------------------

frmExport::frmExport(const AppState& state, Platform& platform, QWidget* parent)
    : QDialog(parent), state_(state), platform_(platform) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("エクスポート"));
    setAccessibleName(QStringLiteral("エクスポート"));
    setAccessibleDescription(QStringLiteral("frmExport"));

    cboFormat = Named(new QComboBox(this), "cboFormat", QStringLiteral("形式"));
    for (const auto& f : kExportFormats) cboFormat->addItem(QString::fromUtf8(f.label), static_cast<int>(f.format));
    txtFile = Named(new QLineEdit(this), "txtFile", QStringLiteral("出力先"));
    txtFile->setMinimumWidth(360);
    cmdBrowse = Named(new QPushButton(QStringLiteral("参照..."), this), "cmdBrowse", QStringLiteral("参照"));
    txtPassword = Named(new QLineEdit(this), "txtPassword", QStringLiteral("パスワード"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtSurvey = Named(new QLineEdit(this), "txtSurvey", QStringLiteral("調査名"));
    optAll = Named(new QRadioButton(QStringLiteral("すべて"), this), "optAll", QStringLiteral("すべて"));
    optView = Named(new QRadioButton(QStringLiteral("表示範囲内"), this), "optView", QStringLiteral("表示範囲内"));
    optAll->setChecked(true);
    cboZone = ZoneBox(this, true);
    chkCurves = Named(new QCheckBox(QStringLiteral("ラインを曲線で出力"), this), "chkCurves",
                      QStringLiteral("ラインを曲線で出力"));
    cboEncoding = Named(new QComboBox(this), "cboEncoding", QStringLiteral("文字コード"));
    cboEncoding->addItem(QStringLiteral("UTF-8 (BOM 付き)"));
    cboEncoding->addItem(QStringLiteral("Shift_JIS (CP932)"));
    lblStatus = Named(new QLabel(this), "lblStatus", QStringLiteral("状態"));
    lblStatus->setWordWrap(true);
    cmdExport = Named(new QPushButton(QStringLiteral("出力"), this), "cmdExport", QStringLiteral("出力"));
    cmdExport->setDefault(true);
    cmdCancel = Named(new QPushButton(QStringLiteral("閉じる"), this), "cmdCancel", QStringLiteral("閉じる"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(cmdBrowse);
    auto* range = new QHBoxLayout;
    range->addWidget(optAll);
    range->addWidget(optView);
    range->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("形式:"), cboFormat);
    form->addRow(QStringLiteral("出力先:"), fileRow);
    form->addRow(QStringLiteral("パスワード:"), txtPassword);
    form->addRow(QStringLiteral("調査名:"), txtSurvey);
    form->addRow(QStringLiteral("対象:"), range);
    form->addRow(QStringLiteral("座標:"), cboZone);
    form->addRow(QStringLiteral("文字コード:"), cboEncoding);
    form->addRow(QString(), chkCurves);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);

    connect(cboFormat, &QComboBox::currentIndexChanged, this, [this] { FormatChanged(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { StartExport(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormatChanged();
}

void frmExport::FormatChanged() {
    const auto format = static_cast<ExchangeFormat>(cboFormat->currentData().toInt());
    // The database target is a PG: connection string typed into txtFile, with the password and
    // survey name beside it; those two fields are off for file formats.
    const bool database = format == ExchangeFormat::PostGis;
    txtPassword->setEnabled(database);
    txtSurvey->setEnabled(database);
    cmdBrowse->setEnabled(!database);
    txtFile->setPlaceholderText(database ? QStringLiteral("PG:dbname=... host=... user=...") : QString());
    cboZone->setEnabled(FormatTakesZone(format));
    // A format without zones is held at item 0, so a stale zone never shows for it. SIMA is the
    // opposite: it is never left on item 0 and is moved to item 2.
    if (!FormatTakesZone(format)) cboZone->setCurrentIndex(0);
    if (format == ExchangeFormat::Sima && cboZone->currentIndex() == 0) cboZone->setCurrentIndex(2);
    cboEncoding->setEnabled(format == ExchangeFormat::Csv);
    chkCurves->setEnabled(format != ExchangeFormat::Csv && format != ExchangeFormat::Sima);
    // A file name typed for another format takes this format's extension.
    QString file = txtFile->text();
    // The name is left alone for the database, for an empty field, and for a connection string
    // typed while a file format is chosen.
    if (!database && !file.isEmpty() && !file.startsWith(QStringLiteral("PG:"))) {
        for (const auto& f : kExportFormats) {
            if (f.format != format) continue;
            // The text after the asterisk: "*.kml" gives ".kml".
            const QString ext = QString::fromUtf8(f.pattern).mid(1);
            const int dot = file.lastIndexOf(QLatin1Char('.'));
            if (dot > file.lastIndexOf(QLatin1Char('/'))) file = file.left(dot);
            txtFile->setText(file + ext);
        }
    }
}

// The save dialog offers only the current format's filter. A chosen name then passes through
// FormatChanged, which replaces whatever extension it has with the format's own.
void frmExport::Browse() {
    const auto format = static_cast<ExchangeFormat>(cboFormat->currentData().toInt());
    for (const auto& f : kExportFormats) {
        if (f.format != format) continue;
        const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("エクスポート先"), txtFile->text(),
                                                            QString::fromUtf8(f.label));
        if (chosen.isEmpty()) return;
        txtFile->setText(chosen);
        FormatChanged();
    }
}

// Every input but cmdCancel is disabled while work runs, so the dialog can still be closed.
void frmExport::SetBusy(bool busy) {
    busy_ = busy;
    for (QWidget* w : std::initializer_list<QWidget*>{cboFormat, txtFile, cmdBrowse, txtPassword, txtSurvey, optAll,
                                                     optView, cboZone, chkCurves, cboEncoding, cmdExport})
        w->setEnabled(!busy);
    // The loop enabled everything; FormatChanged disables again the fields the chosen format does
    // not use.
    if (!busy) FormatChanged();
    platform_.SetBusy(busy);
}

void frmExport::StartExport() {
    if (busy_) return;
    const auto format = static_cast<ExchangeFormat>(cboFormat->currentData().toInt());
    const std::string target = txtFile->text().trimmed().toStdString();
    if (target.empty()) {
        lblStatus->setText(QStringLiteral("出力先を指定してください。"));
        platform_.Beep();
        return;
    }
    const bool database = format == ExchangeFormat::PostGis;
    if (database && target.rfind("PG:", 0) != 0) {
        lblStatus->setText(QStringLiteral("チームデータベースは PG: で始まる接続文字列で指定してください。"));
        platform_.Beep();
        return;
    }
    ExportOptions options;
    options.format = format;
    // A disabled zone box means 0 whatever item it shows; likewise, curves count only when their
    // box is enabled.
    options.zone = cboZone->isEnabled() ? cboZone->currentData().toInt() : 0;
    options.curves = chkCurves->isEnabled() && chkCurves->isChecked();
    options.encoding = cboEncoding->currentIndex() == 1 ? TextEncoding::Cp932 : TextEncoding::Utf8Bom;
    options.survey = txtSurvey->text().trimmed().toStdString();
    // The password is added only for the database; a file target goes as typed, trimmed.
    const std::string out = database ? ConnectionWithPassword(target, txtPassword->text().toStdString()) : target;
    // The data is copied now: the work aside reads its own copy.
    auto data = std::make_shared<SurveyData>(DataToExport(state_, optView->isChecked()));
    // The project's file name, or 新規データ for an unsaved project, labels the data in the export. It
    // is also the database survey name when none was typed.
    const std::string name =
        state_.projectPath.empty() ? std::string("新規データ") : std::filesystem::path(state_.projectPath).filename().string();
    if (database && options.survey.empty()) options.survey = name;
    SetBusy(true);
    lblStatus->setText(QStringLiteral("出力しています..."));
    // The worker captures only values and the shared copy, never this; the second lambda runs on
    // the dialog's thread once the export ends.
    RunAside<ExchangeResult>(
        this, [data, name, out, options] { return ExportSurveys({{data.get(), name}}, out, options); },
        [this, target, database](const ExchangeResult& r) {
            // Re-enabled first, so the dialog is usable again on both the failure path and the
            // success path.
            SetBusy(false);
            const QString where = database ? QStringLiteral("チームデータベース") : QString::fromStdString(target);
            if (!r.Ok()) {
                lblStatus->setText(QStringLiteral("出力できませんでした: %1").arg(QString::fromStdString(r.Reason())));
                platform_.ShowMessage(QStringLiteral("エクスポート"),
                                      QStringLiteral("%1 に出力できませんでした。\n%2")
                                          .arg(where, QString::fromStdString(r.Reason())),
                                      this);
                return;
            }
            QString text = QStringLiteral("%1 に出力しました。").arg(where);
            for (const auto& n : r.notes) text += QStringLiteral("\n") + QString::fromStdString(n);
            lblStatus->setText(text);
        });
}

// ---- import -----------------------------------------------------------------

frmImport::frmImport(Platform& platform, QWidget* parent) : QDialog(parent), platform_(platform) {
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("インポート"));
    setAccessibleName(QStringLiteral("インポート"));
    setAccessibleDescription(QStringLiteral("frmImport"));

    txtFile = Named(new QLineEdit(this), "txtFile", QStringLiteral("取り込むファイル"));
    txtFile->setMinimumWidth(360);
    txtFile->setPlaceholderText(QStringLiteral("ファイル、または PG:dbname=... (チームデータベース)"));
    cmdBrowse = Named(new QPushButton(QStringLiteral("参照..."), this), "cmdBrowse", QStringLiteral("参照"));
    txtPassword = Named(new QLineEdit(this), "txtPassword", QStringLiteral("パスワード"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtSurvey = Named(new QLineEdit(this), "txtSurvey", QStringLiteral("調査名"));
    // Item 0 is labelled for degrees or none here; its data is still 0, as in the export dialog.
    cboZone = ZoneBox(this, false);
    txtColumns = Named(new QLineEdit(this), "txtColumns", QStringLiteral("CSV の座標の列"));
    txtColumns->setPlaceholderText(QStringLiteral("例: 経度,緯度,名称 (空欄なら見出しから)"));
    chkTakeWhatFits = Named(new QCheckBox(QStringLiteral("入るものだけ取り込む"), this), "chkTakeWhatFits",
                            QStringLiteral("入るものだけ取り込む"));
    lblStatus = Named(new QLabel(this), "lblStatus", QStringLiteral("状態"));
    lblStatus->setWordWrap(true);
    cmdImport = Named(new QPushButton(QStringLiteral("取り込む"), this), "cmdImport", QStringLiteral("取り込む"));
    cmdImport->setDefault(true);
    cmdCancel = Named(new QPushButton(QStringLiteral("閉じる"), this), "cmdCancel", QStringLiteral("閉じる"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFile, 1);
    fileRow->addWidget(cmdBrowse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ファイル:"), fileRow);
    form->addRow(QStringLiteral("パスワード:"), txtPassword);
    form->addRow(QStringLiteral("調査名:"), txtSurvey);
    form->addRow(QStringLiteral("平面直角座標:"), cboZone);
    form->addRow(QStringLiteral("CSV の列:"), txtColumns);
    form->addRow(QString(), chkTakeWhatFits);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { StartImport(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A PG: connection string has no browse path and is typed into txtFile by hand.
void frmImport::Browse() {
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("インポートするファイル"), txtFile->text(),
        QStringLiteral("取り込めるファイル (*.gpx *.kml *.kmz *.geojson *.json *.gpkg *.shp *.csv *.sim *.sima);;"
                       "すべてのファイル (*)"));
    if (!chosen.isEmpty()) txtFile->setText(chosen);
}

void frmImport::SetBusy(bool busy) {
    busy_ = busy;
    for (QWidget* w : std::initializer_list<QWidget*>{txtFile, cmdBrowse, txtPassword, txtSurvey, cboZone, txtColumns,
                                                     chkTakeWhatFits, cmdImport})
        w->setEnabled(!busy);
    platform_.SetBusy(busy);
}

void frmImport::StartImport() {
    if (busy_) return;
    const std::string path = txtFile->text().trimmed().toStdString();
    if (path.empty()) {
        lblStatus->setText(QStringLiteral("取り込むファイルを指定してください。"));
        platform_.Beep();
        return;
    }
    // Unlike export, where the chosen format decides, the database is recognised by the PG: prefix
    // of the typed text.
    const bool database = path.rfind("PG:", 0) == 0;
    ImportOptions options;
    options.zone = cboZone->currentData().toInt();
    options.columns = txtColumns->text().trimmed().toStdString();
    options.survey = txtSurvey->text().trimmed().toStdString();
    // Reading from the database needs a survey name; reading a file does not.
    if (database && options.survey.empty()) {
        lblStatus->setText(QStringLiteral("チームデータベースから取り込む調査名を指定してください。"));
        platform_.Beep();
        return;
    }
    const std::string source = database ? ConnectionWithPassword(path, txtPassword->text().toStdString()) : path;
    // Read before the work starts, so the handler uses the choice made when the import began.
    const bool takeWhatFits = chkTakeWhatFits->isChecked();
    SetBusy(true);
    lblStatus->setText(QStringLiteral("読み込んでいます..."));
    RunAside<ReadRecords>(
        this, [source, options] { return ReadExchangeFile(source, options); },
        [this, takeWhatFits, database, path](const ReadRecords& r) {
            SetBusy(false);
            const QString where = database ? QStringLiteral("チームデータベース") : QString::fromStdString(path);
            if (!r.result.Ok()) {
                lblStatus->setText(QStringLiteral("読み込めませんでした。"));
                platform_.ShowMessage(QStringLiteral("インポート"),
                                      QStringLiteral("%1 を読み込めませんでした。\n%2")
                                          .arg(where, QString::fromStdString(r.result.Reason())),
                                      this);
                return;
            }
            // Without an apply callback, the records read are dropped and nothing more happens.
            if (!apply) return;
            // apply receives the records and the take-what-fits choice, and reports a message and
            // the outcome of fitting them in.
            const ImportOutcome done = apply(r.records, takeWhatFits);
            QString text = QString::fromStdString(done.message);
            // The reader's notes come first, then those from fitting the records in.
            std::vector<std::string> notes = r.result.notes;
            notes.insert(notes.end(), done.fit.notes.begin(), done.fit.notes.end());
            // At most eight notes are listed: with 11 notes, eight lines follow the message and
            // then (ほか 3 件).
            for (std::size_t i = 0; i < notes.size() && i < 8; ++i) text += QStringLiteral("\n") + QString::fromStdString(notes[i]);
            if (notes.size() > 8) text += QStringLiteral("\n(ほか %1 件)").arg(notes.size() - 8);
            lblStatus->setText(text);
            // A failed fit is also shown in a message box, with the message alone.
            if (!done.fit.Ok()) platform_.ShowMessage(QStringLiteral("インポート"), QString::fromStdString(done.message), this);
        });
}

}  // namespace tundrix
