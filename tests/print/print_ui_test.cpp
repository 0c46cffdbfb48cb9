// Printing on Qt's printers: the page that tundrix-tool print makes (one
// landscape page, the square centred and as wide as the set-up says, true to
// the ground, Japanese texts kept as text), the main window's print command
// on a missing or failing printer, and the page through a real print queue
// (run by tests/print/cups_queue.sh against its own cupsd).

#include <QImage>
#include <QPageLayout>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "app/print.h"
#include "files/file_commands.h"
#include "geo/coordinates.h"
#include "ui/start/frmStart.h"
#include "gui/qt_printer.h"
#include "ui/print/print_window.h"
#include "ui/shell/frmSystem.h"
#include "ui/shell/frmTitle.h"
#include "support/program_start.h"
#include "support/qt_test_app.h"
#include "support/test_sheets.h"
#include "ui/map/frmMap.h"

namespace tundrix {
namespace {

// Unless the queue test runs against its own server, no test of this program
// may reach a print queue of the machine: the print server is a socket that
// does not exist. Set before anything asks the printing system.
const bool kNoSystemQueue = [] {
    if (qEnvironmentVariableIsEmpty("TUNDRIX_PRINT_QUEUE")) qputenv("CUPS_SERVER", "/nonexistent/tundrix-test.sock");
    return true;
}();

// Runs a program to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> RunProgram(const QString& program, const QStringList& args, QString* errors = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (errors) *errors = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

bool HavePoppler() { return RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}).has_value(); }

// The one page of a PDF as a picture at `dpi`, without smoothing, so every
// drawn pixel keeps its colour.
QImage PageImage(const QString& pdf, int dpi) {
    const QString stem = pdf + QStringLiteral("-page");
    if (!RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), QStringLiteral("-aa"), QStringLiteral("no"),
                                          QStringLiteral("-aaVector"), QStringLiteral("no"), pdf, stem})) {
        return {};
    }
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// A pixel of exactly this colour, give or take the renderer's rounding.
bool IsColour(QRgb px, QRgb colour) {
    return std::abs(qRed(px) - qRed(colour)) < 40 && std::abs(qGreen(px) - qGreen(colour)) < 40 &&
           std::abs(qBlue(px) - qBlue(colour)) < 40;
}

// Centre of the pixels of one colour (a point's square).
std::optional<QPointF> CentreOf(const QImage& image, QRgb colour) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsColour(image.pixel(x, y), colour)) box |= QRect(x, y, 1, 1);
    if (box.isNull()) return std::nullopt;
    return QRectF(box).center();
}

// The frame of the map square: the outermost rows and columns that hold a
// black run nearly as long as the longest.
QRect FrameOf(const QImage& image) {
    std::vector<int> columns(static_cast<std::size_t>(image.width())), rows(static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsColour(image.pixel(x, y), qRgb(0, 0, 0))) {
                ++columns[static_cast<std::size_t>(x)];
                ++rows[static_cast<std::size_t>(y)];
            }
    auto outer = [](const std::vector<int>& counts) {
        const int most = *std::max_element(counts.begin(), counts.end());
        int first = -1, last = -1;
        for (std::size_t i = 0; i < counts.size(); ++i)
            if (counts[i] > most * 9 / 10) {
                if (first < 0) first = static_cast<int>(i);
                last = static_cast<int>(i);
            }
        return std::pair{first, last};
    };
    const auto [left, right] = outer(columns);
    const auto [top, bottom] = outer(rows);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

MapPosition At(GeoPoint p) {
    const auto mesh = GeoToMesh(p);
    MapPosition m;
    m.meshCode = mesh->code;
    m.normX = mesh->x;
    m.normY = mesh->y;
    m.longitude = p.longitude;
    m.latitude = p.latitude;
    return m;
}

SurveyPoint PointAt(GeoPoint p, std::int16_t colour, const std::string& description) {
    SurveyPoint point;
    point.position = At(p);
    point.colorIndex = colour;
    point.description = description;
    point.items[0] = "12.5";
    return point;
}

// Lengths on the GRS80 ellipsoid at latitude phi (radians): of one radian of
// latitude (meridian) and of longitude (parallel).
double MeridianRadius(double phi) {
    const double a = 6378137.0, e2 = 0.00669438002290;
    return a * (1 - e2) / std::pow(1 - e2 * std::sin(phi) * std::sin(phi), 1.5);
}
double ParallelRadius(double phi) {
    const double a = 6378137.0, e2 = 0.00669438002290;
    return a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi)) * std::cos(phi);
}

