#pragma once
// The survey data: lines, points and free texts the surveyor places, item
// labels and colours. One SurveyData instance holds the records of the open
// document; a RecordCursor holds the current records and their edit buffers,
// and lives in the edit session (app/app_state.h) with the edit mode and steps.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geo/coordinates.h"

namespace tundrix {

struct MapPosition {
    std::string meshCode;  // empty: not placed
    std::int16_t normX = 0;
    std::int16_t normY = 0;
    std::int32_t longitude = 0;  // tenths of an arc-second
    std::int32_t latitude = 0;

    GeoPoint Geo() const { return {longitude, latitude}; }
    friend bool operator==(const MapPosition&, const MapPosition&) = default;
};

struct SurveyLine {
    MapPosition start;
    MapPosition end;
    std::int16_t colorIndex = 0;
    std::string description;
    std::vector<GeoPoint> relayPoints;  // relayCount is relayPoints.size()

    std::int16_t relayCount() const { return static_cast<std::int16_t>(relayPoints.size()); }
    friend bool operator==(const SurveyLine&, const SurveyLine&) = default;
};

inline constexpr int kItemCount = 10;

struct SurveyPoint {
    MapPosition position;
    std::int16_t colorIndex = 0;
    std::string description;
    std::array<std::string, kItemCount> items;  // item i is items[i - 1]
    friend bool operator==(const SurveyPoint&, const SurveyPoint&) = default;
};

struct SurveyText {
    MapPosition position;
    std::int16_t colorIndex = 0;
    std::string text;
    friend bool operator==(const SurveyText&, const SurveyText&) = default;
};

using ItemLabels = std::array<std::string, kItemCount>;
ItemLabels DefaultItemLabels();  // "項目1" .. "項目10"

// Colours as 0x00BBGGRR, indexed by colorIndex 0..6.
inline constexpr int kColorCount = 7;
inline constexpr std::array<std::uint32_t, kColorCount> kColorTable = {
    0x00000000, 0x000000FF, 0x00FF0000, 0x0000FF00, 0x00FF00FF, 0x00FFFF00, 0x0000FFFF};
// The table colour of an index; an index outside 0..6 draws black.
std::uint32_t ColorOf(std::int16_t colorIndex);

enum class EditMode : std::int16_t { Area = 0, Line = 1, Point = 2, Text = 3 };

void resetRecord(MapPosition& p);
void resetRecord(SurveyLine& r);
void resetRecord(SurveyPoint& r);
void resetRecord(SurveyText& r);
// The target gets every field of the source and its own relay array.
void copyLine(SurveyLine& target, const SurveyLine& source);
bool isPlaced(const MapPosition& p);
bool isPlaced(const SurveyLine& r);  // both ends placed
bool isPlaced(const SurveyPoint& r);
bool isPlaced(const SurveyText& r);

// Sets all five fields of a position from a grid position relative to the
// south-west corner of `code`'s mesh: the mesh by floor division, offsets
// brought into 0..9999.
MapPosition PositionFromGrid(std::string_view code, std::int64_t gridX, std::int64_t gridY);

// A collection indexed from 1 whose count never falls below 1.
template <typename Record>
class RecordList {
public:
    RecordList() : records_(1) {}
    std::int16_t Count() const { return static_cast<std::int16_t>(records_.size()); }
    Record& At(int index) { return records_.at(static_cast<std::size_t>(index - 1)); }
    const Record& At(int index) const { return records_.at(static_cast<std::size_t>(index - 1)); }
    std::vector<Record>& Raw() { return records_; }
    const std::vector<Record>& Raw() const { return records_; }
    // Replaces the whole collection; an empty list becomes one blank record.
    void Assign(std::vector<Record> records) {
        records_ = std::move(records);
        if (records_.empty()) records_.resize(1);
        ++replacements_;
    }
    // How often the whole collection was replaced: a reader that stops before
    // it replaces anything leaves the count as it was.
    std::uint32_t Replacements() const { return replacements_; }

private:
    std::vector<Record> records_;
    std::uint32_t replacements_ = 0;
};

// The largest count a collection reaches (counts are 16-bit signed).
inline constexpr int kMaxRecords = 32767;

// The document: the records, their item labels and the label check boxes
// (what the project file keeps).
struct SurveyData {
    RecordList<SurveyLine> lines;
    RecordList<SurveyPoint> points;
    RecordList<SurveyText> texts;
    std::uint32_t labelMask = 1;  // bit 0 description, bit i item i
    ItemLabels itemLabels = DefaultItemLabels();

    std::int16_t lineCount() const { return lines.Count(); }
    std::int16_t pointCount() const { return points.Count(); }
    std::int16_t textCount() const { return texts.Count(); }
};

// Where the surveyor is in the document: the current record of each kind
// (from 1), the buffers the data entry window edits, and the points the
// contour run takes. None of it is saved; the edit session holds it.
struct RecordCursor {
    std::int16_t currentLine = 1;
    std::int16_t currentPoint = 1;
    std::int16_t currentText = 1;
    SurveyLine editLine;
    SurveyPoint editPoint;
    SurveyText editText;
    std::vector<bool> contourUse;  // [0] is point 1
};

// Start-up document: one blank record per collection, labelMask 1, default
// labels.
void InitialiseSurvey(SurveyData& data);
// "新規作成": one blank record per collection, labelMask 1; the labels stay.
void ResetCollections(SurveyData& data);
// Every index 1 and every buffer a copy of its record 1; contourUse stays.
void ResetCursor(const SurveyData& data, RecordCursor& cursor);
// The start-up cursor: ResetCursor, every point used for contours.
void InitialiseCursor(const SurveyData& data, RecordCursor& cursor);
// The index of `kind` 1 and its buffer a copy of record 1 (after its
// collection was read from a file; Area: nothing).
void ResetCursor(const SurveyData& data, RecordCursor& cursor, EditMode kind);

// Load the current record of a kind into its buffer / store the buffer.
void LoadCurrentLine(const SurveyData& data, RecordCursor& cursor);
void LoadCurrentPoint(const SurveyData& data, RecordCursor& cursor);
void LoadCurrentText(const SurveyData& data, RecordCursor& cursor);
void LoadCurrent(const SurveyData& data, RecordCursor& cursor, EditMode kind);
void StoreLine(SurveyData& data, const RecordCursor& cursor);
void StorePoint(SurveyData& data, const RecordCursor& cursor);
void StoreText(SurveyData& data, const RecordCursor& cursor);

// The collection edits of the data entry window, on the collection of
// `kind`. Each returns false and changes nothing when refused (Area mode, or
// a count that would pass 32767); the caller beeps. On success the buffer
// holds a copy of the new current record.
bool AddRecord(SurveyData& data, RecordCursor& cursor, EditMode kind);
bool InsertRecord(SurveyData& data, RecordCursor& cursor, EditMode kind);
struct DeleteResult {
    bool done = false;        // false: refused
    bool wasPlaced = false;   // the deleted record was placed: redraw
};
DeleteResult DeleteRecord(SurveyData& data, RecordCursor& cursor, EditMode kind);

// The count of the collection of `kind` and its current index (Area has
// no collection: a count of 1 and the point index).
int RecordCount(const SurveyData& data, EditMode kind);
std::int16_t& CurrentIndex(RecordCursor& cursor, EditMode kind);
inline std::int16_t CurrentIndex(const RecordCursor& cursor, EditMode kind) {
    return CurrentIndex(const_cast<RecordCursor&>(cursor), kind);  // read only
}

// contourUse rebuilt with every point used.
void ResetContourUse(const SurveyData& data, RecordCursor& cursor);

}  // namespace tundrix
