#pragma once
// A large generated set of the 15 terrain sheets, about 10 MB in all, for the
// terrain and redraw benchmarks: every sheet holds all its 64 meshes, each
// with one layer of 40 drawn lines (kind 0) of 60 intermediate vertices that
// wander across the mesh. Written once to a scratch folder.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "geo/terrain.h"

namespace tundrix::bench {

inline std::filesystem::path LargeSheetFolder() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "tundrix-bench-large-sheets";
    fs::create_directories(dir);
    const auto put16 = [](std::string& b, int v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto put32 = [](std::string& b, std::int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((std::uint32_t(v) >> (8 * i)) & 0xFF));
    };
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> place(0, 9999), step(-250, 250);
    for (const auto& s : SheetTable()) {
        const fs::path p = dir / s.file;
        if (fs::exists(p)) continue;
        std::string b;
        const std::string square = std::string(s.file).substr(0, 4);
        for (int q = 0; q < 8; ++q)
            for (int v = 0; v < 8; ++v) {
                b += square + std::to_string(q) + std::to_string(v);
                put16(b, 1);
                // Each line a walk of 62 points: its first and last are its nodes.
                int walks[40][62][2];
                for (auto& walk : walks) {
                    int x = place(rng), y = place(rng);
                    for (auto& pt : walk) {
                        pt[0] = x, pt[1] = y;
                        x = std::clamp(x + step(rng), 0, 9999);
                        y = std::clamp(y + step(rng), 0, 9999);
                    }
                }
                put32(b, 80);
                put32(b, 40);
                for (const auto& walk : walks) {
                    put16(b, walk[0][0]), put16(b, walk[0][1]);
                    put16(b, walk[61][0]), put16(b, walk[61][1]);
                }
                for (int l = 0; l < 40; ++l) {
                    put32(b, 0);
                    put32(b, 2 * l + 1);
                    put32(b, 2 * l + 2);
                    put32(b, 60);
                    for (int k = 1; k <= 60; ++k) put16(b, walks[l][k][0]), put16(b, walks[l][k][1]);
                }
            }
        std::ofstream(p, std::ios::binary) << b;
    }
    return dir;
}

}  // namespace tundrix::bench