constexpr std::int32_t kDegree = 36000;
constexpr std::int32_t kMinute = 600;
// The view: one whole mesh south-west at 43 N 141 15 E (5' by 7'30").
const GeoPoint kSouthWest{141 * kDegree + 15 * kMinute, 43 * kDegree};
// Three points of the ground check: A, 2' north of it B, 2' east of it C.
const GeoPoint kA{kSouthWest.longitude + 2 * kMinute, kSouthWest.latitude + kMinute};
const GeoPoint kB{kA.longitude, kA.latitude + 2 * kMinute};
const GeoPoint kC{kA.longitude + 2 * kMinute, kA.latitude};

class ToolPage : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureQtApp();
        if (!HavePoppler()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        ASSERT_TRUE(dir.isValid());
        testing::WriteFile(Path("6441.dat"), testing::SheetBytes({testing::EdgeMesh("644142")}));

        // A project with the view of mesh 644142, the three points of the
        // ground check in red, blue and green with no labels, and a labelled
        // point, a line and a text in other colours away from them.
        SurveyData data;
        InitialiseSurvey(data);
        const GeoPoint far{kSouthWest.longitude + 6 * kMinute, kSouthWest.latitude + 4 * kMinute};
        data.points.Assign({PointAt(kA, 1, ""), PointAt(kB, 2, ""), PointAt(kC, 3, ""), PointAt(far, 4, "湿地")});
        SurveyLine line;
        line.start = At({far.longitude, far.latitude - 2 * kMinute});
        line.end = At({far.longitude + kMinute, far.latitude - 3 * kMinute});
        line.colorIndex = 5;
        line.description = "林道";
        data.lines.Assign({line});
        SurveyText text;
        text.position = At({far.longitude - kMinute, far.latitude - kMinute});
        text.colorIndex = 6;
        text.text = "観測所";
        data.texts.Assign({text});
        view.lowerLeftCode = "644142";
        view.upperRightCode = "644142";
        view.upperRightX = 9999;
        view.upperRightY = 9999;
        view.span = 10000;
        ASSERT_TRUE(SaveProjectFile(Path("survey.tdx"), data, view).Ok());
        UpdateViewDerived(view, TerrainModel{});
    }

    std::filesystem::path Path(const char* name) const { return std::filesystem::path(dir.path().toStdString()) / name; }

    QTemporaryDir dir;
    ViewRange view;
};

