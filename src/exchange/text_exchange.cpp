/*
 * Converts table records to and from two text formats, CSV and SIMA. The writers build UTF-8 text
 * with CR LF line ends from an OutTable, add notes to the ExchangeResult for records they leave
 * out, and then encode it: CSV becomes CP932 or UTF-8 with a byte-order mark, and SIMA is always
 * CP932. ReadCsvText decodes the bytes and splits them into rows with SplitCsv. It then finds the
 * coordinate columns from the header or from --columns, and turns each later row into an
 * ImportedRecord, projecting plane values through PlaneProjection. ReadSimaText reads only the A01
 * lines, decoding each one alone. Both readers stop at the first bad row with a Failure that names
 * the file and line.
 */
#include "exchange/text_exchange.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "files/text_file.h"

namespace tundrix {

using namespace exchange_detail;

namespace {

// Quotes a field only when it holds a comma, quote, CR or LF, doubling each quote inside. For
// example, a"b becomes "a""b", while abc comes back unchanged.
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Any kind other than Text or Line is written as "point".
const char* KindWord(RecordKind k) { return k == RecordKind::Text ? "text" : k == RecordKind::Line ? "line" : "point"; }

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte asks for. The value 9 marks a byte
        // that cannot begin a character, such as a lone continuation byte or 0xF8 and above.
        const std::size_t n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        // For n > 0, the last continuation byte s[i + n] must lie inside s. The extra 1 when n is
        // 0 keeps this test false for ASCII, because i < size there.
        if (n == 9 || i + n >= s.size() + (n == 0 ? 1 : 0)) return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// The text of a file as UTF-8: a byte-order mark or valid UTF-8 says UTF-8,
// anything else is read as CP932. Nothing when it is neither.
std::optional<std::string> DecodeText(std::string_view bytes, std::size_t* errorOffset) {
    // The mark is removed so that it does not stay glued to the first header name, where
    // FindColumn would then miss it.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (IsUtf8(bytes)) return std::string(bytes);
    // ReadCsvText reports the offset written here as a 1-based byte number.
    return DecodeCp932(bytes, errorOffset);
}

// One CSV row: its fields and the line it begins on.
struct CsvRow {
    std::vector<std::string> fields;
    // The 1-based line on which the row begins. A quoted field with line breaks makes the later
    // rows begin further down.
    int line = 0;
};

// Splits CSV text (RFC 4180: quotes around a field, "" inside one; CR LF or
// LF). False, with the line, on a quote left open.
bool SplitCsv(std::string_view text, std::vector<CsvRow>& rows, int& badLine) {
    std::size_t i = 0;
    int line = 1;
    while (i < text.size()) {
        CsvRow row;
        row.line = line;
        std::string field;
        bool done = false;
        while (!done) {
            field.clear();
            // A quoted field runs to its closing quote. Any text after that quote, up to the next
            // comma or line end, is appended as it is, so "ab"c gives abc.
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= text.size()) {
                        badLine = row.line;
                        return false;
                    }
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Newlines inside quotes are counted so that the line numbers of later rows
                    // stay right.
                    if (text[i] == '\n') ++line;
                    field += text[i++];
                }
                while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') field += text[i++];
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') field += text[i++];
            }
            row.fields.push_back(field);
            // Text that ends without a line end finishes the row. A trailing comma has already
            // pushed one more empty field, so "a," gives a and an empty field.
            if (i >= text.size()) {
                done = true;
            } else if (text[i] == ',') {
                ++i;
            } else {
                // CR LF, a lone CR and a lone LF each end the row and count as one line.
                if (text[i] == '\r') ++i;
                if (i < text.size() && text[i] == '\n') ++i;
                ++line;
                done = true;
            }
        }
        // An empty line, or one holding only blanks, is dropped. The line counter has already
        // moved past it.
        const bool blank = row.fields.size() == 1 && Trim(row.fields[0]).empty();
        if (!blank) rows.push_back(std::move(row));
    }
    // Empty text returns true with no rows, which ReadCsvText reports as a missing header.
    return true;
}

// The position of a header name among the wanted names (ASCII case not counting).
int FindColumn(const std::vector<std::string>& header, std::initializer_list<const char*> names) {
    // The names are tried in their listed order, so the first listed name that is present wins,
    // wherever it stands in the header. Only ASCII letters are folded, so 経度 must match exactly
    // after trimming. The result is -1 when nothing matches.
    for (const char* want : names)
        for (std::size_t i = 0; i < header.size(); ++i)
            if (LowerAscii(Trim(header[i])) == LowerAscii(want)) return static_cast<int>(i);
    return -1;
}

