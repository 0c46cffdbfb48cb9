// The ｴｸｽﾎﾟｰﾄ and ｲﾝﾎﾟｰﾄ dialogs: what 出力 writes reads back through
// 取り込む as one undo step; the work runs aside and the dialog says what
// happened.

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/undo.h"
#include "ui/exchange/frmExchange.h"
#include "support/qt_test_app.h"

namespace tundrix {
namespace {

using testing::ScriptedPlatform;
using testing::TempDir;

// Builds a position from degrees: GeoToMesh gives the mesh code and offsets, and MeshToGeo turns
// those back into longitude and latitude. The stored angles therefore match the mesh fields
// exactly, not the raw input. The point must fall inside a mesh, because the GeoToMesh result is
// dereferenced.
MapPosition At(double lon, double lat) {
    const auto m = GeoToMesh(GeoPointOf({lon, lat}));
    MapPosition p;
    p.meshCode = m->code;
    p.normX = m->x;
    p.normY = m->y;
    const GeoPoint g = MeshToGeo(m->code, m->x, m->y);
    p.longitude = g.longitude;
    p.latitude = g.latitude;
    return p;
}

TEST(ExchangeDialogs, ExportThenImportGivesTheDataBackAsOneUndoStep) {
    testing::EnsureQtApp();
    TempDir dir;
    ScriptedPlatform platform;
    AppState source;
    InitialiseAppState(source, dir.Path());
    SurveyPoint p;
    p.position = At(141.35, 43.07);
    p.description = "沢の合流点";
    p.items[0] = "8.5";
    source.survey.points.Assign({p});
    SurveyText t;
    t.position = At(141.36, 43.08);
    t.text = "観測所";
    source.survey.texts.Assign({t});

    frmExport out(source, platform);
    // The dialog widgets are reached through their accessible texts, so these two values are
    // pinned.
    EXPECT_EQ(out.cboFormat->accessibleDescription(), QStringLiteral("cboFormat"));
    EXPECT_EQ(out.cmdExport->accessibleName(), QStringLiteral("出力"));
    out.cboFormat->setCurrentIndex(out.cboFormat->findText(QStringLiteral("GeoPackage (*.gpkg)")));
    // With GeoPackage chosen, the password field is disabled while the zone choice stays enabled.
    EXPECT_FALSE(out.txtPassword->isEnabled());
    EXPECT_TRUE(out.cboZone->isEnabled());
    // No file: said, nothing done.
    out.StartExport();
    // With no file name, StartExport only beeps and starts no work, so nothing has to be waited
    // for.
    EXPECT_EQ(platform.beeps, 1);
    const QString file = QString::fromStdString((dir / "survey.gpkg").string());
    out.txtFile->setText(file);
    out.StartExport();
    // Export runs in the background; QTRY keeps processing events until Busy clears, for up to ten
    // seconds, before the status label is read.
    QTRY_VERIFY_WITH_TIMEOUT(!out.Busy(), 10000);
    EXPECT_TRUE(out.lblStatus->text().contains(QStringLiteral("出力しました"))) << out.lblStatus->text().toStdString();

    AppState target;
    InitialiseAppState(target, dir.Path());
    frmImport in(platform);
    // The apply hook is where the dialog hands its parsed records to the application, so the undo
    // step lands in target.
    in.apply = [&](const std::vector<ImportedRecord>& records, bool take) { return ImportRecords(target, records, take); };
    in.txtFile->setText(file);
    in.StartImport();
    QTRY_VERIFY_WITH_TIMEOUT(!in.Busy(), 10000);
    EXPECT_TRUE(in.lblStatus->text().contains(QStringLiteral("ﾎﾟｲﾝﾄ 1 件"))) << in.lblStatus->text().toStdString();
    EXPECT_EQ(target.survey.points.Raw(), source.survey.points.Raw());
    EXPECT_EQ(target.survey.texts.Raw(), source.survey.texts.Raw());
    EXPECT_EQ(UndoMenuText(target), std::string("元に戻す: ") + kImportStepName);

    // A file that is not one: a message names it, the data stays.
    const int messages = platform.messages.size();
    // A missing file must add exactly one message naming it, which is why the count is taken
    // beforehand.
    in.txtFile->setText(QString::fromStdString((dir / "missing.kml").string()));
    in.StartImport();
    QTRY_VERIFY_WITH_TIMEOUT(!in.Busy(), 10000);
    ASSERT_EQ(platform.messages.size(), messages + 1);
    EXPECT_TRUE(platform.messages.back().contains(QStringLiteral("missing.kml")));
    // After the failed import, the point from the first import is still the only one.
    EXPECT_EQ(target.survey.pointCount(), 1);
}

TEST(ExchangeDialogs, APasswordIsQuotedIntoTheConnectionAndNeverShown) {
    // Worked example: in "a b'c\", the quote becomes \' and the backslash becomes \\. The whole
    // password is single-quoted and appended after a space. An empty password leaves the
    // connection unchanged.
    EXPECT_EQ(ConnectionWithPassword("PG:dbname=team", "a b'c\\"), "PG:dbname=team password='a b\\'c\\\\'");
    EXPECT_EQ(ConnectionWithPassword("PG:dbname=team", ""), "PG:dbname=team");
    testing::EnsureQtApp();
    ScriptedPlatform platform;
    frmImport in(platform);
    EXPECT_EQ(in.txtPassword->echoMode(), QLineEdit::Password);
}

}  // namespace
}  // namespace tundrix
