// The map of the bundled sheets at the full extent, drawn at each window size,
// must stay the same picture to the pixel: its checksum is kept in
// tests/data/render/redraw_checksums.txt. After a change that is meant to alter
// the picture, write the file again with
//
//   TUNDRIX_UPDATE_REDRAW_CHECKSUMS=1 build/bin/test_view_ui --gtest_filter='RedrawPixels*'
//
// The scale label is left out: its glyphs depend on the installed fonts.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "geo/terrain.h"
#include "support/qt_test_app.h"
#include "gui/painter_surface.h"
#include "view/map_size.h"
#include "view/mesh_lines.h"
#include "view/terrain_render.h"
#include "view/view_range.h"

namespace tundrix {
namespace {

const char* kChecksums = TUNDRIX_TEST_DATA "/render/redraw_checksums.txt";

class NoTextSurface : public PainterSurface {
public:
    using PainterSurface::PainterSurface;
    void Print(const std::string&) override {}
};

// The checksum of the pixels of the full-extent map at one window size.
std::string MapChecksum(const TerrainModel& terrain, MapSize size) {
    ViewRange view;
    EXPECT_TRUE(ComputeFullExtent(view, terrain));
    UpdateViewDerived(view, terrain);
    const int height = MapSizeOf(size).pictureHeight;
    NoTextSurface surface(QSize(ComputeMapWidth(view, height, 15.0).pictureWidth, height));
    MapCanvas canvas;
    BindCanvas(canvas, view);
    RenderTerrain(terrain, view, canvas, surface);
    const QImage& image = surface.Image();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4));
    return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " " +
           hash.result().toHex().toStdString();
}

std::map<std::string, std::string> ReadChecksums() {
    std::map<std::string, std::string> sums;
    std::ifstream in(kChecksums);
    std::string name, rest;
    while (in >> name && std::getline(in >> std::ws, rest)) sums[name] = rest;
    return sums;
}

TEST(RedrawPixels, TheBundledMapAtEachSizeIsTheSamePicture) {
    testing::EnsureQtApp();
    std::array<bool, kSheetCount> all;
    all.fill(true);
    const auto loaded = LoadTerrainSheets(all, TUNDRIX_TERRAIN_DIR);
    ASSERT_TRUE(loaded.problems.empty());
    const std::pair<const char*, MapSize> sizes[] = {
        {"small", MapSize::Small}, {"middle", MapSize::Middle}, {"large", MapSize::Large}};
    std::map<std::string, std::string> now;
    for (const auto& [name, size] : sizes) now[name] = MapChecksum(loaded.model, size);
    if (std::getenv("TUNDRIX_UPDATE_REDRAW_CHECKSUMS")) {
        std::ofstream out(kChecksums);
        for (const auto& [name, sum] : now) out << name << " " << sum << "\n";
        GTEST_SKIP() << "wrote " << kChecksums;
    }
    const auto kept = ReadChecksums();
    for (const auto& [name, sum] : now) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(kept.count(name)) << kChecksums << " has no line for this size";
        EXPECT_EQ(sum, kept.at(name));
    }
}

}  // namespace
}  // namespace tundrix

namespace tundrix {
namespace {

// The first-level mesh lines over the full extent of the bundled sheets: a
// pixel on the 142° E meridian and one on the 43°20′ N parallel take the mesh
// lines' colour, a pixel half-way between two lines does not.
TEST(MeshLinePixels, LinesFallOnTheirMeridiansAndParallels) {
    testing::EnsureQtApp();
    TerrainModel terrain;
    ViewRange view;
    view.lowerLeftCode = FixedCode("644100");
    view.upperRightCode = FixedCode("654277");
    view.upperRightX = 9999;
    view.upperRightY = 9999;
    view.span = 160000;  // 16 x 16 meshes: 141°-143° E, 42°40′-44°00′ N
    UpdateViewDerived(view, terrain);
    PainterSurface surface(QSize(600, 600));
    MapCanvas canvas;
    BindCanvas(canvas, view);
    surface.SetScale(0, 0, canvas.side, canvas.side);
    surface.Clear();
    DrawMeshLines(view, canvas, surface, 1);
    const auto frame = *GeoSurfaceFrameOf(view, canvas);
    const QColor line(0x40, 0x80, 0xC0);  // kMeshLineColor, 0x00BBGGRR
    // Whether the line's colour lies on the pixel of `g` or one beside it
    // (a line may fall between two pixels).
    const auto lineAt = [&](GeoPoint g) {
        const SurfacePoint s = GeoToSurface(frame, g);
        const QPointF p = surface.ScaleToPixel(s.x, s.y);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (surface.Image().pixelColor(int(std::round(p.x())) + dx, int(std::round(p.y())) + dy) == line)
                    return true;
        return false;
    };
    EXPECT_TRUE(lineAt({142 * 36000, 43 * 36000}));
    EXPECT_TRUE(lineAt({141 * 36000 + 18000, 65 * 24000}));
    EXPECT_FALSE(lineAt({141 * 36000 + 18000, 43 * 36000}));
}

}  // namespace
}  // namespace tundrix