// A --columns entry: a 1-based number or a header name.
int ColumnNamed(const std::vector<std::string>& header, const std::string& entry) {
    // An entry that is a whole number from 1 to 10000 is a position, so "3" gives index 2.
    // Anything else, such as "0" or "2.5", is looked up as a header name. The caller checks the
    // index against the header width.
    if (const auto n = ParseNumber(entry); n && *n >= 1 && *n == static_cast<int>(*n) && *n <= 10000)
        return static_cast<int>(*n) - 1;
    return FindColumn(header, {entry.c_str()});
}

// Splits at every comma and trims each piece, with no quoting. So "a,,b" gives three pieces with
// an empty middle one, and an empty string gives one empty piece.
std::vector<std::string> SplitComma(const std::string& s) {
    std::vector<std::string> v;
    std::size_t start = 0;
    for (;;) {
        const auto c = s.find(',', start);
        v.push_back(Trim(s.substr(start, c == std::string::npos ? std::string::npos : c - start)));
        if (c == std::string::npos) break;
        start = c + 1;
    }
    return v;
}

}  // namespace

bool WriteCsv(const OutTable& table, bool plane, TextEncoding encoding, std::string& bytes, ExchangeResult& result) {
    std::vector<std::string> header = {"name", "kind", "description", "colorIndex"};
    if (plane) {
        header.push_back("X");
        header.push_back("Y");
    } else {
        header.push_back("longitude");
        header.push_back("latitude");
    }
    for (const auto& n : table.itemNames) header.push_back(n);
    std::string text;
    const auto row = [&](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + CsvField(fields[i]);
        text += "\r\n";
    };
    row(header);
    // number counts only the rows written, so the name column runs 1, 2, 3 with no gaps where
    // lines were skipped.
    int number = 0, lines = 0;
    for (const auto& r : table.records) {
        if (r.kind == RecordKind::Line) {
            ++lines;
            continue;
        }
        std::vector<std::string> f = {std::to_string(++number), KindWord(r.kind), r.text, std::to_string(r.colorIndex)};
        if (plane) {
            // Only the first vertex is written. The pair holds the east value (longitude) first
            // and the north value second. Plane X is north, so it takes .second. Plane values get
            // 3 digits and degrees get 8.
            f.push_back(DecimalText(r.xy[0].second, 3));
            f.push_back(DecimalText(r.xy[0].first, 3));
        } else {
            f.push_back(DecimalText(r.xy[0].first, 8));
            f.push_back(DecimalText(r.xy[0].second, 8));
        }
        for (const auto& n : table.itemNames) {
            std::string v;
            // When an item name repeats, the last value wins. A record without the item gets an
            // empty cell.
            for (const auto& [name, value] : r.items)
                if (name == n) v = value;
            f.push_back(v);
        }
        row(f);
    }
    if (lines > 0) result.notes.push_back("lines left out (csv holds points and texts): " + std::to_string(lines));
    if (encoding == TextEncoding::Cp932) {
        std::size_t at = 0;
        const auto enc = EncodeCp932(text, &at);
        if (!enc) {
            // at is the byte where encoding stopped. The newlines before it plus one give the
            // 1-based row, with the header as row 1, so a failure in the first record is reported
            // as row 2.
            const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
            result.status = Failure{"row " + std::to_string(line) + " holds a character CP932 cannot hold (use --encoding utf8)"};
            return false;
        }
        bytes = *enc;
    } else {
        // DecodeText strips this mark again when the file is read back.
        bytes = "\xEF\xBB\xBF" + text;
    }
    return true;
}

bool WriteSima(const OutTable& table, std::string& bytes, ExchangeResult& result) {
    std::string text = "G00,01,tundrix,\r\nZ00,座標ﾃﾞｰﾀ,\r\nA00,\r\n";
    int number = 0, others = 0, changed = 0;
    for (const auto& r : table.records) {
        if (r.kind != RecordKind::Point) {
            ++others;
            continue;
        }
        std::string name = r.text;
        // A comma would split the A01 record into extra fields on reading, so it is written as a
        // blank instead.
        if (name.find(',') != std::string::npos) {
            std::replace(name.begin(), name.end(), ',', ' ');
            ++changed;
        }
        std::string z;
        // Z comes from the item 標高 only when it parses as a number; otherwise the Z field is left
        // empty.
        for (const auto& [n, v] : r.items)
            if (n == "標高")
                if (const auto h = ParseNumber(v)) z = DecimalText(*h, 3);
        // X (north, .second) is written before Y (east, .first), the order in which ReadSimaText
        // takes fields 3 and 4 back.
        text += "A01," + std::to_string(++number) + "," + name + "," + DecimalText(r.xy[0].second, 3) + "," +
                DecimalText(r.xy[0].first, 3) + "," + z + ",\r\n";
    }
    text += "A99,\r\n";
    if (others > 0) result.notes.push_back("lines and texts left out (sima holds points): " + std::to_string(others));
    if (changed > 0) result.notes.push_back("names whose commas were written as blanks: " + std::to_string(changed));
    std::size_t at = 0;
    const auto enc = EncodeCp932(text, &at);
    if (!enc) {
        // The count includes the three header lines, so a failure in the first A01 record is
        // reported as record 4.
        const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
        result.status = Failure{"record " + std::to_string(line) + " holds a character CP932 cannot hold"};
        return false;
    }
    bytes = *enc;
    return true;
}

