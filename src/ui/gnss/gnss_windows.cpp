/*
 * Shows the GNSS receiver in the windows. GnssOverlay is a see-through child of the map picture:
 * it reads the shared AppState and GnssSession to paint the track, the accuracy circle and the
 * position dot, and repaints only where it is told to. The two dialogs are thin forms: the placing
 * window shows progress, and the settings window validates its input through CheckGnssSettings.
 * GnssWindows owns the session and the gpsd client. It wires the menu actions to the
 * application-layer functions, and feeds every resulting GnssOutcome through Apply, which updates
 * the main window, the status line, the overlay, the placing window and the menu checks. Client
 * updates are posted to this object's thread before anything reads or changes the session.
 */
#include "ui/gnss/gnss_windows.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/common/platform.h"
#include "ui/shell/frmSystem.h"
#include "ui/shell/program_settings.h"
#include "ui/entry/frmCmd.h"
#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

// One colour for the track, the accuracy circle and the dot.
const QColor kMarkerColor(0, 90, 255);

// The design name goes both to the object name and to the accessible description; the spoken name
// becomes the accessible name.
void Name(QWidget* w, const char* spoken, const char* design) {
    w->setObjectName(QString::fromUtf8(design));
    w->setAccessibleName(QString::fromUtf8(spoken));
    w->setAccessibleDescription(QString::fromUtf8(design));
}

}  // namespace

// ------------------------------------------------------------ the marker

GnssOverlay::GnssOverlay(PicBack* picture, const AppState& state, const GnssSession& gnss)
    : QWidget(picture), picture_(picture), state_(state), gnss_(gnss) {
    setObjectName(QStringLiteral("gnssOverlay"));
    // Clicks pass through to the picture underneath. With no background drawn, the terrain stays
    // visible outside what paintEvent draws.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(picture->rect());
    // The filter keeps the overlay the same size as the picture when the picture is resized.
    picture->installEventFilter(this);
    show();
}

bool GnssOverlay::eventFilter(QObject* watched, QEvent* e) {
    if (watched == picture_ && e->type() == QEvent::Resize) setGeometry(picture_->rect());
    // Returning false lets the picture handle the resize itself as well.
    return false;
}

QRect GnssOverlay::MarkerRect() const {
    // With no mark the rectangle is empty, so Moved repaints only the old area.
    const auto mark = GnssMarkOnSurface(state_, gnss_);
    if (!mark) return {};
    const PainterSurface& s = picture_->Surface();
    const QPointF c = s.ScaleToPixel(mark->centre.x, mark->centre.y);
    // The radii in pixels are the offset of the edge point from the centre in each axis; they can
    // be negative where an axis is flipped, hence std::abs.
    const QPointF r = s.ScaleToPixel(mark->centre.x + mark->radiusX, mark->centre.y + mark->radiusY) - c;
    // Each radius is clamped to 8..1e5 pixels. The lower bound covers the 5-pixel dot and its
    // ring; the upper bound keeps the integer rectangle in range. Example: a 2 px radius becomes
    // 8, giving a 22×22 rectangle (2·8+6) with the 3 px margin.
    const double rx = std::min(std::max(std::abs(r.x()), 8.0), 1e5), ry = std::min(std::max(std::abs(r.y()), 8.0), 1e5);
    return QRectF(c.x() - rx - 3, c.y() - ry - 3, 2 * rx + 6, 2 * ry + 6).toAlignedRect();
}

void GnssOverlay::Moved(bool all) {
    // The track can run anywhere, so the whole widget is repainted. painted_ is still refreshed,
    // so that the next partial repaint also clears this marker.
    if (all) {
        update();
        painted_ = MarkerRect();
        return;
    }
    const QRect now = MarkerRect();
    // Old and new areas together: without the old one, the previous marker would stay on screen.
    update(painted_.united(now).intersected(rect()));
    painted_ = now;
}

void GnssOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const PainterSurface& s = picture_->Surface();
    // The track under way, dashed, from its start to the position.
    if (gnss_.track && !gnss_.track->Current().empty()) {
        // Without a geographic frame for the view, the track is skipped but the marker is still
        // drawn.
        if (const auto frame = GeoSurfaceFrameOf(state_.view, state_.canvas)) {
            QPainterPath path;
            bool first = true;
            for (const GeoPoint& g : gnss_.track->Current()) {
                const SurfacePoint sp = GeoToSurface(*frame, g);
                const QPointF at = s.ScaleToPixel(sp.x, sp.y);
                if (first) path.moveTo(at);
                else path.lineTo(at);
                first = false;
            }
            p.setPen(QPen(kMarkerColor, 2, Qt::DashLine));
            p.drawPath(path);
        }
    }
    // No mark means no circle and no dot; the track above may still have been drawn.
    const auto mark = GnssMarkOnSurface(state_, gnss_);
    if (!mark) return;
    const QPointF c = s.ScaleToPixel(mark->centre.x, mark->centre.y);
    const QPointF r = s.ScaleToPixel(mark->centre.x + mark->radiusX, mark->centre.y + mark->radiusY) - c;
    // The accuracy circle, true to the ground (an ellipse where the picture's
    // two scales differ), see-through so that the terrain shows under it.
    if (std::abs(r.x()) >= 1 && std::abs(r.x()) < 1e5 && std::abs(r.y()) < 1e5) {
        QColor fill = kMarkerColor;
        // Alpha 40 out of 255 keeps the fill faint.
        fill.setAlpha(40);
        p.setPen(QPen(kMarkerColor, 1));
        p.setBrush(fill);
        p.drawEllipse(c, std::abs(r.x()), std::abs(r.y()));
    }
    // The position: a dot with a white ring, seen on black lines and white ground.
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(kMarkerColor);
    p.drawEllipse(c, 5, 5);
}

// ------------------------------------------------------------ the windows

frmGnssPlace::frmGnssPlace(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("現在地で設置"));
    Name(this, "現在地で設置", "frmGnssPlace");
    auto* box = new QVBoxLayout(this);
    auto* what = new QLabel(QStringLiteral("受信機の位置を平均しています…"), this);
    Name(what, "受信機の位置を平均しています", "lblGnssPlace");
    box->addWidget(what);
    lblProgress = new QLabel(this);
    Name(lblProgress, "平均の進み具合", "lblProgress");
    box->addWidget(lblProgress);
    cmdCancel = new QPushButton(QStringLiteral("中止"), this);
    Name(cmdCancel, "中止", "cmdCancel");
    box->addWidget(cmdCancel, 0, Qt::AlignRight);
}

frmGnssSettings::frmGnssSettings(const GnssSettings& now, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("GNSS設定"));
    Name(this, "GNSS設定", "frmGnssSettings");
    auto* grid = new QGridLayout(this);
    // box is passed by reference, so the call sets the member pointer. The label's buddy sends its
    // mnemonic focus to the box.
    auto row = [this, grid](int at, const char* caption, const char* labelDesign, QLineEdit*& box,
                            const char* design, const QString& text) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        Name(label, caption, labelDesign);
        box = new QLineEdit(text, this);
        Name(box, caption, design);
        label->setBuddy(box);
        grid->addWidget(label, at, 0);
        grid->addWidget(box, at, 1);
    };
    row(0, "サーバー (ホスト:ポート)", "lblServer", txtServer, "txtServer", QString::fromStdString(GnssServerText(now.server)));
    row(1, "平均する回数", "lblFixes", txtFixes, "txtFixes", QString::number(now.fixes));
    row(2, "誤差の上限 (m)", "lblMaxError", txtMaxError, "txtMaxError", QString::number(now.maxError));
    row(3, "軌跡の間隔 (m)", "lblTrackStep", txtTrackStep, "txtTrackStep", QString::number(now.trackStep));
    chkKeepInView = new QCheckBox(QStringLiteral("現在地を表示し続ける"), this);
    Name(chkKeepInView, "現在地を表示し続ける", "chkKeepInView");
    chkKeepInView->setChecked(now.keepInView);
    grid->addWidget(chkKeepInView, 4, 0, 1, 2);
    lblNotice = new QLabel(this);
    Name(lblNotice, "入力の誤り", "lblNotice");
    lblNotice->setStyleSheet(QStringLiteral("color: #c00000"));
    lblNotice->setWordWrap(true);
    grid->addWidget(lblNotice, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    Name(cmdOK, "OK", "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    Name(cmdCancel, "キャンセル", "cmdCancel");
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 6, 0, 1, 2);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // CheckGnssSettings reads the four texts; only the server is trimmed here. On refusal the
    // reason is shown and the dialog stays open, so chosen is set only on an accepted check.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        const auto c = CheckGnssSettings(txtServer->text().trimmed().toStdString(), txtFixes->text().toStdString(),
                                         txtMaxError->text().toStdString(), txtTrackStep->text().toStdString(),
                                         chkKeepInView->isChecked());
        if (!c.settings) {
            lblNotice->setText(QString::fromStdString(c.refusal));
            return;
        }
        chosen = c.settings;
        accept();
    });
}

