/*
 * Builds the program's windows directly, without starting the program, and checks them against the
 * design's layout. The checks cover control rectangles given in twips and converted to pixels,
 * captions and texts, initial states, fonts, the menu tree with its shortcuts, and the tool bar's
 * picture buttons. The last test drives the picture buttons with the mouse to check when they sink
 * and when they emit released.
 */
#include <QFontInfo>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/shell/frmSystem.h"
#include "support/qt_test_app.h"
#include "ui/entry/frmCmd.h"
#include "ui/map/frmArrow.h"

namespace tundrix {
namespace {

using testing::ScriptedPlatform;

// Converts a design rectangle from twips to pixels at 15 twips per pixel, rounding down:
// Twips(120, 120, 1035, 435) gives QRect(8, 8, 69, 29).
QRect Twips(int left, int top, int width, int height) {
    return {left / 15, top / 15, width / 15, height / 15};
}

// Each test gets a fresh AppState and platform, and builds its windows on the stack, so they go at
// the end of the test.
class Windows : public ::testing::Test {
protected:
    void SetUp() override { testing::EnsureQtApp(); }
    AppState state;
    ScriptedPlatform platform;
};

TEST_F(Windows, DataEntryWindowControlsStandWhereTheLayoutPutsThem) {
    frmCmd w(state);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("範囲指定モード"));
    // The design's 310 x 350, two rows below it for the plane X/Y and one
    // for the GNSS receiver's state.
    EXPECT_EQ(w.size(), QSize(310, 410));
    struct Place {
        QWidget* control;
        QRect at;
        const char* text;  // nullptr: not a text control
    };
    // Some controls share a rectangle, such as cmdDataNew with cmdZoomUp and cmdDataDel with
    // cmdZoomDown, because only one set shows at a time. Indexed controls step by a fixed pitch:
    // picPoinColor[3] sits at 660 + 420 * 3 = 1920 twips, which is 128 pixels.
    const Place places[] = {
        {w.cmdDataNew, Twips(120, 120, 1035, 435), "データ追加"},
        {w.cmdDataDel, Twips(1260, 120, 1035, 435), "データ削除"},
        {w.cmdDataIns, Twips(2400, 120, 1035, 435), "データ挿入"},
        {w.cmdDataSet, Twips(3540, 120, 1035, 435), "入力決定"},
        {w.cmdZoomUp, Twips(120, 120, 1035, 435), "拡大"},
        {w.cmdZoomDown, Twips(1260, 120, 1035, 435), "縮小"},
        {w.cmdAllMap, Twips(2400, 120, 1035, 435), "全体表示"},
        {w.lblCursol1, Twips(60, 720, 375, 255), "指点"},
        {w.lblCurPrint, Twips(540, 660, 4035, 315), "北緯00°00′00.0″東経144°00′00.0″"},
        {w.lblPoint[0], Twips(60, 1080, 375, 255), "始点"},
        {w.lblPoint[8], Twips(4380, 1080, 195, 255), "秒"},
        {w.lblPoint[9], Twips(60, 1380, 375, 255), "終点"},
        {w.txtPoint[0], Twips(840, 1020, 315, 315), "00"},
        {w.txtPoint[3], Twips(2820, 1020, 435, 315), "144"},
        {w.txtPoint[11], Twips(3900, 1320, 495, 315), "00.0"},
        {w.lblPointColor, Twips(60, 1800, 555, 255), "配置色"},
        {w.picPoinColor[3], Twips(660 + 420 * 3, 1740, 315, 315), nullptr},
        {w.chkLabel[0], Twips(120, 2160, 195, 195), nullptr},
        {w.lblPoinName, Twips(420, 2160, 1335, 270), "説明"},
        {w.txtPointName, Twips(1740, 2160, 2835, 270), ""},
        {w.chkLabel[10], Twips(120, 2460 + 240 * 9, 195, 195), nullptr},
        {w.txtPLabel[9], Twips(420, 2460 + 240 * 9, 1335, 270), "項目10"},
        {w.txtPData[0], Twips(1740, 2460, 2835, 270), ""},
        {w.lblPage, Twips(420, 4920, 915, 255), "1/1"},
        {w.hsbPData, Twips(1440, 4920, 3135, 255), nullptr},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        EXPECT_EQ(p.control->geometry(), p.at);
        if (!p.text) continue;
        // The text is read from whichever of push button, label or line edit the control is; any
        // other type leaves it empty, and the comparison then fails.
        QString text;
        if (auto* b = qobject_cast<QPushButton*>(p.control)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(p.control)) text = l->text();
        if (auto* e = qobject_cast<QLineEdit*>(p.control)) text = e->text();
        EXPECT_EQ(text, QString::fromUtf8(p.text));
    }
    // Initial states.
    EXPECT_FALSE(w.cmdDataNew->isVisibleTo(&w));
    // The print button is hidden at start as well.
    EXPECT_FALSE(w.cmdDataPrint->isVisibleTo(&w));
    EXPECT_FALSE(w.cmdDataSet->isEnabled());
    EXPECT_TRUE(w.txtPointName->isReadOnly());
    EXPECT_TRUE(w.txtPData[4]->isReadOnly());
    EXPECT_TRUE(w.chkLabel[0]->isChecked());
    EXPECT_FALSE(w.chkLabel[1]->isChecked());
    EXPECT_FALSE(w.picPoinColor[7]->isVisibleTo(&w));
    // The scroll bar's range is 1 to 1, which is a single page.
    EXPECT_EQ(w.hsbPData->minimum(), 1);
    EXPECT_EQ(w.hsbPData->maximum(), 1);
    EXPECT_EQ(w.hsbPData->pageStep(), 10);
    // The maximum lengths follow the pattern 2, 2, 4, 3, 2, 4 and repeat for the second row, so
    // txtPoint[3] and txtPoint[9] take three characters, as "144" needs.
    const std::array<int, 6> lengths = {2, 2, 4, 3, 2, 4};
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(w.txtPoint[i]->maxLength(), lengths[i % 6]);
    // The windows' Japanese fonts, served by the IPA fonts.
    EXPECT_EQ(w.lblCurPrint->font().family(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_DOUBLE_EQ(w.lblCurPrint->font().pointSizeF(), 9.75);
    EXPECT_EQ(QFontInfo(w.lblCurPrint->font()).family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(QFontInfo(w.txtPoint[0]->font()).family(), QStringLiteral("IPAPGothic"));
}

TEST_F(Windows, DisplayRangeWindowPictures) {
    frmArrow w(state);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("表示範囲変更"));
    // The window is 114 x 110 pixels.
    EXPECT_EQ(w.size(), QSize(114, 110));
    EXPECT_EQ(w.ImgZoomup->geometry(), Twips(0, 60, 525, 525));
    EXPECT_EQ(w.Imgzoomdown->geometry(), Twips(1140, 60, 525, 525));
    EXPECT_EQ(w.ImgArw[0]->geometry(), Twips(600, 180, 480, 480));
    EXPECT_EQ(w.ImgArw[1]->geometry(), Twips(600, 1140, 480, 480));
    EXPECT_EQ(w.ImgArw[2]->geometry(), Twips(120, 660, 480, 480));
    EXPECT_EQ(w.ImgArw[3]->geometry(), Twips(1080, 660, 480, 480));
    // All four mode pictures share one rectangle in the middle of the arrows, and only the current
    // mode's picture shows.
    for (int m = 0; m < 4; ++m) EXPECT_EQ(w.ImgMode[static_cast<std::size_t>(m)]->geometry(), Twips(600, 660, 480, 480));
    w.ShowMode(EditMode::Point);
    // Point mode shows index 2 and hides the other three pictures.
    for (int m = 0; m < 4; ++m) EXPECT_EQ(w.ImgMode[static_cast<std::size_t>(m)]->isVisibleTo(&w), m == 2);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(Windows, MainWindowMenuTreeAndToolBar) {
    frmSystem w(state, platform);
    // This is the caption before any data exists.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("新規データ"));
    QStringList top;
    for (QAction* a : w.menuBar()->actions()) top << a->text();
    // The design's menus, with 編集 (undo and redo) after ﾌｧｲﾙ.
    EXPECT_EQ(top, (QStringList{"ﾌｧｲﾙ(&F)", "編集(&D)", "ﾓｰﾄﾞ(&M)", "表示(&V)", "機能(&E)", "ﾍﾙﾌﾟ(&H)"}));
    // Lists a menu's item texts, writing each separator as "-".
    auto texts = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    EXPECT_EQ(texts(w.mnuFile), (QStringList{"-", "新規作成(&N)", "地形ﾃﾞｰﾀ再選択(&R)", "-", "開く(&O)...",
                                            "復元データを開く(&U)...", "上書き保存(&S)", "名前を付けて保存(&A)...", "ｴｸｽﾎﾟｰﾄ(&E)...",
                                            "ｲﾝﾎﾟｰﾄ(&I)...", "-", "個別ﾌｧｲﾙの操作(&F)",
                                            "-", "印刷(&P)...", "-", "最近使ったファイル(&J)", "-", "終了(&X)"}));
    EXPECT_EQ(texts(w.mnuSingleFile),
              (QStringList{"ｴﾘｱﾌｧｲﾙを開く(&O)...", "ﾗｲﾝﾌｧｲﾙを開く(&P)...", "ﾎﾟｲﾝﾄﾌｧｲﾙを開く(&E)...",
                           "ﾃｷｽﾄﾌｧｲﾙを開く(&T)...", "-", "ｴﾘｱﾌｧｲﾙの保存(&S)...", "ﾗｲﾝﾌｧｲﾙの保存(&A)...",
                           "ﾎﾟｲﾝﾄﾌｧｲﾙの保存(&V)...", "ﾃｷｽﾄﾌｧｲﾙの保存(&X)..."}));
    EXPECT_EQ(texts(w.mnuEdit), (QStringList{"元に戻す", "やり直し"}));
    // Undo and redo are disabled while there is no history.
    EXPECT_FALSE(w.mnuUndo->isEnabled());
    EXPECT_FALSE(w.mnuRedo->isEnabled());
    EXPECT_EQ(texts(w.mnuMode), (QStringList{"&1 範囲選択", "&2 ﾗｲﾝ設置", "&3 ﾎﾟｲﾝﾄ設置", "&4 ﾃｷｽﾄ設置"}));
    EXPECT_EQ(texts(w.mnuView),
              (QStringList{"最新の情報に更新(&R)", "-", "ｳｨﾝﾄﾞｳ表示(&V)", "ﾏｯﾌﾟｳｨﾝﾄﾞｳのｻｲｽﾞ変更(&S)",
                           // The grid coordinates, after the design's items.
                           "-", "移動(&G)...", "座標入力(&I)...", "メッシュ線(&M)", "平面直角座標系(&Z)",
                           // The background map.
                           "-", "背景地図(&B)", "この範囲を保存(&D)..."}));
    EXPECT_EQ(texts(w.mnuWindows), (QStringList{"表示範囲変更ｳｨﾝﾄﾞｳ(&A)", "ﾎﾟｲﾝﾄﾃﾞｰﾀ一覧ｳｨﾝﾄﾞｳ(&P)"}));
    EXPECT_EQ(texts(w.mnuMapSize), (QStringList{"小(&S)", "中(&M)", "大(&L)"}));
    EXPECT_EQ(texts(w.mnuFunction),
              (QStringList{"等値ﾗｲﾝ作成(&E)", "-", "GNSS接続(&G)", "GNSS設定(&S)...", "現在地へ(&C)",
                           "現在地を表示し続ける(&K)", "現在地で設置(&P)", "軌跡記録(&T)"}));
    EXPECT_EQ(texts(w.mnuHelp), (QStringList{"目次(&C)", "ｷｰﾜｰﾄﾞで検索(&S)...", "-", "ﾊﾞｰｼﾞｮﾝ情報(&A)..."}));
    EXPECT_EQ(w.mnuNewFile->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(w.mnuOpen->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(w.mnuOverWrite->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(w.mnuPrint->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(w.mnuHelpContents->shortcut(), QKeySequence(QStringLiteral("F1")));
    EXPECT_TRUE(w.mnuModeItems[0]->isChecked());
    EXPECT_TRUE(w.mnuSizeItems[1]->isChecked());
    // Before start-up there is nothing to edit: a mode item keeps the mark on the current mode.
    w.mnuModeItems[2]->trigger();
    EXPECT_TRUE(w.mnuModeItems[0]->isChecked());
    EXPECT_FALSE(w.mnuModeItems[2]->isChecked());

    // Every tool bar picture is 540 x 525 twips at top 60; only the left edges differ.
    const std::array<std::pair<ImageButton*, int>, 10> pictures = {{
        {w.ImgAllLoad, 60}, {w.ImgOverWrite, 600}, {w.ImgPrint, 1140}, {w.ImgArea, 1860}, {w.ImgLine, 2400},
        {w.ImgPoint, 2940}, {w.ImgText, 3480}, {w.ImgSmall, 4200}, {w.ImgMidle, 4740}, {w.ImgLarge, 5280},
    }};
    for (const auto& [picture, left] : pictures) {
        SCOPED_TRACE(picture->objectName().toStdString());
        EXPECT_EQ(picture->geometry(), Twips(left, 60, 540, 525));
    }
    // The central widget holds the tool bar pictures and measures 432 x 41 pixels.
    EXPECT_EQ(w.centralWidget()->size(), QSize(432, 41));
}

TEST_F(Windows, PicturesSinkWhilePressedAndActOnRelease) {
    frmSystem w(state, platform);
    // The spy counts each released signal the print picture emits.
    QSignalSpy released(w.ImgPrint, &ImageButton::released);
    QTest::mousePress(w.ImgPrint, Qt::LeftButton);
    EXPECT_TRUE(w.ImgPrint->Sunken());
    QTest::mouseRelease(w.ImgPrint, Qt::LeftButton);
    EXPECT_FALSE(w.ImgPrint->Sunken());
    EXPECT_EQ(released.count(), 1);
    // A release away from the picture does not act.
    QTest::mousePress(w.ImgPrint, Qt::LeftButton);
    // A release at (200, 200) lies outside the picture, so no released signal comes and the
    // picture rises again.
    QTest::mouseRelease(w.ImgPrint, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    EXPECT_EQ(released.count(), 1);
    EXPECT_FALSE(w.ImgPrint->Sunken());
    // The mode pictures do not sink on a press: their border marks the mode.
    QTest::mousePress(w.ImgLine, Qt::LeftButton);
    EXPECT_FALSE(w.ImgLine->Sunken());
    QTest::mouseRelease(w.ImgLine, Qt::LeftButton);

    // The arrow pictures of the display-range window sink while pressed, in the same way as the
    // print picture.
    frmArrow arrow(state);
    QTest::mousePress(arrow.ImgArw[0], Qt::LeftButton);
    EXPECT_TRUE(arrow.ImgArw[0]->Sunken());
    QTest::mouseRelease(arrow.ImgArw[0], Qt::LeftButton);
    EXPECT_FALSE(arrow.ImgArw[0]->Sunken());
}

}  // namespace
}  // namespace tundrix