ReadRecords ReadCsvText(std::string_view bytes, const std::string& name, const ImportOptions& options) {
    ReadRecords out;
    std::size_t at = 0;
    const auto text = DecodeText(bytes, &at);
    if (!text) {
        out.result.status = Failure{name + ": neither UTF-8 nor CP932 (byte " + std::to_string(at + 1) + ")"};
        return out;
    }
    std::vector<CsvRow> rows;
    int bad = 0;
    if (!SplitCsv(*text, rows, bad)) {
        out.result.status = Failure{name + ":" + std::to_string(bad) + ": a quote is not closed"};
        return out;
    }
    if (rows.empty()) {
        out.result.status = Failure{name + ": no header row"};
        return out;
    }
    const auto& header = rows[0].fields;
    int cx = -1, cy = -1, cname = -1;  // cx: longitude or plane Y (east); cy: latitude or plane X (north)
    // Zone 0 means that the file holds degrees.
    const bool plane = options.zone != 0;
    if (!options.columns.empty()) {
        const auto cols = SplitComma(options.columns);
        if (cols.size() < 2 || cols.size() > 3) {
            out.result.status = Failure{"--columns names two or three columns: x,y[,name] or lon,lat[,name]"};
            return out;
        }
        const int a = ColumnNamed(header, cols[0]), b = ColumnNamed(header, cols[1]);
        // ColumnNamed can return a position beyond the header, so the larger index is checked
        // against the header width here.
        if (a < 0 || b < 0 || static_cast<std::size_t>(std::max(a, b)) >= header.size()) {
            out.result.status = Failure{name + ": --columns names a column the header does not have"};
            return out;
        }
        // Plane: X (north) then Y (east); degrees: longitude then latitude.
        if (plane) { cy = a; cx = b; } else { cx = a; cy = b; }
        // The optional third entry names the description column.
        if (cols.size() == 3) {
            cname = ColumnNamed(header, cols[2]);
            if (cname < 0) {
                out.result.status = Failure{name + ": --columns names a column the header does not have"};
                return out;
            }
        }
    } else if (plane) {
        // Plane X is north, so it is stored in cy.
        cy = FindColumn(header, {"X", "x座標", "X座標"});
        cx = FindColumn(header, {"Y", "y座標", "Y座標"});
    } else {
        cx = FindColumn(header, {"longitude", "lon", "lng", "long", "経度"});
        cy = FindColumn(header, {"latitude", "lat", "緯度"});
    }
    if (cx < 0 || cy < 0) {
        std::string why = name + ": no " + std::string(plane ? "X and Y" : "longitude and latitude") +
                          " columns in the header (name them with --columns)";
        if (!plane && FindColumn(header, {"X"}) >= 0) why += "; X/Y columns need --zone";
        out.result.status = Failure{std::move(why)};
        return out;
    }
    // Without a third --columns entry, the description comes from the first of these names that is
    // present. WriteCsv's "name" column holds only a running number, so it is used only when no
    // description column exists.
    if (cname < 0) cname = FindColumn(header, {"description", "name", "名称", "名前", "点名", "説明"});
    const int ckind = FindColumn(header, {"kind", "種別"});
    const int ccolor = FindColumn(header, {"colorIndex", "color", "色"});
    // This column is left out of the extra fields below.
    const int cnumber = FindColumn(header, {"name"});
    std::unique_ptr<PlaneProjection> projection;
    if (plane) {
        projection = std::make_unique<PlaneProjection>();
        if (!projection->Ready()) {
            out.result.status = Failure{projection->Problem()};
            return out;
        }
    }
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const auto& f = rows[r].fields;
        // A cell missing from a short row reads as empty, so a short row fails as "not a number"
        // in a coordinate column.
        const auto cell = [&](int c) { return c >= 0 && static_cast<std::size_t>(c) < f.size() ? f[static_cast<std::size_t>(c)] : std::string(); };
        const std::string where = name + ":" + std::to_string(rows[r].line);
        const auto x = ParseNumber(cell(cx)), y = ParseNumber(cell(cy));
        if (!x || !y) {
            const int c = !x ? cx : cy;
            out.result.status = Failure{where + ": \"" + cell(c) + "\" in column " +
                                        header[static_cast<std::size_t>(c)] + " is not a number"};
            return out;
        }
        ImportedRecord rec;
        rec.where = where;
        if (plane) {
            // The projection takes north X first and east Y second, the same order as the SIMA
            // reader.
            const auto d = projection->ToGeographic(options.zone, {*y, *x});
            if (!d) {
                out.result.status = Failure{where + ": X/Y is no place in zone " + std::to_string(options.zone)};
                return out;
            }
            rec.vertices.push_back(*d);
        } else {
            // Longitude is accepted up to 360 as well as down to -180.
            if (*x < -180 || *x > 360 || *y < -90 || *y > 90) {
                out.result.status = Failure{where + ": longitude/latitude out of range"};
                return out;
            }
            rec.vertices.push_back({*x, *y});
        }
        // Only "text", in any ASCII case, changes the kind. Any other word keeps the record's
        // default kind.
        if (LowerAscii(Trim(cell(ckind))) == "text") rec.kind = RecordKind::Text;
        rec.description = cell(cname);
        if (ccolor >= 0) {
            const auto c = ParseNumber(cell(ccolor));
            // Only a whole number from 0 to 6 is taken. Any other colour keeps the default without
            // failing the read.
            if (c && *c >= 0 && *c <= 6 && *c == static_cast<int>(*c)) rec.colorIndex = static_cast<std::int16_t>(*c);
        }
        // Text records carry no extra fields. For a point, every column not used above becomes a
        // field named by its trimmed header, so WriteCsv's item columns come back as items.
        if (rec.kind == RecordKind::Point) {
            for (std::size_t c = 0; c < header.size(); ++c) {
                const int ci = static_cast<int>(c);
                if (ci == cx || ci == cy || ci == cname || ci == ckind || ci == ccolor || ci == cnumber) continue;
                rec.fields.emplace_back(Trim(header[c]), c < f.size() ? f[c] : std::string());
            }
        }
        out.records.push_back(std::move(rec));
    }
    return out;
}