// ------------------------------------------------------------ the link

GnssWindows::GnssWindows(AppState& state, Platform& platform, frmSystem& main)
    : QObject(&main), state_(state), platform_(platform), main_(main) {
    // The settings are read once, at construction; every change below writes them back through
    // ProgramSettings.
    gnss_.settings = ProgramSettings().Gnss();
}

GnssWindows::~GnssWindows() {
    if (client_) client_->Stop();  // no update reaches this object any more
}

void GnssWindows::AddMenuItems(QMenu* menu) {
    // The actions are created and owned by the menu; this object keeps only pointers to them.
    auto item = [menu](const char* name, const char* text, bool checkable) {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromUtf8(name));
        a->setCheckable(checkable);
        return a;
    };
    menu->addSeparator();
    mnuGnssConnect = item("mnuGnssConnect", "GNSS接続(&G)", true);
    mnuGnssSettings = item("mnuGnssSettings", "GNSS設定(&S)...", false);
    mnuGnssCentre = item("mnuGnssCentre", "現在地へ(&C)", false);
    mnuGnssKeepInView = item("mnuGnssKeepInView", "現在地を表示し続ける(&K)", true);
    mnuGnssPlace = item("mnuGnssPlace", "現在地で設置(&P)", false);
    mnuGnssTrack = item("mnuGnssTrack", "軌跡記録(&T)", true);
    // The keep-in-view check starts from the stored setting; toggling it saves at once.
    mnuGnssKeepInView->setChecked(gnss_.settings.keepInView);
    connect(mnuGnssConnect, &QAction::triggered, this, [this](bool on) { SetConnected(on); });
    connect(mnuGnssSettings, &QAction::triggered, this, [this] { OpenSettings(); });
    connect(mnuGnssCentre, &QAction::triggered, this, [this] { Apply(CentreOnGnssPosition(state_, gnss_)); });
    connect(mnuGnssKeepInView, &QAction::triggered, this, [this](bool on) {
        gnss_.settings.keepInView = on;
        ProgramSettings().SetGnss(gnss_.settings);
    });
    connect(mnuGnssPlace, &QAction::triggered, this, [this] { StartPlacing(); });
    connect(mnuGnssTrack, &QAction::triggered, this, [this](bool on) { SetTrack(on); });
    // The items that need a connection, greyed without one.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        mnuGnssConnect->setChecked(gnss_.connected);
        mnuGnssCentre->setEnabled(gnss_.position.has_value());
        mnuGnssPlace->setEnabled(gnss_.connected && state_.session.editMode == EditMode::Point && !gnss_.placing);
        mnuGnssTrack->setEnabled(gnss_.connected);
        mnuGnssTrack->setChecked(gnss_.track.has_value());
    });
}

void GnssWindows::StartClient() {
    // The callback copies each update into the queued lambda, so Arrived runs on this object's
    // thread with its own copy.
    client_ = std::make_unique<GpsdClient>(gnss_.settings.server, [this](const GnssUpdate& u) {
        // On the client's thread: handed on to this object's.
        QMetaObject::invokeMethod(this, [this, u] { Arrived(u); }, Qt::QueuedConnection);
    });
}

void GnssWindows::SetConnected(bool on) {
    // A repeat of the same state does nothing, so a second client is never started.
    if (on == gnss_.connected) return;
    // The old client is stopped and destroyed before the disconnect outcome is applied. On
    // connect, the outcome comes first, then the overlay and the client.
    if (!on && client_) {
        client_->Stop();
        client_.reset();
    }
    Apply(GnssConnect(state_, gnss_, on));
    if (on) {
        AttachOverlay();
        StartClient();
    }
    // Keeps the check right when the call comes from OpenSettings rather than from the action.
    if (mnuGnssConnect) mnuGnssConnect->setChecked(on);
}

