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
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "geo/terrain.h"
#include "support/qt_test_app.h"
#include "view/gui/painter_surface.h"
#include "view/map_size.h"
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