ReadRecords ReadSimaText(std::string_view bytes, const std::string& name, const ImportOptions& options) {
    ReadRecords out;
    if (!IsPlaneZone(options.zone)) {
        out.result.status = Failure{name + ": sima holds plane coordinates: give the zone (--zone 11, 12 or 13)"};
        return out;
    }
    PlaneProjection projection;
    if (!projection.Ready()) {
        out.result.status = Failure{projection.Problem()};
        return out;
    }
    std::size_t start = 0;
    int line = 0;
    // Splits the raw bytes at LF before any decoding. line counts every line, including the ones
    // skipped.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view raw = bytes.substr(start, end - start);
        start = end + 1;
        ++line;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // The test compares raw bytes, which works because "A01," is ASCII in CP932. All other
        // records are ignored.
        if (raw.substr(0, 4) != "A01,") continue;
        const std::string where = name + ":" + std::to_string(line);
        const auto text = DecodeCp932(raw);
        if (!text) {
            out.result.status = Failure{where + ": not CP932 text"};
            return out;
        }
        // The fields are "A01", number, name, X, Y and Z. The writer's trailing comma gives one
        // more empty piece, and an empty Z field adds no 標高.
        const auto f = SplitComma(*text);
        if (f.size() < 5) {
            out.result.status = Failure{where + ": an A01 record has number, name, X, Y (and Z)"};
            return out;
        }
        const auto x = ParseNumber(f[3]), y = ParseNumber(f[4]);
        if (!x || !y) {
            out.result.status = Failure{where + ": \"" + (!x ? f[3] : f[4]) + "\" is not a number"};
            return out;
        }
        const auto d = projection.ToGeographic(options.zone, {*x, *y});
        if (!d) {
            out.result.status = Failure{where + ": X/Y is no place in zone " + std::to_string(options.zone)};
            return out;
        }
        ImportedRecord rec;
        rec.where = where;
        rec.vertices.push_back(*d);
        // When the name is empty, the point number becomes the description.
        rec.description = f[2].empty() ? f[1] : f[2];
        rec.fields.emplace_back("点番号", f[1]);
        if (f.size() > 5 && !f[5].empty()) {
            const auto z = ParseNumber(f[5]);
            if (!z) {
                out.result.status = Failure{where + ": \"" + f[5] + "\" is not a number"};
                return out;
            }
            // Z is kept as text under 標高, the item that WriteSima takes Z from.
            rec.fields.emplace_back("標高", f[5]);
        }
        out.records.push_back(std::move(rec));
    }
    return out;
}

}  // namespace tundrix