TEST_F(ToolPage, OneLandscapePageTrueToTheGroundWithItsTexts) {
    const QString pdf = QString::fromStdString(Path("page.pdf").string());
    QString errors;
    ASSERT_TRUE(RunProgram(QStringLiteral(TUNDRIX_BIN_DIR "/tundrix-tool"),
                    {QStringLiteral("print"), QStringLiteral("--sheets"), dir.path(), QStringLiteral("--select"),
                     QStringLiteral("6"), QStringLiteral("--project"), QString::fromStdString(Path("survey.tdx").string()),
                     QStringLiteral("-o"), pdf},
                    &errors))
        << errors.toStdString();

    const auto info = RunProgram(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->contains("Pages:           1")) << info->toStdString();

    const auto text = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text);
    for (const char* word : {"湿地", "林道", "観測所", "説明"}) {
        EXPECT_TRUE(QString::fromUtf8(*text).contains(QString::fromUtf8(word))) << word;
    }

    constexpr int kDpi = 150;
    const QImage page = PageImage(pdf, kDpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());  // landscape

    // Where the set-up puts the square: the page's drawing area of an A4
    // landscape PDF printer, the user width S of the layout.
    const std::unique_ptr<QtPrinter> a4 = QtPrinter::PdfFile(QString::fromStdString(Path("unused.pdf").string()));
    ASSERT_TRUE(a4->SetOrientation(kOrientationLandscape).Ok());
    const QRectF area = a4->Device().pageLayout().paintRectPoints().toRectF();
    const PrintLayout layout = ComputePrintLayout(view, 10000, a4->Page());
    const double pixelsPerPoint = kDpi / 72.0;
    const double wantWidth = area.width() * 10000.0 / layout.userWidth * pixelsPerPoint;
    const double wantHeight = area.height() * pixelsPerPoint;

    const QRect frame = FrameOf(page);
    SCOPED_TRACE(::testing::Message() << "frame " << frame.left() << "," << frame.top() << " " << frame.width() << " x "
                                      << frame.height() << " on " << page.width() << " x " << page.height());
    // From line to line: the frame's lines are one pixel wide.
    EXPECT_NEAR(frame.right() - frame.left(), wantWidth, 1.5);
    EXPECT_NEAR(frame.bottom() - frame.top(), wantHeight, 1.5);
    EXPECT_NEAR((frame.left() + frame.right()) / 2.0, area.center().x() * pixelsPerPoint, 1.5);
    EXPECT_NEAR((frame.left() + frame.right()) / 2.0, page.width() / 2.0, 1.5);  // the margins are even

    // True to the ground: the page distances A-B (north) and A-C (east) keep
    // the ratio of the ground distances within 1 %.
    const auto a = CentreOf(page, qRgb(255, 0, 0));
    const auto b = CentreOf(page, qRgb(0, 0, 255));
    const auto c = CentreOf(page, qRgb(0, 255, 0));
    ASSERT_TRUE(a && b && c);
    const double north = std::hypot(b->x() - a->x(), b->y() - a->y());
    const double east = std::hypot(c->x() - a->x(), c->y() - a->y());
    const double phi = (kA.latitude + kMinute) / 36000.0 * M_PI / 180.0;
    const double arc = 2.0 * kMinute / 36000.0 * M_PI / 180.0;
    const double groundRatio = MeridianRadius(phi) * arc / (ParallelRadius(phi) * arc);
    EXPECT_NEAR(north / east / groundRatio, 1.0, 0.01) << "north " << north << " px, east " << east << " px";
    EXPECT_NEAR(b->x(), a->x(), 1.0);  // north is up
    EXPECT_NEAR(c->y(), a->y(), 1.0);
}

