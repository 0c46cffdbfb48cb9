#include "tool/png_file.h"

#include <QBuffer>
#include <QByteArray>

#include "files/safe_save.h"

namespace tundrix::tool {
namespace {

// Whether `back`, read from the encoded bytes, holds the pixels of `drawn`.
// Two pictures of 32-bit RGB (the map) are compared where they lie, their
// fourth byte left out as a conversion to ARGB32 would set it; any other
// pair is compared through that conversion.
bool SamePixels(const QImage& back, const QImage& drawn) {
    if (back.size() != drawn.size()) return false;
    if (back.format() == QImage::Format_RGB32 && drawn.format() == QImage::Format_RGB32) {
        const int width = drawn.width();
        for (int y = 0; y < drawn.height(); ++y) {
            const auto* a = reinterpret_cast<const quint32*>(back.constScanLine(y));
            const auto* b = reinterpret_cast<const quint32*>(drawn.constScanLine(y));
            quint32 differ = 0;
            for (int x = 0; x < width; ++x) differ |= a[x] ^ b[x];
            if (differ & 0x00FFFFFFu) return false;
        }
        return true;
    }
    return back.convertToFormat(QImage::Format_ARGB32) == drawn.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

Status SavePng(const QImage& image, const std::string& path) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return Failure{"the picture could not be encoded as PNG"};
    }
    QImage back;
    if (!back.loadFromData(bytes, "PNG") || !SamePixels(back, image))
        return Failure{"the encoded picture does not read back as drawn"};
    return SaveFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace tundrix::tool
