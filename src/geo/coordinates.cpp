#include "geo/coordinates.h"

#include <charconv>
#include <cstring>
#include <cstdlib>
#include <limits>

#include "base/number_text.h"
#include "base/rounding.h"
#include "base/utf8.h"

namespace tundrix {

namespace {

std::int32_t DigitsValue(std::string_view s) {
    std::int32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string_view CodePart(std::string_view code, std::size_t pos, std::size_t len) {
    if (pos >= code.size()) return {};
    return code.substr(pos, len);
}

constexpr std::string_view kNorth = "北緯";
constexpr std::string_view kEast = "東経";

}  // namespace

std::string FixedCode(std::string_view code) {
    std::string s(code.substr(0, 6));
    s.resize(6, ' ');
    return s;
}

std::int32_t MeshRowIndex(std::string_view code) {
    return DigitsValue(CodePart(code, 0, 2)) * 8 + DigitsValue(CodePart(code, 4, 1));
}

std::int32_t MeshColumnIndex(std::string_view code) {
    return DigitsValue(CodePart(code, 2, 2)) * 8 + DigitsValue(CodePart(code, 5, 1));
}

std::string MeshCodeOf(std::int32_t column, std::int32_t row) {
    return std::to_string(row / 8) + std::to_string(column / 8) + std::to_string(row % 8) +
           std::to_string(column % 8);
}

std::string ShiftMeshCode(std::string_view code, std::int64_t dx, std::int64_t dy) {
    auto c = MeshColumnIndex(code) + FloorDiv(dx, 10000);
    auto r = MeshRowIndex(code) + FloorDiv(dy, 10000);
    return MeshCodeOf(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r));
}

std::int16_t WrapOffset(std::int64_t d) { return static_cast<std::int16_t>(FloorMod(d, 10000)); }

GeoPoint MeshToGeo(std::string_view code, std::int32_t x, std::int32_t y) {
    const auto pp = DigitsValue(CodePart(code, 0, 2));
    const auto uu = DigitsValue(CodePart(code, 2, 2));
    const auto q = DigitsValue(CodePart(code, 4, 1));
    const auto v = DigitsValue(CodePart(code, 5, 1));
    GeoPoint g;
    g.longitude = static_cast<std::int32_t>(uu * 36000 + v * 4500 + 3600000 + RoundEven(x * 0.45));
    g.latitude = static_cast<std::int32_t>(pp * 24000 + q * 3000 + RoundEven(y * 0.3));
    return g;
}

std::optional<MeshPoint> GeoToMesh(GeoPoint p) {
    const std::int32_t k = p.longitude / 36000 - 100;
    if (k < 0 || k > 99) return std::nullopt;
    // A latitude outside 0 to 66°40' would give a code that is not six digits
    // (or holds a "-"), which no file could read back.
    if (p.latitude < 0 || p.latitude >= 100 * 24000) return std::nullopt;
    // The two pairs keep two digits each, as the mesh codes do: below 6°40'N
    // or 110°E a bare decimal would give a five-digit code that names another
    // mesh (latitude 0°4' is band 00, not 0).
    // Every part is in range here (0-99, 0-99, 0-7, 0-7): the six digits are
    // written in place, as a point line forms one for every point.
    const std::int32_t band = p.latitude / 24000;
    const char code[6] = {static_cast<char>('0' + band / 10),
                          static_cast<char>('0' + band % 10),
                          static_cast<char>('0' + k / 10),
                          static_cast<char>('0' + k % 10),
                          static_cast<char>('0' + (p.latitude % 24000) / 3000),
                          static_cast<char>('0' + (p.longitude % 36000) / 4500)};
    MeshPoint m;
    m.code.assign(code, sizeof code);
    m.x = static_cast<std::int16_t>(RoundEven((p.longitude % 36000 % 4500) / 0.45));
    m.y = static_cast<std::int16_t>(RoundEven((p.latitude % 24000 % 3000) / 0.3));
    return m;
}

namespace {
struct GeoParts {
    std::int32_t d, m, s, t;
};
// A negative value (outside the quadrant served, but readable) takes its
// degrees by floor division, so that minutes and seconds stay positive and the
// text reads back as the value: -33475 is -1°4′12.5″ (-36000 + 2400 + 125).
GeoParts PartsOf(std::int32_t v) {
    const auto d = static_cast<std::int32_t>(FloorDiv(v, 36000));
    const std::int32_t rest = static_cast<std::int32_t>(FloorMod(v, 36000));
    return {d, rest / 600, (rest % 600) / 10, rest % 10};
}

void AppendGeoLong(std::string& out, std::int32_t v) {
    // Formed in a buffer and appended once: four numbers of at most eleven
    // characters, three marks of at most three bytes, a point.
    const auto p = PartsOf(v);
    char buf[4 * 11 + 3 * 3 + 1];
    char* w = buf;
    const auto number = [&](std::int32_t n) { w = std::to_chars(w, w + 11, n).ptr; };
    const auto mark = [&](std::string_view m) {
        std::memcpy(w, m.data(), m.size());
        w += m.size();
    };
    number(p.d);
    mark("°");
    number(p.m);
    mark("′");
    number(p.s);
    *w++ = '.';
    number(p.t);
    mark("″");
    out.append(buf, static_cast<std::size_t>(w - buf));
}
}  // namespace

std::string FormatGeoLong(std::int32_t v) {
    std::string s;
    AppendGeoLong(s, v);
    return s;
}

void AppendPositionLong(std::string& out, GeoPoint p) {
    out += kNorth;
    AppendGeoLong(out, p.latitude);
    out += kEast;
    AppendGeoLong(out, p.longitude);
}

std::string FormatPositionLong(GeoPoint p) {
    std::string s;
    s.reserve(48);
    AppendPositionLong(s, p);
    return s;
}

std::string FormatGeoShort(std::int32_t v) {
    const auto p = PartsOf(v);
    return std::to_string(p.d) + ":" + std::to_string(p.m) + ":" + std::to_string(p.s) + "." + std::to_string(p.t);
}

std::string FormatPositionShort(GeoPoint p) { return FormatGeoShort(p.latitude) + " " + FormatGeoShort(p.longitude); }

std::array<std::string, 6> SplitGeoForEntry(GeoPoint p) {
    const auto la = PartsOf(p.latitude);
    const auto lo = PartsOf(p.longitude);
    return {std::to_string(la.d), std::to_string(la.m), std::to_string(la.s) + "." + std::to_string(la.t),
            std::to_string(lo.d), std::to_string(lo.m), std::to_string(lo.s) + "." + std::to_string(lo.t)};
}

namespace {
// degrees * 36000 + minutes * 600 + seconds * 10, the seconds product formed
// in single precision as the entry boxes and files define it.
// Plain digits (up to nine), as ParseInt32 reads them; nothing for any other
// text, which ParseInt32 reads itself.
std::optional<std::int32_t> PlainDigits(std::string_view t) {
    if (t.empty() || t.size() > 9) return std::nullopt;
    std::int32_t v = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Digits, a point and digits (fifteen digits at most, one before the point
// at least), as ParseSingle reads them: the integer of the digits and the
// power of ten are both exact doubles, so their quotient is the correctly
// rounded value that the decimal reader gives. Nothing for any other text.
constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

std::optional<float> PlainDecimal(std::string_view t) {
    std::int64_t m = 0;
    int digits = 0, fraction = -1;
    for (const char c : t) {
        if (c == '.' && fraction < 0 && digits > 0) {
            fraction = 0;
        } else if (c >= '0' && c <= '9') {
            // More digits than a double holds exactly: the decimal reader decides.
            if (++digits > 15) return std::nullopt;
            m = m * 10 + (c - '0');
            if (fraction >= 0) ++fraction;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) return std::nullopt;
    return static_cast<float>(double(m) / kTens[fraction < 0 ? 0 : fraction]);
}

std::optional<std::int32_t> CombineValues(std::int32_t d, std::int32_t m, float s) {
    const float tenths = s * 10.0f;
    const double v = double(d) * 36000.0 + double(m) * 600.0 + double(tenths);
    const double r = std::nearbyint(v);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::optional<std::int32_t> Combine(std::string_view deg, std::string_view min, std::string_view sec) {
    auto d = PlainDigits(deg);
    if (!d) d = ParseInt32(deg);
    auto m = PlainDigits(min);
    if (!m) m = ParseInt32(min);
    auto s = PlainDecimal(sec);
    if (!s) s = ParseSingle(sec);
    if (!d || !m || !s) return std::nullopt;
    return CombineValues(*d, *m, *s);
}

}  // namespace


GeoPoint JoinGeoFromEntry(const std::array<std::string, 6>& b) {
    const auto lat = Combine(b[0], b[1], b[2]);
    const auto lon = Combine(b[3], b[4], b[5]);
    if (!lat || !lon) return {0, 0};
    return {*lon, *lat};
}

namespace {

// One part of the long form ("43度3分5.2秒"): the sign is looked for first,
// then the kanji. Returns 0 tenths with `missing` set when a mark is absent.
struct PartResult {
    bool missing = false;
    std::optional<std::int32_t> value;
};

PartResult ParseLongPart(const std::u32string& part) {
    auto find = [&](char32_t sign, char32_t kanji) {
        auto p = part.find(sign);
        if (p == std::u32string::npos) p = part.find(kanji);
        return p;
    };
    const auto dp = find(U'°', U'度');
    const auto mp = find(U'′', U'分');
    const auto sp = find(U'″', U'秒');
    PartResult r;
    if (dp == std::u32string::npos || mp == std::u32string::npos || sp == std::u32string::npos) {
        r.missing = true;
        return r;
    }
    // Marks out of order leave a part of negative length: not a number.
    if (mp < dp || sp < mp) return r;
    r.value = Combine(ToUtf8(part.substr(0, dp)), ToUtf8(part.substr(dp + 1, mp - dp - 1)),
                      ToUtf8(part.substr(mp + 1, sp - mp - 1)));
    return r;
}

// Whether the text is well-formed UTF-8 (no stray, cut or overlong bytes,
// no surrogates): then a search for the marks on the bytes finds what a
// search on the characters finds, at the same character.
bool WellFormedUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 > 0x8F))
            return false;
        i += len;
    }
    return true;
}

// ParseLongPart on the bytes of a well-formed text.
PartResult ParseLongPartBytes(std::string_view part) {
    auto find = [&](std::string_view sign, std::string_view kanji) {
        auto p = part.find(sign);
        std::size_t len = sign.size();
        if (p == std::string_view::npos) {
            p = part.find(kanji);
            len = kanji.size();
        }
        return std::pair{p, len};
    };
    const auto [dp, dl] = find("°", "度");
    const auto [mp, ml] = find("′", "分");
    const auto [sp, sl] = find("″", "秒");
    PartResult r;
    if (dp == std::string_view::npos || mp == std::string_view::npos || sp == std::string_view::npos) {
        r.missing = true;
        return r;
    }
    if (mp < dp || sp < mp) return r;
    r.value = Combine(part.substr(0, dp), part.substr(dp + dl, mp - dp - dl), part.substr(mp + ml, sp - mp - ml));
    return r;
}

// The long form read on the bytes, without a copy into characters: the
// same reading as below for a well-formed text that holds both marks;
// nothing for any other text, which the reading below takes.
std::optional<std::optional<GeoPoint>> ParseLongFormBytes(std::string_view t) {
    const auto p = t.find(kNorth);
    const auto e = t.find(kEast);
    if (p == std::string_view::npos || e == std::string_view::npos || !WellFormedUtf8(t)) return std::nullopt;
    // Nine characters take 36 bytes at most.
    if (t.size() <= 36 && Utf8Length(t) <= 9) return std::optional<GeoPoint>(GeoPoint{0, 0});
    // The marks cannot overlap: "東経" before "北緯" is the only way to have
    // it start within two characters of "北緯".
    if (e < p) return std::optional<GeoPoint>(GeoPoint{0, 0});
    const auto latPart = ParseLongPartBytes(t.substr(p + kNorth.size(), e - p - kNorth.size()));
    const auto lonPart = ParseLongPartBytes(t.substr(e + kEast.size()));
    if (latPart.missing || lonPart.missing) return std::optional<GeoPoint>(GeoPoint{0, 0});
    if (!latPart.value || !lonPart.value) return std::optional<GeoPoint>(std::nullopt);
    return std::optional<GeoPoint>(GeoPoint{*lonPart.value, *latPart.value});
}

// The long form as the files write it, read in one walk to its value; every
// mark is the first of its kind in its part, as the searches of
// ParseLongPartBytes find.
class WrittenLongForm {
public:
    WrittenLongForm(std::string_view t, const LongFormMarks& marks) : t_(t), marks_(marks) {}

