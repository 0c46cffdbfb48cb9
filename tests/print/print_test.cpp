// The print command: the set-up's figures, the order of drawing on the
// printer's surface, the font, and what a failing printer leaves behind.

#include "app/print.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/redraw.h"
#include "geo/coordinates.h"
#include "support/recording_surface.h"
#include "support/test_sheets.h"
#include "view/terrain_render.h"

namespace tundrix {
namespace {

using testing::DrawOp;
using testing::RecordingSurface;

// A view of one whole mesh of `span` at the south-west corner of `code`.
ViewRange ViewOf(const std::string& code, int span, const TerrainModel& terrain) {
    ViewRange v;
    v.lowerLeftCode = code;
    v.upperRightCode = ShiftMeshCode(code, span - 1, span - 1);
    v.upperRightX = WrapOffset(span - 1);
    v.upperRightY = WrapOffset(span - 1);
    v.span = span;
    UpdateViewDerived(v, terrain);
    return v;
}

TEST(PrintLayout, FiguresOfTheSetUp) {
    struct Case {
        const char* name;
        std::int32_t latitude;  // both edges of the view, tenths of a second
        PageExtent page;
        double cosine;
        std::int32_t userWidth;
    };
    // S = round(H x (w / h) / (1.5 c)) for H = 10000.
    const Case cases[] = {
        {"43 degrees on a page 1.414 times wider than high", 43 * 36000, {1414, 1000}, 0.73137, 12889},
        {"further north the square narrows", 45 * 36000, {1414, 1000}, 0.70712, 13331},
        {"further south it widens", 41 * 36000 + 18000, {1414, 1000}, 0.74897, 12586},
        // w / h in double precision would give 12888 (S = 12887.50017...).
        {"w / h in single precision", 43 * 36000, {4274, 3023}, 0.73137, 12887},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRange view;
        view.lowerLeftLatitude = c.latitude - 3000;
        view.upperRightLatitude = c.latitude + 3000;
        const PrintLayout layout = ComputePrintLayout(view, 10000, c.page);
        EXPECT_EQ(layout.meanLatitude, c.latitude);
        EXPECT_NEAR(layout.cosine, c.cosine, 0.00001);
        EXPECT_EQ(layout.userWidth, c.userWidth);
        EXPECT_EQ(layout.scaleHeight, 10000);
        // The square 0..H stands in the middle of the scale's width.
        EXPECT_DOUBLE_EQ(layout.scaleLeft + layout.userWidth / 2.0, 10000 / 2.0);
    }
    // The square takes about 78 % of the page width at 43 degrees.
    ViewRange at43;
    at43.lowerLeftLatitude = at43.upperRightLatitude = 43 * 36000;
    EXPECT_NEAR(10000.0 / ComputePrintLayout(at43, 10000, {1414, 1000}).userWidth, 0.776, 0.001);
    // The mean latitude rounds ties to even: (1 + 4) / 2 = 2.5 -> 2.
    ViewRange tie;
    tie.lowerLeftLatitude = 1548001;
    tie.upperRightLatitude = 1548004;
    EXPECT_EQ(ComputePrintLayout(tie, 10000, {1414, 1000}).meanLatitude, 1548002);
}

// A printer that keeps what it is asked, each call with the number of drawing
// operations on its paper at that moment, and refuses the call named in
// `refuse`.
class FakePrinter : public PrinterDevice {
public:
    explicit FakePrinter(const RecordingSurface& paper) : paper_(paper) {}

    std::vector<std::string> calls;
    std::vector<std::size_t> opsAt;
    std::string refuse;
    int orientation = kOrientationPortrait;
    PageExtent page{14142, 10000};

    bool Called(const std::string& name) const {
        for (const auto& c : calls)
            if (c.rfind(name, 0) == 0) return true;
        return false;
    }
    std::size_t OpsAt(const std::string& name) const {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(name, 0) == 0) return opsAt[i];
        return ~std::size_t{0};
    }