// A view of the middle of the mesh, with a coastline straight across the
// whole mesh, a line leaving the view, and a point and a text whose labels
// run past the view's east edge: on the page all of it stops at the frame.
TEST_F(ToolPage, NothingRunsPastTheFrameIntoTheMargins) {
    testing::WriteFile(Path("6441.dat"),
                       testing::SheetBytes({{"644142", {{testing::TestLine{0, {{0, 5000}, {9999, 5000}}}}}}}));
    SurveyData data;
    InitialiseSurvey(data);
    SurveyPoint point;
    point.position = PositionFromGrid("644142", 6900, 5600);
    point.colorIndex = 1;
    point.description = "東の端の長い説明の測点";
    data.points.Assign({point});
    SurveyLine line;
    line.start = PositionFromGrid("644142", 5000, 4500);
    line.end = PositionFromGrid("644142", 9500, 3800);
    line.colorIndex = 2;
    data.lines.Assign({line});
    SurveyText text;
    text.position = PositionFromGrid("644142", 6700, 6500);
    text.colorIndex = 3;
    text.text = "右の余白まで届く長い文字列";
    data.texts.Assign({text});
    ViewRange middle;
    middle.lowerLeftCode = middle.upperRightCode = "644142";
    middle.lowerLeftX = middle.lowerLeftY = 3000;
    middle.upperRightX = middle.upperRightY = 6999;
    middle.span = 4000;
    ASSERT_TRUE(SaveProjectFile(Path("middle.tdx"), data, middle).Ok());

    const QString pdf = QString::fromStdString(Path("middle.pdf").string());
    QString errors;
    ASSERT_TRUE(RunProgram(QStringLiteral(TUNDRIX_BIN_DIR "/tundrix-tool"),
                           {QStringLiteral("print"), QStringLiteral("--sheets"), dir.path(), QStringLiteral("--select"),
                            QStringLiteral("6"), QStringLiteral("--project"),
                            QString::fromStdString(Path("middle.tdx").string()), QStringLiteral("-o"), pdf},
                           &errors))
        << errors.toStdString();
    const QImage page = PageImage(pdf, 100);
    ASSERT_FALSE(page.isNull());
    const QRect frame = FrameOf(page);
    ASSERT_GT(frame.width(), page.width() / 2);
    // The cut lies a hundredth of an inch outside the frame line, which keeps
    // that line whole: at 100 dpi a pixel, and one more for rounding.
    const QRect inside = frame.adjusted(-2, -2, 2, 2);
    int outside = 0, reachingTheEdge = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const bool ink = !IsColour(page.pixel(x, y), qRgb(255, 255, 255));
            if (ink && !inside.contains(x, y)) ++outside;
            // Drawn up to the frame, not left out: ink just inside the east edge
            // away from the frame's corners.
            if (ink && x > frame.right() - 6 && x < frame.right() - 1 && y > frame.top() + 20 && y < frame.bottom() - 20)
                ++reachingTheEdge;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(reachingTheEdge, 10);
}

TEST_F(ToolPage, AFileThatCannotBeWrittenIsAPrinterFailureAndLeavesNoFile) {
    QProcess p;
    p.start(QStringLiteral(TUNDRIX_BIN_DIR "/tundrix-tool"),
            {QStringLiteral("print"), QStringLiteral("--sheets"), dir.path(), QStringLiteral("--select"), QStringLiteral("6"),
             QStringLiteral("-o"), dir.path() + QStringLiteral("/missing/page.pdf")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("プリンタ設定"));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/missing/page.pdf.part")));
}

// ------------------------------------------------------------ the window

class MessagePlatform : public testing::ScriptedPlatform {
public:
    QStringList titles;
    void ShowMessage(const QString& title, const QString& text, QWidget* parent) override {
        titles << title;
        ScriptedPlatform::ShowMessage(title, text, parent);
    }
};


// The main window started on two meshes of the Sapporo sheet, with a point
// and a text placed.
class PrintWindow : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureQtApp();
        ASSERT_TRUE(folder.isValid());
        state.programFolder = folder.path().toStdString();
        testing::WriteFile(state.programFolder / "6441.dat",
                           testing::SheetBytes({testing::EdgeMesh("644142"), testing::EdgeMesh("644143")}));
        platform.scripts = testing::StartOnSapporo();
        main = std::make_unique<frmSystem>(state, platform);
        ASSERT_TRUE(main->StartUp());
        state.survey.points.Assign({PointAt({kA.longitude, kA.latitude}, 1, "湿地")});
        SurveyText text;
        text.position = At(kC);
        text.text = "観測所";
        state.survey.texts.Assign({text});
        main->RedrawMap();
        picture = main->map->picBack->Surface().Image().copy();
    }
    void TearDown() override {
        if (main) main->ShutDown();
    }

    // Ctrl+P on the main window, as the user presses it.
    void PressCtrlP() {
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QTest::keyClick(main.get(), Qt::Key_P, Qt::ControlModifier);
    }

    // The message boxes shown so far are all the printer's.
    void ExpectPrinterMessages(int count) {
        EXPECT_EQ(platform.messages.size(), count);
        for (const QString& t : platform.titles) EXPECT_EQ(t, QStringLiteral("プリンタ設定"));
        for (const QString& m : platform.messages) EXPECT_FALSE(m.isEmpty());
    }
    // The map picture was not drawn on, and a redraw still draws it.
    void ExpectThePictureDrawsOn() {
        EXPECT_EQ(main->map->picBack->Surface().Image(), picture);
        main->RedrawMap();
        EXPECT_EQ(main->map->picBack->Surface().Image(), picture);
    }

    QTemporaryDir folder;
    AppState state;
    MessagePlatform platform;
    std::unique_ptr<frmSystem> main;
    QImage picture;
};