    std::optional<GeoPoint> Read(std::size_t& length) {
        std::optional<std::int32_t> lat, lon;
        if (!Mark(marks_.north) || !Part(lat) || !Mark(marks_.east) || !Part(lon)) return std::nullopt;
        if (!lat || !lon) return std::nullopt;
        length = at_;
        return GeoPoint{*lon, *lat};
    }

private:
    bool Mark(std::string_view mark) {
        // Marks are a few bytes: compared here rather than by a call, the
        // marks of the files (two and four bytes) as one word.
        const std::size_t n = mark.size();
        if (t_.size() - at_ < n) return false;
        const char* at = t_.data() + at_;
        if (n == 2) {
            std::uint16_t a, b;
            std::memcpy(&a, at, 2);
            std::memcpy(&b, mark.data(), 2);
            if (a != b) return false;
        } else if (n == 4) {
            std::uint32_t a, b;
            std::memcpy(&a, at, 4);
            std::memcpy(&b, mark.data(), 4);
            if (a != b) return false;
        } else {
            for (std::size_t i = 0; i < n; ++i)
                if (at[i] != mark[i]) return false;
        }
        at_ += n;
        return true;
    }
    // One or more digits, their value and how many. The value of more than
    // sixteen digits is not used (they fail below).
    int Digits(std::int64_t& value) {
        const char* const from = t_.data() + at_;
        const char* const end = t_.data() + t_.size();
        const char* p = from;
        std::uint64_t v = 0;
        for (; p < end && static_cast<unsigned char>(*p - '0') < 10; ++p) v = v * 10 + static_cast<unsigned>(*p - '0');
        value = static_cast<std::int64_t>(v);
        at_ += static_cast<std::size_t>(p - from);
        return static_cast<int>(p - from);
    }
    // Digits only, and no more of them than the plain readers take (nine for
    // degrees and minutes, fifteen for the seconds): then the values are
    // those Combine reads, without the decimal reader, and every mark is the
    // first of its kind in its part, as the searches of ParseLongPartBytes
    // find.
    bool Part(std::optional<std::int32_t>& value) {
        std::int64_t d = 0, m = 0, whole = 0, fraction = 0;
        const int dn = Digits(d);
        if (dn < 1 || dn > 9 || !Mark(marks_.degrees)) return false;
        const int mn = Digits(m);
        if (mn < 1 || mn > 9 || !Mark(marks_.minutes)) return false;
        const int wn = Digits(whole);
        int fn = 0;
        if (wn < 1) return false;
        if (at_ < t_.size() && t_[at_] == '.') {
            ++at_;
            fn = Digits(fraction);
            if (fn < 1) return false;
        }
        if (wn + fn > 15 || !Mark(marks_.seconds)) return false;
        // Seconds as the files write them, with one decimal or none, below
        // 2^23 tenths: the float steps of CombineValues give those tenths
        // exactly, so the sum is whole numbers throughout.
        if (fn <= 1) {
            const std::int64_t tenths = whole * 10 + fraction;
            if (tenths < (std::int64_t{1} << 23)) {
                const std::int64_t v = d * 36000 + m * 600 + tenths;
                value = v <= std::numeric_limits<std::int32_t>::max() ? std::optional<std::int32_t>(static_cast<std::int32_t>(v))
                                                                       : std::nullopt;
                return true;
            }
        }
        // As PlainDecimal: the integer of all the digits over a power of ten.
        std::int64_t digits = whole;
        for (int i = 0; i < fn; ++i) digits *= 10;
        const auto seconds = static_cast<float>(double(digits + fraction) / kTens[fn]);
        value = CombineValues(static_cast<std::int32_t>(d), static_cast<std::int32_t>(m), seconds);
        return true;
    }

