#pragma once
// The checks behind the fuzz targets, one for each reader and parser. Each
// takes any bytes, runs the code under test on them and returns an empty
// string, or what went wrong that is not a crash (a file that does not read
// back as it was written, a value that does not come back, a result outside
// its bounds). fuzz_main.cpp turns such a fault into a crash for libFuzzer;
// tests/fuzz runs the inputs kept under tests/data/fuzz through the same
// checks, so every fault found stays found.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tundrix::fuzz {

using Bytes = std::span<const std::uint8_t>;

struct FuzzTarget {
    const char* name;  // the program is fuzz_<name>; its kept inputs tests/data/fuzz/<name>/
    std::string (*check)(Bytes data);
};

const std::vector<FuzzTarget>& FuzzTargets();

// Terrain sheet bytes, then the map drawn from them (terrain_fuzz.cpp).
std::string CheckSheetBytes(Bytes data);
// Source text for the sheet builder, as shorelines and as rivers: the sheets
// built must read back and keep every line in its mesh.
std::string CheckMultisegment(Bytes data);

// The data files: read, and when the read succeeds, save (which reads the
// saved file back itself), read again and compare (files_fuzz.cpp).
std::string CheckAreaFile(Bytes data);
std::string CheckLineFile(Bytes data);
// In both layouts, the full one (".pdt") and the short one (".csv").
std::string CheckPointFile(Bytes data);
std::string CheckTextFile(Bytes data);
std::string CheckProjectFile(Bytes data);

// Position texts and the number parsers: what is read is written and read
// again (text_fuzz.cpp).
std::string CheckPositionText(Bytes data);
std::string CheckNumberText(Bytes data);

// The jump's reader: a kind and zone from the first byte, the text after it
// (coords_fuzz.cpp).
std::string CheckJumpText(Bytes data);

// A small point set built from the bytes, run through RunContour and
// OutputContourLines; the lines made must save (contour_fuzz.cpp).
std::string CheckContour(Bytes data);

// The message by which a second start hands its file over (launch_fuzz.cpp).
std::string CheckOpenRequest(Bytes data);

// The exchange's CSV and SIMA readers, and fitting what they read
// (exchange_fuzz.cpp).
std::string CheckCsvImport(Bytes data);
std::string CheckSimaImport(Bytes data);
// The JSON lines of gpsd, through the client's reading, the epochs, the
// averaging and the track (gnss_fuzz.cpp).
std::string CheckGpsdMessages(Bytes data);
// A tile server's freshness and retry headers, and URL templates (tiles_fuzz.cpp).
std::string CheckTileHeaders(Bytes data);

}  // namespace tundrix::fuzz
