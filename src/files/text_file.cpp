#include "files/text_file.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "base/regular_file.h"
#include "base/utf8.h"
#include "files/cp932_cache.h"

namespace tundrix {

namespace {

// Runs iconv over the whole input; nullopt on an invalid or unconvertible
// sequence, with its input offset.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   std::size_t* errorOffset) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (errorOffset) *errorOffset = 0;
        return std::nullopt;
    }
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                const std::size_t used = static_cast<std::size_t>(outPtr - out.data());
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = out.size() - used;
                continue;
            }
            ok = false;  // EILSEQ or EINVAL: invalid or cut-short sequence
            break;
        }
        if (r > 0) {
            // glibc counts irreversible conversions here; with no //TRANSLIT
            // there should be none, but never accept a substituted character.
            ok = false;
            break;
        }
    }
    if (ok) {
        // Flush any shift state (none for CP932, but keep iconv's contract).
        if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) ok = false;
    }
    const std::size_t failedAt = in.size() - inLeft;
    iconv_close(cd);
    if (!ok) {
        if (errorOffset) *errorOffset = failedAt;
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

}  // namespace

std::optional<std::string> DecodeCp932(std::string_view bytes, std::size_t* errorOffset) {
    if (auto fast = DecodeCp932Cached(bytes)) return fast;  // the same result, when it can take the line whole
    return Convert("UTF-8", "CP932", bytes, errorOffset);
}

namespace {

// Characters the converter writes as a code whose own character is a
// different one that looks the same (WAVE DASH as FULLWIDTH TILDE, ...).
// Input methods type the left-hand forms, and the file holds exactly the
// code a Shift-JIS editor writes for them, so they are accepted.
bool LookAlike(char32_t typed, char32_t stored) {
    switch (typed) {
        case U'\u301C': return stored == U'\uFF5E';  // 〜 -> ～
        case U'\u2212': return stored == U'\uFF0D';  // − -> －
        case U'\u2016': return stored == U'\u2225';  // ‖ -> ∥
        case U'\u00A2': return stored == U'\uFFE0';  // ¢ -> ￠
        case U'\u00A3': return stored == U'\uFFE1';  // £ -> ￡
        case U'\u00AC': return stored == U'\uFFE2';  // ¬ -> ￢
        case U'\u2014': return stored == U'\u2015';  // — -> ―
        default: return false;
    }
}

}  // namespace

std::optional<std::string> EncodeCp932(std::string_view utf8, std::size_t* errorOffset) {
    if (auto fast = EncodeCp932Cached(utf8, LookAlike)) return fast;  // the same result, when it can take the text whole
    auto encoded = Convert("CP932", "UTF-8", utf8, errorOffset);
    if (!encoded) return encoded;
    // The converter also maps some characters one way without a word (¥ to
    // the backslash code, ‾ to "~"): read the result back and refuse any
    // character that would not come back as itself or its look-alike.
    const auto back = Convert("UTF-8", "CP932", *encoded, nullptr);
    if (back && *back == utf8) return encoded;
    const std::u32string in = FromUtf8(utf8);
    const std::u32string out = back ? FromUtf8(*back) : std::u32string();
    std::size_t byteOffset = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const bool same = i < out.size() && (out[i] == in[i] || LookAlike(in[i], out[i]));
        if (!same) {
            if (errorOffset) *errorOffset = byteOffset;
            return std::nullopt;
        }
        byteOffset += ToUtf8(std::u32string_view(&in[i], 1)).size();
    }
    if (out.size() != in.size()) {
        if (errorOffset) *errorOffset = byteOffset;
        return std::nullopt;
    }
    return encoded;
}

bool Cp932CanHold(std::string_view utf8) { return EncodeCp932(utf8).has_value(); }

namespace {

// Where the first CR or LF of a text is, or npos.
std::size_t LineBreakIn(std::string_view text) {
    const void* lf = std::memchr(text.data(), '\n', text.size());
    const std::size_t upToLf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
    const void* cr = std::memchr(text.data(), '\r', upToLf);
    if (cr) return static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
    return lf ? upToLf : std::string_view::npos;
}

}  // namespace

SplitResult splitFields(std::string_view line, int n) {
    SplitResult r;
    r.fields.assign(static_cast<std::size_t>(n > 0 ? n : 0), std::string());
    if (n <= 0) return r;
    int i = 1;
    std::size_t start = 0;
    while (i <= n - 1) {
        const auto comma = line.find(',', start);
        if (comma == std::string_view::npos) break;
        if (comma != start) r.fields[static_cast<std::size_t>(i - 1)] = std::string(line.substr(start, comma - start));
        ++i;
        start = comma + 1;
    }
    if (start < line.size()) r.fields[static_cast<std::size_t>(i - 1)] = std::string(line.substr(start));
    r.count = i;
    return r;
}