    Status Available() override { return Step("Available"); }
    int Orientation() const override { return orientation; }
    Status SetOrientation(int o) override {
        Status f = Step("SetOrientation " + std::to_string(o));
        if (f.Ok()) orientation = o;
        return f;
    }
    Status SetDrawAttributes(int mode, int width, int style) override {
        return Step("SetDrawAttributes " + std::to_string(mode) + " " + std::to_string(width) + " " +
                    std::to_string(style));
    }
    PageExtent Page() const override { return page; }
    Status BeginDocument() override { return Step("BeginDocument"); }
    Status SetFont(const std::string& family, double points, bool bold) override {
        return Step("SetFont " + family + " " + std::to_string(static_cast<int>(points * 10)) + (bold ? " bold" : ""));
    }
    Status DrawingFault() override { return Step("DrawingFault"); }
    Status EndDocument() override { return Step("EndDocument"); }
    void AbandonDocument() override { static_cast<void>(Step("AbandonDocument")); }

private:
    Status Step(const std::string& call) {
        calls.push_back(call);
        opsAt.push_back(paper_.ops.size());
        if (!refuse.empty() && call.rfind(refuse, 0) == 0) return Failure{"refused: " + refuse};
        return {};
    }
    const RecordingSurface& paper_;
};

// One mesh of terrain (a line across its middle), a view of it, and one line,
// one point and one text placed on it in colours of their own.
class PrintCommand : public ::testing::Test {
protected:
    void SetUp() override {
        InitialiseAppState(state, {});
        const testing::TestMesh mesh{"644142", {{testing::TestLine{0, {{2000, 5000}, {5000, 6000}, {8000, 5000}}}}}};
        const std::string bytes = testing::SheetBytes({mesh});
        SheetProblem problem;
        ASSERT_TRUE(ParseSheetBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, state.terrain,
                                    problem));
        state.view = ViewOf("644142", 10000, state.terrain);

        SurveyLine line;
        line.start = PositionFromGrid("644142", 2000, 2000);
        line.end = PositionFromGrid("644142", 8000, 8000);
        line.colorIndex = 2;
        line.description = "林道";
        state.survey.lines.Assign({line});
        SurveyPoint point;
        point.position = PositionFromGrid("644142", 5000, 5000);
        point.colorIndex = 1;
        point.description = "湿地";
        state.survey.points.Assign({point});
        SurveyText text;
        text.position = PositionFromGrid("644142", 3000, 6000);
        text.colorIndex = 3;
        text.text = "観測所";
        state.survey.texts.Assign({text});
    }

    // Names what each drawing on the paper is, merging runs of one kind:
    // the frame, the north arrow and the scale bar by their places, the
    // overlays by their colours, texts by what they say.
    std::vector<std::string> Stages(const RecordingSurface& paper) const {
        const double h = state.view.span;
        auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
        auto isFrame = [&](const DrawOp& op) {
            auto corner = [&](double v) { return near(v, 0) || near(v, h); };
            return corner(op.x1) && corner(op.y1) && corner(op.x2) && corner(op.y2);
        };
        auto isArrow = [&](const DrawOp& op) { return op.x1 > 0.92 * h && op.y1 < 0.17 * h && op.x2 > 0.92 * h; };
        auto isBar = [&](const DrawOp& op) { return op.y1 > 0.93 * h && op.y2 > 0.93 * h; };
        std::vector<std::string> out;
        for (const DrawOp& op : paper.ops) {
            std::string name;
            switch (op.kind) {
                case DrawOp::Scale: name = "scale"; break;
                case DrawOp::Clip: name = "clip"; break;
                case DrawOp::Clear: name = "clear"; break;
                case DrawOp::Box: name = "box"; break;
                case DrawOp::Print: name = "print " + op.text; break;
                case DrawOp::Line:
                    if (op.color != kBlack) name = "line";
                    else if (isFrame(op)) name = "frame";
                    else if (isArrow(op)) name = "north arrow";
                    else if (isBar(op)) name = "scale bar";
                    else name = "terrain";
                    break;
            }
            if (out.empty() || out.back() != name) out.push_back(name);
        }
        return out;
    }

    AppState state;
};