TEST_F(PrintWindow, WithNoPrinterTheMenuItemAndThePictureShowTheMessageAndTheProgramGoesOn) {
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull());
    EXPECT_EQ(main->mnuPrint->text(), QStringLiteral("印刷(&P)..."));
    EXPECT_EQ(main->mnuPrint->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    PressCtrlP();
    ExpectPrinterMessages(1);
    // The tool bar's picture prints when the button is released over it.
    QTest::mousePress(main->ImgPrint, Qt::LeftButton);
    ExpectPrinterMessages(1);
    QTest::mouseRelease(main->ImgPrint, Qt::LeftButton);
    ExpectPrinterMessages(2);
    ExpectThePictureDrawsOn();
}

TEST_F(PrintWindow, APrinterThatCannotStartTheDocumentShowsTheMessage) {
    const auto printer = QtPrinter::PdfFile(folder.path() + QStringLiteral("/missing/page.pdf"));
    EXPECT_FALSE(PrintOnPrinter(*printer, state, platform, main.get(), main->map->picBack->Surface().Font()));
    ExpectPrinterMessages(1);
    EXPECT_TRUE(platform.messages[0].contains(QStringLiteral("印刷を始められません")));
    ExpectThePictureDrawsOn();
}

TEST_F(PrintWindow, APrintedPageLeavesThePictureAsItWas) {
    const QString pdf = folder.path() + QStringLiteral("/page.pdf");
    const auto printer = QtPrinter::PdfFile(pdf);
    EXPECT_TRUE(PrintOnPrinter(*printer, state, platform, main.get(), main->map->picBack->Surface().Font()));
    ExpectPrinterMessages(0);
    EXPECT_EQ(printer->Orientation(), kOrientationLandscape);
    EXPECT_EQ(printer->Surface().Font().pointSizeF(), 8.0);
    EXPECT_FALSE(printer->Surface().Font().bold());
    EXPECT_EQ(printer->Surface().Font().family(), main->map->picBack->Surface().Font().family());
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    ExpectThePictureDrawsOn();
}

// Run by tests/print/cups_queue.sh with its own cupsd as the print server,
// whose default queue is TundrixTest: Ctrl+P sends the page there. The script
// then waits for the job and checks the PDF the queue wrote.
TEST_F(PrintWindow, CtrlPSendsThePageToTheDefaultQueue) {
    const QByteArray queue = qgetenv("TUNDRIX_PRINT_QUEUE");
    if (queue.isEmpty()) GTEST_SKIP() << "runs from tests/print/cups_queue.sh, against a print server of its own";
    ASSERT_EQ(QPrinterInfo::defaultPrinter().printerName(), QString::fromUtf8(queue));
    const int busy = platform.busyCount;
    PressCtrlP();
    ExpectPrinterMessages(0);
    EXPECT_EQ(platform.busyCount, busy + 1);  // the page was drawn
    ExpectThePictureDrawsOn();
}

}  // namespace
}  // namespace tundrix
