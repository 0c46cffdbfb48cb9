#include "files/cp932_cache.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tundrix {
namespace {

// One conversion descriptor, opened once.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in` to `out` (at most `room` bytes); false unless every
    // byte was taken with no substitution.
    bool Run(std::string_view in, char* out, std::size_t room, std::size_t& written) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh start
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char* outPtr = out;
        std::size_t outLeft = room;
        const std::size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r != 0 || inLeft != 0) return false;
        if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return false;
        written = static_cast<std::size_t>(outPtr - out);
        return true;
    }

private:
    iconv_t cd_;
};

// A character's bytes in the other encoding: up to three (UTF-8 of the BMP,
// which holds every CP932 character) or two (CP932).
struct Entry {
    std::uint8_t size = 0;  // 0: not asked yet (a character that cannot be converted keeps 1)
    bool valid = false;
    bool lookAlike = false;  // encoding: the code reads back as the character's look-alike
    std::array<char, 4> bytes{};  // three at most are used
};
using Page = std::array<Entry, 256>;

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The code point of one whole UTF-8 character in `s`, or -1.
long SingleCodePoint(std::string_view s) {
    if (s.empty()) return -1;
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len = b0 < 0x80 ? 1 : (b0 >= 0xC2 && b0 <= 0xDF) ? 2 : (b0 >= 0xE0 && b0 <= 0xEF) ? 3 : 0;
    if (len == 0 || len != s.size()) return -1;
    long cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : (b0 & 0x0F);
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

// How many of the eight bytes at `r` are ASCII before the first that is not
// (8 when all are): a run of ASCII is copied up to its end in one step.
inline int AsciiPrefix8(const char* r) {
    std::uint64_t word;
    std::memcpy(&word, r, 8);
    const std::uint64_t high = word & 0x8080808080808080ull;
    if (high == 0) return 8;
    if constexpr (std::endian::native == std::endian::little) return std::countr_zero(high) >> 3;
    else return std::countl_zero(high) >> 3;
}

// ASCII is the same in both encodings: the run at `r` (its first byte is
// ASCII) is copied as it is, up to sixteen bytes at once. `w` must have room
// for sixteen bytes when sixteen remain to be read, and for eight when eight do.
inline void CopyAscii(const char*& r, const char* end, char*& w) {
#if defined(__SSE2__)
    if (end - r >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
        const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
        const int n = high == 0 ? 16 : std::countr_zero(high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), bytes);
        w += n;
        r += n;
        return;
    }
#endif
    if (end - r >= 8) {
        const int n = AsciiPrefix8(r);
        std::memcpy(w, r, 8);
        w += n;
        r += n;
    } else {
        *w++ = *r++;
    }
}

class Cache {
public:
    Cache() {
        // Both converters must leave ASCII as it is, or every line goes the
        // whole-line way.
        char in[128], out[128];
        for (int i = 0; i < 128; ++i) in[i] = static_cast<char>(i);
        std::size_t n = 0;
        asciiSame_ = toUtf8_.Ok() && toCp932_.Ok() && toUtf8_.Run({in, 128}, out, sizeof out, n) && n == 128 &&
                     std::equal(in, in + 128, out) && toCp932_.Run({in, 128}, out, sizeof out, n) && n == 128 &&
                     std::equal(in, in + 128, out);
    }

    bool Decode(std::string_view bytes, std::string& out) {
        if (!asciiSame_) return false;
        // A byte gives at most three bytes of UTF-8 (half-width katakana);
        // one more, as every character is copied four bytes wide.
        out.resize(3 * bytes.size() + 1);
        char* w = out.data();
        const char* r = bytes.data();
        const char* const end = r + bytes.size();
        while (r < end) {
            if (static_cast<unsigned char>(*r) < 0x80) {
                // `out` has room for sixteen: every byte read so far gave three at most.
                CopyAscii(r, end, w);
                continue;
            }
            const auto b = static_cast<unsigned char>(*r);
            const bool pair = IsLead(b);
            if (pair && end - r < 2) return false;
            // A code met before comes straight from its page.
            const Page* page = pairs_[pair ? b : 0].get();
            const Entry* e = page ? &(*page)[pair ? static_cast<unsigned char>(r[1]) : b] : nullptr;
            if (!e || e->size == 0) e = pair ? &DecodeEntry(b, static_cast<unsigned char>(r[1])) : &DecodeEntry(b);
            if (!e->valid) return false;
            std::memcpy(w, e->bytes.data(), 4);  // room for three and one spare: `out` has it
            w += e->size;
            r += pair ? 2 : 1;
        }
        out.resize(static_cast<std::size_t>(w - out.data()));
        return true;
    }