    std::string_view t_;
    const LongFormMarks& marks_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<GeoPoint> ReadWrittenLongForm(std::string_view text, const LongFormMarks& marks, std::size_t& length) {
    return WrittenLongForm(text, marks).Read(length);
}

std::optional<GeoPoint> ParsePositionText(std::string_view text) {
    std::size_t length = 0;
    if (const auto written = ReadWrittenLongForm(text, kUtf8LongFormMarks, length); written && length == text.size())
        return written;
    if (const auto longForm = ParseLongFormBytes(text)) return *longForm;
    const std::u32string t = FromUtf8(text);
    const std::u32string north = FromUtf8(kNorth);
    const std::u32string east = FromUtf8(kEast);
    const auto p = t.find(north);
    const auto e = t.find(east);
    const auto n = t.size();
    if (p == std::u32string::npos && e == std::u32string::npos) {
        if (n != 18) return GeoPoint{0, 0};
        // Character 9 is a separator of any kind and is not looked at.
        const auto part = [&](std::size_t pos, std::size_t len) { return ToUtf8(t.substr(pos, len)); };
        const auto lat = Combine(part(0, 2), part(2, 2), part(4, 4));
        const auto lon = Combine(part(9, 3), part(12, 2), part(14, 4));
        if (!lat || !lon) return std::nullopt;
        return GeoPoint{*lon, *lat};
    }
    if (p == std::u32string::npos || e == std::u32string::npos || n <= 9) return GeoPoint{0, 0};
    // "東経" before "北緯" would give the latitude a negative length.
    if (e < p + 2) return GeoPoint{0, 0};
    const auto latPart = ParseLongPart(t.substr(p + 2, e - p - 2));
    const auto lonPart = ParseLongPart(t.substr(e + 2));
    if (latPart.missing || lonPart.missing) return GeoPoint{0, 0};
    if (!latPart.value || !lonPart.value) return std::nullopt;
    return GeoPoint{*lonPart.value, *latPart.value};
}

}  // namespace tundrix
