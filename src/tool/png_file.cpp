#include "tool/png_file.h"

#include <QBuffer>
#include <QByteArray>

#include "files/safe_save.h"

namespace tundrix::tool {

std::string SavePng(const QImage& image, const std::string& path) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return "the picture could not be encoded as PNG";
    }
    QImage back;
    if (!back.loadFromData(bytes, "PNG") ||
        back.convertToFormat(QImage::Format_ARGB32) != image.convertToFormat(QImage::Format_ARGB32))
        return "the encoded picture does not read back as drawn";
    return SaveFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace tundrix::tool
