/*
 * Lets a test write a sheet file field by field. Record starts a mesh, Layer writes a layer's
 * counts and its node table, and a Line call follows for each of its lines. I16 and I32 add any
 * raw value. Nothing checks that the counts match the calls that follow, and Truncated cuts the
 * bytes short. TempDir gives each test a folder of its own.
 */
#pragma once
// Builds terrain sheet file bytes for tests, record by record.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tundrix::testing {

class SheetRecordBytes {
public:
    // The code is written exactly as given, with no cut to six characters.
    SheetRecordBytes& Record(const std::string& code, std::int16_t layerCount) {
        bytes_.insert(bytes_.end(), code.begin(), code.end());
        I16(layerCount);
        return *this;
    }
    // The node count written is nodes.size(), while lineCount is only written out; a consistent
    // layer needs that many Line calls after this one.
    SheetRecordBytes& Layer(std::vector<std::pair<int, int>> nodes, std::int32_t lineCount) {
        I32(static_cast<std::int32_t>(nodes.size()));
        I32(lineCount);
        for (auto [x, y] : nodes) {
            I16(static_cast<std::int16_t>(x));
            I16(static_cast<std::int16_t>(y));
        }
        return *this;
    }
    SheetRecordBytes& Line(std::int32_t kind, std::int32_t startNode, std::int32_t endNode,
                     std::vector<std::pair<int, int>> vertices) {
        I32(kind);
        I32(startNode);
        I32(endNode);
        I32(static_cast<std::int32_t>(vertices.size()));
        for (auto [x, y] : vertices) {
            I16(static_cast<std::int16_t>(x));
            I16(static_cast<std::int16_t>(y));
        }
        return *this;
    }
    // Little-endian. The mask keeps one byte of the shifted value, so -2 becomes 0xFE, 0xFF.
    SheetRecordBytes& I16(std::int16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
    SheetRecordBytes& I32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>((std::uint32_t(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // The first n bytes; n must not exceed Bytes().size().
    std::vector<std::uint8_t> Truncated(std::size_t n) const {
        return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n)};
    }
    void WriteTo(const std::filesystem::path& path) const { WriteBytes(path, bytes_); }
    // Replaces any file already at path.
    static void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::vector<std::uint8_t> bytes_;
};

// A fresh empty folder under the system temp dir, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    // Not copyable, so only one object ever removes a given folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace tundrix::testing