void GnssWindows::OpenSettings() {
    frmGnssSettings dialog(gnss_.settings, &main_);
    if (platform_.RunModal(dialog) != QDialog::Accepted || !dialog.chosen) return;
    // The old server is compared before the settings are overwritten. Settings are assigned before
    // the reconnect because StartClient reads gnss_.settings.server.
    const bool newServer = !(dialog.chosen->server == gnss_.settings.server);
    gnss_.settings = *dialog.chosen;
    ProgramSettings().SetGnss(gnss_.settings);
    if (mnuGnssKeepInView) mnuGnssKeepInView->setChecked(gnss_.settings.keepInView);
    if (newServer && gnss_.connected) {
        SetConnected(false);
        SetConnected(true);
    }
}

void GnssWindows::StartPlacing() {
    const GnssOutcome r = StartGnssPlacing(state_, gnss_);
    Apply(r);
    // If the application layer did not start placing, Apply has already shown its outcome and no
    // window opens.
    if (!gnss_.placing) return;
    // The window is made once and reused. Both 中止 and closing it (reject) send CancelGnssPlacing;
    // Apply then hides it.
    if (!place_) {
        place_ = new frmGnssPlace(&main_);
        connect(place_->cmdCancel, &QPushButton::clicked, this, [this] { Apply(CancelGnssPlacing(gnss_)); });
        connect(place_, &QDialog::rejected, this, [this] { Apply(CancelGnssPlacing(gnss_)); });
    }
    place_->lblProgress->setText(QString::fromStdString(GnssPlacingText(gnss_)));
    // Under the data entry window's buttons, where the surveyor looks.
    if (main_.cmd) place_->move(main_.cmd->frameGeometry().topLeft() + QPoint(20, 60));
    place_->show();
    place_->raise();
}

void GnssWindows::SetTrack(bool on) {
    Apply(SetGnssTrack(state_, gnss_, on));
    if (mnuGnssTrack) mnuGnssTrack->setChecked(gnss_.track.has_value());
}

void GnssWindows::Arrived(const GnssUpdate& update) {
    std::array<std::string, kItemCount> items;
    // The current texts of the entry boxes go to the application layer; without the entry window
    // they stay empty.
    if (main_.cmd)
        for (std::size_t i = 0; i < items.size(); ++i) items[i] = main_.cmd->txtPData[i]->text().toStdString();
    Apply(GnssUpdateArrived(state_, gnss_, update, items));
}

void GnssWindows::Apply(const GnssOutcome& r) {
    // The main window takes the outcome first; the message comes last, so it appears after every
    // window is updated.
    main_.ApplyOutcome(r.outcome);
    if (r.statusChanged) ShowStatus();
    if (r.markerMoved || r.trackChanged || r.outcome.redraw) {
        // The overlay is attached lazily, because the map window may open after connecting.
        AttachOverlay();
        // A changed track or a full redraw repaints the whole overlay; otherwise only the marker
        // area.
        if (overlay_) overlay_->Moved(r.trackChanged || r.outcome.redraw);
    }
    if (r.placingChanged && place_) {
        if (gnss_.placing) {
            place_->lblProgress->setText(QString::fromStdString(GnssPlacingText(gnss_)));
        } else {
            // The window is hidden, not destroyed, so the next placing reuses it.
            place_->hide();
        }
    }
    if (r.trackChanged && mnuGnssTrack) mnuGnssTrack->setChecked(gnss_.track.has_value());
    if (!r.message.empty()) platform_.ShowMessage(QStringLiteral("GNSS"), QString::fromStdString(r.message), &main_);
}

void GnssWindows::ShowStatus() {
    if (!main_.cmd || !main_.cmd->lblGnss) return;
    // Disconnected gives an empty line; the accessible name then falls back to a fixed label.
    const QString text = gnss_.connected ? QStringLiteral("GNSS: ") + QString::fromStdString(GnssStatusText(gnss_.status))
                                         : QString();
    main_.cmd->lblGnss->setText(text);
    main_.cmd->lblGnss->setAccessibleName(text.isEmpty() ? QStringLiteral("GNSSの状態") : text);
}

void GnssWindows::AttachOverlay() {
    // Made only once. overlay_ becomes null if the picture deletes it, so a later call makes a new
    // one; without a map window nothing happens.
    if (overlay_ || !main_.map) return;
    overlay_ = new GnssOverlay(main_.map->picBack, state_, gnss_);
}

}  // namespace tundrix