TextLineReader::TextLineReader(const std::filesystem::path& path) {
    Result<FileBlock> file = ReadRegularFileBlock(path, kMaxDataFileBytes);
    if (!file.Ok()) {
        ok_ = false;
        error_ = file.Reason();
        return;
    }
    block_ = std::move(file.Value().block);
    bytes_ = {block_.data(), file.Value().size};
}

std::size_t TextLineReader::LinesLeftEstimate() const {
    std::size_t lines = 1;
    const char* at = bytes_.data() + pos_;
    const char* const end = bytes_.data() + bytes_.size();
    while (at < end) {
        const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (!lf) break;
        ++lines;
        at = static_cast<const char*>(lf) + 1;
    }
    return AtEnd() ? 0 : lines;
}

TextLineReader TextLineReader::FromBytes(std::string bytes) {
    TextLineReader r;
    r.block_ = ByteBlock(bytes.size());
    if (!bytes.empty()) std::memcpy(r.block_.data(), bytes.data(), bytes.size());
    r.bytes_ = {r.block_.data(), bytes.size()};
    return r;
}

bool TextLineReader::ReadRawLine(std::string_view& raw) {
    raw = {};
    if (!ok_ || AtEnd()) {
        if (ok_) error_ = "unexpected end of file";
        return false;
    }
    // The line ends at the first CR or LF.
    const char* from = bytes_.data() + pos_;
    const std::size_t left = bytes_.size() - pos_;
    const void* lf = std::memchr(from, '\n', left);
    const std::size_t upToLf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - from) : left;
    const void* cr = std::memchr(from, '\r', upToLf);
    const std::size_t end = pos_ + (cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - from) : upToLf);
    const std::string_view line(bytes_.data() + pos_, end - pos_);
    std::size_t next = end;
    if (next < bytes_.size()) {
        if (bytes_[next] == '\r' && next + 1 < bytes_.size() && bytes_[next + 1] == '\n') next += 2;
        else next += 1;
    }
    pos_ = next;
    ++lineNumber_;
    if (line.size() > kMaxLineBytes) {
        // No record of any data file comes near this; a longer line is not
        // decoded, and the reader goes on with the next one.
        error_ = "a line longer than " + std::to_string(kMaxLineBytes) + " bytes";
        return false;
    }
    raw = line;
    return true;
}

bool TextLineReader::DecodeLine(std::string_view raw, std::string& line) {
    std::size_t bad = 0;
    if (DecodeCp932CachedInto(raw, line)) return true;  // into the line's own room
    auto decoded = DecodeCp932(raw, &bad);
    if (!decoded) {
        // A fault of this line only: the reader goes on with the next one, so
        // a caller that may skip a bad line (a relay line) can.
        error_ = "bytes that are not Shift-JIS (CP932) at column " + std::to_string(bad + 1);
        return false;
    }
    line = std::move(*decoded);
    return true;
}

bool TextLineReader::ReadLine(std::string& line) {
    line.clear();
    std::string_view raw;
    return ReadRawLine(raw) && DecodeLine(raw, line);
}

void TextLineWriter::Reserve(std::size_t bytes) {
    if (bytes <= bytes_.capacity()) return;
    bytes_.reserve(bytes);
    // Only the room beyond what is written yet: its pages are still to come.
    AdviseLargePages(bytes_.data() + bytes_.size(), bytes_.capacity() - bytes_.size());
}

bool TextLineWriter::Refuse(std::string reason) {
    ok_ = false;
    error_ = std::move(reason);
    return false;
}

bool TextLineWriter::WriteLine(std::string_view utf8) {
    // A line break inside a field would split the record in two on reading.
    if (const auto br = LineBreakIn(utf8); br != std::string_view::npos) {
        ok_ = false;
        error_ = "a line break inside line " + std::to_string(lines_ + 1) + ", at byte " + std::to_string(br + 1);
        return false;
    }
    std::size_t bad = 0;
    lastAsItself_ = false;
    if (EncodeCp932CachedAppend(utf8, bytes_, LookAlike, &lastAsItself_)) {  // straight into the file's bytes
        bytes_ += "\r\n";
        ++lines_;
        return true;
    }
    lastAsItself_ = false;
    auto encoded = EncodeCp932(utf8, &bad);
    if (!encoded) {
        ok_ = false;
        error_ = "a character that Shift-JIS (CP932) cannot hold, at byte " + std::to_string(bad + 1) +
                 " of line " + std::to_string(lines_ + 1);
        return false;
    }
    bytes_ += *encoded;
    bytes_ += "\r\n";
    ++lines_;
    return true;
}

}  // namespace tundrix
