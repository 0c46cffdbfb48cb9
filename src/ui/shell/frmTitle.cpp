/*
 * Builds the title dialog and shows it in one of two ways. The constructor lays out a fixed 360 by
 * 160 box with the program icon, product name, version, build and licence labels, and a hidden OK
 * button. It also sets up the single-shot Timer2, which accepts the dialog when it fires.
 * ShowAtStartup runs the dialog modally until that timer fires. ShowAsVersionBox stops the timer
 * and shows OK, so only that button closes it.
 */
#include "ui/shell/frmTitle.h"

#include <QFont>

#include "ui/common/platform.h"
#include "base/version.h"
#include "ui/map/icons.h"

namespace tundrix {

// CustomizeWindowHint drops Qt's default decorations and WindowTitleHint puts back only the title
// bar, so the frame gets no close button.
frmTitle::frmTitle(Platform& platform, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), platform_(platform) {
    setObjectName(QStringLiteral("frmTitle"));
    setWindowTitle(QStringLiteral("Tundrix"));
    setFixedSize(360, 160);

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(DrawIcon(Icon::Program, 64));
    imgIcon->setGeometry(24, 28, 64, 64);

    lblProductName = new QLabel(QStringLiteral("Tundrascope"), this);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    // Each font is asked for by family name; if that family is missing, Qt falls back to another
    // font.
    QFont big(QStringLiteral("ＭＳ Ｐゴシック"));
    big.setPointSize(22);
    big.setBold(true);
    lblProductName->setFont(big);
    lblProductName->setGeometry(108, 28, 240, 44);

    lblVersion = new QLabel(QStringLiteral("ver 1.1"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont small(QStringLiteral("ＭＳ Ｐゴシック"));
    small.setPointSize(11);
    lblVersion->setFont(small);
    lblVersion->setGeometry(110, 76, 200, 22);

    lblBuildVersion = new QLabel(QString::fromUtf8(kProgramVersion), this);
    lblBuildVersion->setObjectName(QStringLiteral("lblBuildVersion"));
    QFont smaller(QStringLiteral("ＭＳ Ｐゴシック"));
    smaller.setPointSize(9);
    lblBuildVersion->setFont(smaller);
    lblBuildVersion->setGeometry(110, 98, 140, 18);

    lblLicence = new QLabel(QString::fromUtf8(kProgramLicence), this);
    lblLicence->setObjectName(QStringLiteral("lblLicence"));
    lblLicence->setFont(smaller);
    lblLicence->setGeometry(110, 118, 150, 18);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(264, 118, 80, 28);
    // OK stays hidden in the start-up title; only ShowAsVersionBox shows it, and hides it again
    // afterwards.
    cmdOK->hide();
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // The accessible name carries the text a screen reader speaks; the description carries the
    // design name, matching the object name.
    const auto speak = [](QWidget* w, const QString& spoken, const char* design) {
        w->setAccessibleName(spoken);
        w->setAccessibleDescription(QString::fromUtf8(design));
    };
    speak(imgIcon, QStringLiteral("Tundrix のアイコン"), "imgIcon");
    speak(lblProductName, lblProductName->text(), "lblProductName");
    speak(lblVersion, lblVersion->text(), "lblVersion");
    speak(lblBuildVersion, QStringLiteral("ビルド %1").arg(lblBuildVersion->text()), "lblBuildVersion");
    speak(lblLicence, QStringLiteral("ライセンス %1").arg(lblLicence->text()), "lblLicence");
    speak(cmdOK, cmdOK->text(), "cmdOK");

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setSingleShot(true);
    // This 3000 ms interval only holds until ShowAtStartup replaces it with the platform's title
    // delay.
    Timer2->setInterval(3000);
    // Timer2 accepts the dialog rather than rejecting it, because reject is overridden to do
    // nothing.
    connect(Timer2, &QTimer::timeout, this, &QDialog::accept);
}

void frmTitle::PlaceOnScreen() { move(CentredUpperThird(platform_.ScreenSize(), frameGeometry().size())); }

void frmTitle::ShowAtStartup() {
    cmdOK->hide();
    PlaceOnScreen();
    Timer2->setInterval(platform_.TitleDelayMs());
    Timer2->start();
    platform_.RunModal(*this);
    // Stopping the timer after the modal run leaves no pending timeout that could accept the
    // dialog later.
    Timer2->stop();
}

void frmTitle::ShowAsVersionBox() {
    // The timer is stopped first so a pending start-up timeout cannot close the version box on its
    // own.
    Timer2->stop();
    cmdOK->show();
    PlaceOnScreen();
    platform_.RunModal(*this);
    cmdOK->hide();
}

}  // namespace tundrix