    // Appends to `out`; false, with `out` as it was, when a character needs
    // the whole-line conversion.
    bool Encode(std::string_view utf8, std::string& out, bool (*lookAlike)(char32_t, char32_t), bool* asItself) {
        if (!asciiSame_) return false;
        bool same = true;
        const std::size_t start = out.size();
        // A character never grows: ASCII stays one byte, the others take two.
        out.resize(start + utf8.size() + 2);
        char* w = out.data() + start;
        const char* r = utf8.data();
        const char* const end = r + utf8.size();
        while (r < end) {
            const auto b = static_cast<unsigned char>(*r);
            if (b < 0x80) {
                // `out` has room for sixteen: nothing written so far grew.
                CopyAscii(r, end, w);
                continue;
            }
            // Only whole characters of the Basic Multilingual Plane: CP932
            // holds nothing beyond it.
            const std::size_t len = (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : 0;
            long cp = -1;  // SingleCodePoint({r, len}), written out for the two lengths
            if (len != 0 && end - r >= static_cast<std::ptrdiff_t>(len)) {
                const auto b1 = static_cast<unsigned char>(r[1]);
                if (len == 2) {
                    if ((b1 & 0xC0) == 0x80) cp = (long(b & 0x1F) << 6) | (b1 & 0x3F);
                } else {
                    const auto b2 = static_cast<unsigned char>(r[2]);
                    if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80)
                        cp = (long(b & 0x0F) << 12) | (long(b1 & 0x3F) << 6) | (b2 & 0x3F);
                }
            }
            // Overlong forms and surrogates are no characters.
            if (cp < 0 || (len == 3 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF)) {
                out.resize(start);
                return false;
            }
            const Page* page = codes_[static_cast<std::size_t>(cp) >> 8].get();
            const Entry* e = page ? &(*page)[static_cast<std::size_t>(cp) & 0xFF] : nullptr;
            if (!e || e->size == 0) e = &EncodeEntry(static_cast<char32_t>(cp), {r, len}, lookAlike);
            if (!e->valid) {
                out.resize(start);
                return false;
            }
            std::memcpy(w, e->bytes.data(), 2);  // a character of two or three bytes gives at most two
            w += e->size;
            r += len;
            same = same && !e->lookAlike;
        }
        out.resize(static_cast<std::size_t>(w - out.data()));
        if (asItself) *asItself = same;
        return true;
    }

private:
    static Page& PageOf(std::array<std::unique_ptr<Page>, 256>& pages, std::size_t index) {
        auto& page = pages[index];
        if (!page) page = std::make_unique<Page>();
        return *page;
    }

    // A CP932 code of one byte (lead 0) or two, as UTF-8.
    const Entry& DecodeEntry(unsigned char first, int second = -1) {
        Entry& e = second < 0 ? PageOf(pairs_, 0)[first] : PageOf(pairs_, first)[static_cast<std::size_t>(second)];
        if (e.size != 0) return e;
        const char in[2] = {static_cast<char>(first), static_cast<char>(second)};
        char out[8];
        std::size_t n = 0;
        e.size = 1;  // asked
        if (toUtf8_.Run({in, second < 0 ? 1u : 2u}, out, sizeof out, n) && n <= 3 &&
            SingleCodePoint({out, n}) >= 0) {
            e.valid = true;
            e.size = static_cast<std::uint8_t>(n);
            std::copy(out, out + n, e.bytes.begin());
        }
        return e;
    }

    // A character, given with its UTF-8 bytes, as CP932: only when it comes
    // back as itself or as its look-alike.
    const Entry& EncodeEntry(char32_t cp, std::string_view utf8, bool (*lookAlike)(char32_t, char32_t)) {
        Entry& e = PageOf(codes_, cp >> 8)[cp & 0xFF];
        if (e.size != 0) return e;
        char encoded[8], back[8];
        std::size_t n = 0, m = 0;
        e.size = 1;  // asked
        if (toCp932_.Run(utf8, encoded, sizeof encoded, n) && n >= 1 && n <= 2 &&
            toUtf8_.Run({encoded, n}, back, sizeof back, m)) {
            const long again = SingleCodePoint({back, m});
            if (again >= 0 && (static_cast<char32_t>(again) == cp || lookAlike(cp, static_cast<char32_t>(again)))) {
                e.valid = true;
                e.lookAlike = static_cast<char32_t>(again) != cp;
                e.size = static_cast<std::uint8_t>(n);
                std::copy(encoded, encoded + n, e.bytes.begin());
            }
        }
        return e;
    }

    Converter toUtf8_{"UTF-8", "CP932"};
    Converter toCp932_{"CP932", "UTF-8"};
    bool asciiSame_ = false;
    // Decoding: page 0 holds the single bytes, page L the codes led by byte L.
    std::array<std::unique_ptr<Page>, 256> pairs_;
    // Encoding: by the high byte of the code point.
    std::array<std::unique_ptr<Page>, 256> codes_;
};

Cache& ThisThreadCache() {
    thread_local Cache cache;
    return cache;
}

}  // namespace

std::optional<std::string> DecodeCp932Cached(std::string_view bytes) {
    std::string out;
    if (!ThisThreadCache().Decode(bytes, out)) return std::nullopt;
    return out;
}

bool DecodeCp932CachedInto(std::string_view bytes, std::string& out) {
    if (ThisThreadCache().Decode(bytes, out)) return true;
    out.clear();
    return false;
}

std::optional<std::string> EncodeCp932Cached(std::string_view utf8, bool (*lookAlike)(char32_t, char32_t)) {
    std::string out;
    if (!ThisThreadCache().Encode(utf8, out, lookAlike, nullptr)) return std::nullopt;
    return out;
}

bool EncodeCp932CachedAppend(std::string_view utf8, std::string& out, bool (*lookAlike)(char32_t, char32_t),
                             bool* readsBackAsItself) {
    return ThisThreadCache().Encode(utf8, out, lookAlike, readsBackAsItself);
}

}  // namespace tundrix
