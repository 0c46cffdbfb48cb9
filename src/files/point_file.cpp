#include "files/point_file.h"

#include <charconv>

#include "files/cp932_cache.h"
#include "files/field_views.h"
#include "files/record_lines.h"

namespace tundrix {

const char* const kPointHeaderStart = "位置,二次メッシュコード,正規化座標X,正規化座標Y,カラーインデックス,説明,";

namespace {

constexpr int kFullFields = 16;
constexpr int kShortFields = 13;

std::string JoinLabels(const ItemLabels& labels) {
    std::string s;
    for (int i = 0; i < kItemCount; ++i) {
        if (i > 0) s += ',';
        s += labels[static_cast<std::size_t>(i)];
    }
    return s;
}

// Lines are appended piece by piece: a file holds up to 32767 of them.
void AppendField(std::string& s, std::string_view field) {
    s += ',';
    s += field;
}

void AppendNumber(std::string& s, std::int32_t v) {
    char buf[12];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s += ',';
    s.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

template <typename Point>
void AppendFullLine(std::string& s, const Point& p) {
    AppendPositionLong(s, p.position.Geo());
    AppendField(s, p.position.meshCode);
    AppendNumber(s, p.position.normX);
    AppendNumber(s, p.position.normY);
    AppendNumber(s, p.colorIndex);
    AppendField(s, p.description);
    for (const auto& item : p.items) AppendField(s, item);
}

template <typename Point>
void AppendShortLine(std::string& s, const Point& p) {
    AppendPositionLong(s, p.position.Geo());
    for (const auto& item : p.items) AppendField(s, item);
    AppendField(s, p.description);
    AppendNumber(s, p.colorIndex);
}

// Fields: SplitResult or FieldViews.
// `written`: the position of field 1, already read from the line's bytes.
// Point: SurveyPoint, or PointView viewing the fields.
template <typename Fields, typename Point>
bool FillFull(TextLineReader& in, const Fields& f, Point& p, ReadFault* fault, const GeoPoint* written = nullptr) {
    if (written || !f[1].empty()) {
        GeoPoint g;
        if (written) g = *written;
        else if (!TakePosition(in, f[1], g, "position", fault)) return false;
        p.position.longitude = g.longitude;
        p.position.latitude = g.latitude;
    }
    if (!f[2].empty()) p.position.meshCode = f[2];
    if (!f[3].empty() && !TakeInt16(in, f[3], p.position.normX, "normalised X", fault)) return false;
    if (!f[4].empty() && !TakeInt16(in, f[4], p.position.normY, "normalised Y", fault)) return false;
    if (!f[5].empty() && !TakeInt16(in, f[5], p.colorIndex, "colour index", fault)) return false;
    p.description = f[6];
    for (int i = 0; i < kItemCount; ++i) p.items[static_cast<std::size_t>(i)] = f[7 + i];
    return true;
}

template <typename Fields, typename Point>
bool FillShort(TextLineReader& in, const Fields& f, Point& p, ReadFault* fault, const GeoPoint* written = nullptr) {
    if (written || !f[1].empty()) {
        GeoPoint g;
        if (written) g = *written;
        else if (!TakePosition(in, f[1], g, "position", fault)) return false;
        p.position.longitude = g.longitude;
        p.position.latitude = g.latitude;
        if (g.longitude != 0 && g.latitude != 0) {
            // The short layout keeps no grid form: derive it. A longitude
            // outside 100 to 199 degrees leaves the point unplaced.
            if (const auto mesh = GeoToMesh(g)) {
                p.position.meshCode = mesh->code;
                p.position.normX = mesh->x;
                p.position.normY = mesh->y;
            }
        }
    }
    if (p.position.meshCode.empty()) NoteRemark(fault, in.LineNumber(), "no position: read as an unplaced point");
    for (int i = 0; i < kItemCount; ++i) p.items[static_cast<std::size_t>(i)] = f[2 + i];
    p.description = f[12];
    if (!f[13].empty() && !TakeInt16(in, f[13], p.colorIndex, "colour index", fault)) return false;
    return true;
}

enum class ReadOutcome { Ok, HeaderRefused, Failed };

// The long form's marks as CP932 bytes, when they decode to the marks the
// position reader looks for; else none, and every line is decoded whole.
const LongFormMarks* Cp932LongFormMarks() {
    static const LongFormMarks marks{"\x96\x6B\x88\xDC", "\x93\x8C\x8C\x6F", "\x81\x8B", "\x81\x8C", "\x81\x8D"};
    static const bool same = [] {
        const std::pair<std::string_view, std::string_view> pairs[] = {
            {marks.north, kUtf8LongFormMarks.north},     {marks.east, kUtf8LongFormMarks.east},
            {marks.degrees, kUtf8LongFormMarks.degrees}, {marks.minutes, kUtf8LongFormMarks.minutes},
            {marks.seconds, kUtf8LongFormMarks.seconds}};
        for (const auto& [bytes, utf8] : pairs) {
            const auto decoded = DecodeCp932(bytes);
            if (!decoded || *decoded != utf8) return false;
        }
        return true;
    }();
    return same ? &marks : nullptr;
}

// A record line: the position as the files write it is read straight from
// the line's bytes, and only the rest of the line is decoded.
struct PointLineText {
    std::string text;  // the decoded line, or with `written` the part after the position (from its comma on)
    bool hasWritten = false;
    GeoPoint written;
    bool empty() const { return !hasWritten && text.empty(); }
    const GeoPoint* Written() const { return hasWritten ? &written : nullptr; }
};

// ReadSectionLine for record lines: the same faults, at the same lines.
bool ReadPointLineText(TextLineReader& in, PointLineText& line, ReadFault* fault) {
    std::string_view raw;
    if (!ReadSectionRawLine(in, raw, fault)) return false;
    std::string_view rest = raw;
    line.hasWritten = false;
    if (const LongFormMarks* marks = Cp932LongFormMarks()) {
        // Its bytes are digits, points and whole marks: CP932 that decodes
        // to the form itself, which ends at the first comma.
        std::size_t length = 0;
        if (const auto g = ReadWrittenLongForm(raw, *marks, length); g && (length == raw.size() || raw[length] == ',')) {
            line.hasWritten = true;
            line.written = *g;
            rest.remove_prefix(length);
        }
    }
    if (in.DecodeLine(rest, line.text)) return true;
    NoteLineNotCp932(in, raw, fault);
    return false;
}

template <typename Sink>
ReadOutcome ReadFull(TextLineReader& in, ItemLabels& labels, int linesToRead, Sink& sink, ReadFault* fault) {
    std::string text;
    if (!ReadSectionLine(in, text, fault)) return ReadOutcome::Failed;
    const auto header = splitFields(text, kFullFields);
    if (header.count < kFullFields) {
        NoteFault(fault, in.LineNumber(), "point header has fewer than 16 fields");
        return ReadOutcome::HeaderRefused;
    }
    for (int i = 0; i < kItemCount; ++i) labels[static_cast<std::size_t>(i)] = header[7 + i];
    // The fields after the position are those of the line: it holds no comma.
    const auto fill = [&](const PointLineText& record, auto& p) {
        return FillFull(in, SplitFieldViews<kFullFields>(record.text), p, fault, record.Written());
    };
    PointLineText line;
    const bool ok = ReadRecordTextsTo(in, linesToRead, "points", sink, fault, line, ReadPointLineText, fill);
    return ok ? ReadOutcome::Ok : ReadOutcome::Failed;
}

template <typename Sink>
ReadOutcome ReadShort(TextLineReader& in, ItemLabels& labels, Sink& sink, ReadFault* fault) {
    std::string text;
    if (!ReadSectionLine(in, text, fault)) return ReadOutcome::Failed;
    const auto first = splitFields(text, kShortFields);
    GeoPoint g;
    if (!TakePosition(in, first[1], g, "position", fault)) return ReadOutcome::Failed;
    if (g.longitude != 0 && g.latitude != 0) {
        if (!FillShort(in, first, sink.Begin(), fault)) return ReadOutcome::Failed;
        sink.End();
    } else {
        for (int i = 0; i < kItemCount; ++i) {
            const std::string& label = first[1 + i];
            if (!label.empty()) labels[static_cast<std::size_t>(i)] = label;
        }
    }
    // The short layout always reads to the end of the file, which may come
    // right after the first line.
    const auto fill = [&](const PointLineText& record, auto& p) {
        return FillShort(in, SplitFieldViews<kShortFields>(record.text), p, fault, record.Written());
    };
    PointLineText line;
    const bool ok = in.AtEnd() || ReadRecordTextsTo(in, -1, "points", sink, fault, line, ReadPointLineText, fill);
    return ok ? ReadOutcome::Ok : ReadOutcome::Failed;
}

template <typename Sink>
ReadOutcome ReadPoints(TextLineReader& in, ItemLabels& labels, std::string_view extension, int linesToRead,
                       Sink& sink, ReadFault* fault) {
    return IsShortPointLayout(extension) ? ReadShort(in, labels, sink, fault)
                                         : ReadFull(in, labels, linesToRead, sink, fault);
}

}  // namespace

bool IsShortPointLayout(std::string_view extension) {
    if (extension.size() != 3) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(extension[0]) == 'c' && lower(extension[1]) == 's' && lower(extension[2]) == 'v';
}

bool writePointHeader(TextLineWriter& out, const ItemLabels& labels, std::string_view extension) {
    const std::string joined = JoinLabels(labels);
    return out.WriteLine(IsShortPointLayout(extension) ? joined : kPointHeaderStart + joined);
}

void AppendPointLine(std::string& line, const SurveyPoint& p, std::string_view extension) {
    if (IsShortPointLayout(extension)) AppendShortLine(line, p);
    else AppendFullLine(line, p);
}

void AppendPointLine(std::string& line, const PointView& p, std::string_view extension) {
    if (IsShortPointLayout(extension)) AppendShortLine(line, p);
    else AppendFullLine(line, p);
}

bool writePointSection(TextLineWriter& out, const SurveyData& data, std::string_view extension) {
    if (!writePointHeader(out, data.itemLabels, extension)) return false;
    std::string line;  // its room kept from point to point
    for (const auto& p : data.points.Raw()) {
        if (!isPlaced(p)) continue;
        line.clear();
        AppendPointLine(line, p, extension);
        if (!out.WriteLine(line)) return false;
    }
    return true;
}

PointLineRead readPointLine(std::string_view bytes, std::string_view extension, PointView& p, std::string& text,
                            const std::string* decoded) {
    // As the reader takes a line: not too long, CP932 throughout.
    if (bytes.size() > kMaxLineBytes) return PointLineRead::Failed;
    if (!decoded) {
        if (!DecodeCp932CachedInto(bytes, text)) {
            auto whole = DecodeCp932(bytes);
            if (!whole) return PointLineRead::Failed;
            text = std::move(*whole);
        }
        decoded = &text;
    }
    if (decoded->empty()) return PointLineRead::Empty;
    p = PointView{};
    auto none = TextLineReader::FromBytes({});  // faults are not noted: no line number needed
    const bool filled = IsShortPointLayout(extension)
                            ? FillShort(none, SplitFieldViews<kShortFields>(*decoded), p, nullptr)
                            : FillFull(none, SplitFieldViews<kFullFields>(*decoded), p, nullptr);
    return filled ? PointLineRead::Record : PointLineRead::Failed;
}

bool readPointSection(TextLineReader& in, SurveyData& data, std::string_view extension, int linesToRead,
                      ReadFault* fault) {
    std::vector<SurveyPoint> read;
    KeepRecords<SurveyPoint> sink(read);
    const auto outcome = ReadPoints(in, data.itemLabels, extension, linesToRead, sink, fault);
    if (outcome != ReadOutcome::Ok) {
        // A full-layout header that is too short changes nothing at all.
        if (outcome == ReadOutcome::Failed) data.points.Assign({});
        return false;
    }
    if (!read.empty()) data.points.Assign(std::move(read));
    return true;
}

bool scanPointSection(TextLineReader& in, ItemLabels& labels, std::string_view extension, int linesToRead,
                      const std::function<void(const PointView&)>& take, ReadFault* fault) {
    PassRecords<PointView, const std::function<void(const PointView&)>> sink(take);
    return ReadPoints(in, labels, extension, linesToRead, sink, fault) == ReadOutcome::Ok;
}

}  // namespace tundrix