TEST_F(PrintCommand, DrawsTheFramedTerrainTheOverlaysAndTheArrowAgainOnALandscapePage) {
    RecordingSurface paper(true);
    RecordingSurface picture;
    FakePrinter printer(paper);
    // The map window's area square, which printing leaves as it is.
    BindCanvas(state.canvas, state.view);
    CentredHalfSquare(state.canvas, state.view);
    const MapCanvas onScreen = state.canvas;
    ASSERT_NE(onScreen.selSide, MapCanvas{}.selSide);
    const Status fault = PrintMap(state, printer, paper, "IPAPGothic");
    EXPECT_TRUE(fault.Ok()) << fault.Reason();
    EXPECT_EQ(state.canvas.selX1, onScreen.selX1);
    EXPECT_EQ(state.canvas.selSide, onScreen.selSide);

    const std::string barLabel = ScaleTable()[static_cast<std::size_t>(ScaleRowForWidth(ViewWidthMetres(state.view)))].label;
    const std::vector<std::string> expected = {
        "scale", "clip", "frame", "terrain", "scale bar", "print " + barLabel, "north arrow",  // RenderTerrain
        "line", "print 林道", "box", "print 湿地", "print 説明", "print 観測所",        // lines, points, legend, texts
        "north arrow"};                                                                 // over the overlays
    EXPECT_EQ(Stages(paper), expected);

    // The set-up comes first, the font before anything is drawn, the page is
    // sent after the last drawing.
    const std::vector<std::string> calls = {"Available",        "SetOrientation 2",
                                            "SetDrawAttributes 13 1 0", "BeginDocument",
                                            "SetFont IPAPGothic 80",    "DrawingFault",
                                            "EndDocument"};
    EXPECT_EQ(printer.calls, calls);
    EXPECT_EQ(printer.OpsAt("SetFont"), 1u);  // after the scale only
    EXPECT_EQ(printer.OpsAt("EndDocument"), paper.ops.size());
    EXPECT_EQ(printer.orientation, kOrientationLandscape);  // not put back

    // The user scale of the layout for this page: the square centred, as
    // wide as S says.
    const PrintLayout layout = ComputePrintLayout(state.view, 10000, printer.page);
    const DrawOp& scale = paper.ops.front();
    EXPECT_DOUBLE_EQ(scale.x1, layout.scaleLeft);
    EXPECT_DOUBLE_EQ(scale.y1, 0);
    EXPECT_DOUBLE_EQ(scale.x2, layout.userWidth);
    EXPECT_DOUBLE_EQ(scale.y2, 10000);
    // Everything after it is cut to the square, the frame's own place.
    const DrawOp& clip = paper.ops[1];
    ASSERT_EQ(clip.kind, DrawOp::Clip);
    EXPECT_EQ(std::vector<double>({clip.x1, clip.y1, clip.x2, clip.y2}), std::vector<double>({0, 0, 10000, 10000}));

    // The map picture is the surface again: the next redraw draws there and
    // nothing more goes to the paper.
    const std::size_t onPaper = paper.ops.size();
    DrawMap(state, picture);
    EXPECT_EQ(paper.ops.size(), onPaper);
    ASSERT_GE(picture.ops.size(), 2u);
    EXPECT_EQ(picture.ops[0].kind, DrawOp::Clear);
    EXPECT_EQ(picture.ops[1].kind, DrawOp::Scale);
}

TEST_F(PrintCommand, AFailingPrinterIsReportedAndThePictureDrawsOn) {
    struct Case {
        const char* refuse;
        bool drawn;      // the page was drawn before the failure
        bool abandoned;  // an open document was dropped
    };
    const Case cases[] = {
        {"Available", false, false},     {"SetOrientation", false, false}, {"SetDrawAttributes", false, false},
        {"BeginDocument", false, true},  {"SetFont", false, true},         {"DrawingFault", true, true},
        {"EndDocument", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refuse);
        RecordingSurface paper(true);
        FakePrinter printer(paper);
        printer.refuse = c.refuse;
        const Status fault = PrintMap(state, printer, paper, "IPAPGothic");
        ASSERT_FALSE(fault.Ok());
        EXPECT_EQ(fault.Reason(), std::string("refused: ") + c.refuse);
        EXPECT_EQ(paper.Count(DrawOp::Line) > 0, c.drawn);
        EXPECT_EQ(printer.Called("AbandonDocument"), c.abandoned);
        // A page is sent only by the one EndDocument that failed here.
        EXPECT_EQ(printer.Called("EndDocument"), std::string(c.refuse) == "EndDocument");

        const std::size_t onPaper = paper.ops.size();
        RecordingSurface picture;
        DrawMap(state, picture);
        EXPECT_EQ(paper.ops.size(), onPaper);
        EXPECT_EQ(picture.ops.front().kind, DrawOp::Clear);
        EXPECT_GT(picture.Count(DrawOp::Line), 4);
    }
}

TEST_F(PrintCommand, APageWithoutASizeIsRefusedBeforeAnythingIsDrawn) {
    RecordingSurface paper(true);
    FakePrinter printer(paper);
    printer.page = {14142, 0};
    const Status fault = PrintMap(state, printer, paper, "IPAPGothic");
    ASSERT_FALSE(fault.Ok());
    EXPECT_FALSE(printer.Called("BeginDocument"));
    EXPECT_TRUE(paper.ops.empty());
}

}  // namespace
}  // namespace tundrix
