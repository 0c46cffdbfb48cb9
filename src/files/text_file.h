#pragma once
// The text layer of every data file: Shift-JIS (code page 932) on disk, UTF-8
// in memory, CR LF line ends, comma-separated fields that are never quoted.
// Conversion is strict both ways: bytes that are not CP932 are a read error
// and a character CP932 cannot hold is a write error, never a "?".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "base/regular_file.h"

namespace tundrix {

// nullopt on a byte sequence that is not valid CP932; *errorOffset (if given)
// receives the byte offset of the fault.
std::optional<std::string> DecodeCp932(std::string_view bytes, std::size_t* errorOffset = nullptr);
// nullopt when a character cannot be held in CP932; *errorOffset receives the
// byte offset of that character in the UTF-8 input.
std::optional<std::string> EncodeCp932(std::string_view utf8, std::size_t* errorOffset = nullptr);
// Whether every character of the text can be saved.
bool Cp932CanHold(std::string_view utf8);

struct SplitResult {
    std::vector<std::string> fields;  // always n entries, [0] is field 1
    int count = 0;                    // commas + 1, at most n
    const std::string& operator[](int fieldNumber) const {  // 1-based
        return fields[static_cast<std::size_t>(fieldNumber - 1)];
    }
};
// Splits a line into at most n fields; field n takes the rest of the line,
// commas included. A line ending in a comma counts the empty field after it.
SplitResult splitFields(std::string_view line, int n);

// The largest data file read, and the longest line of one: far beyond any
// file the program writes (32767 records of a few hundred bytes, relay lines
// of eight points).
inline constexpr std::uint64_t kMaxDataFileBytes = 256u << 20;
inline constexpr std::size_t kMaxLineBytes = 1u << 20;

// Reads a data file line by line. Lines end in CR LF (a lone LF or CR is
// taken as a line end too); a last line without an end still counts.
class TextLineReader {
public:
    // Opens and reads the whole file; Ok() is false if it cannot be read, is
    // not a regular file (a pipe, a device, a folder) or is larger than
    // kMaxDataFileBytes.
    explicit TextLineReader(const std::filesystem::path& path);
    // Over bytes already in memory.
    static TextLineReader FromBytes(std::string bytes);

    bool Ok() const { return ok_; }
    // True when no line remains (the end of the file has been reached).
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    // About how many lines remain (the line feeds left, and one): room to
    // reserve, not a promise.
    std::size_t LinesLeftEstimate() const;
    // The next line, decoded to UTF-8. False at the end of the file, on a
    // line that is not valid CP932 and on one longer than kMaxLineBytes
    // (Error() says which); after a bad line the reader stands at the next one.
    bool ReadLine(std::string& line);
    // ReadLine in two steps, for a reader that looks at a line's bytes
    // before it decodes them: the next line's bytes, valid until the reader
    // goes (false, as ReadLine, at the end of the file and on a line too
    // long), then bytes of it decoded (false, with ReadLine's error for
    // those bytes, when they are not CP932).
    bool ReadRawLine(std::string_view& raw);
    bool DecodeLine(std::string_view raw, std::string& line);
    // 1-based number of the line last read (0 before the first).
    int LineNumber() const { return lineNumber_; }
    const std::string& Error() const { return error_; }

private:
    TextLineReader() = default;
    ByteBlock block_;         // the file's bytes, read whole
    std::string_view bytes_;  // those of them that are the file
    std::size_t pos_ = 0;
    int lineNumber_ = 0;
    bool ok_ = true;
    std::string error_;
};

// Collects the lines of a data file in CP932; files/safe_save.h puts them
// on disk in one safe step.
class TextLineWriter {
public:
    // False (and nothing added) when the line holds a character CP932 cannot hold.
    bool WriteLine(std::string_view utf8);
    // A writer that cannot write what it was given says why; returns false.
    bool Refuse(std::string reason);
    bool Ok() const { return ok_; }
    const std::string& Bytes() const { return bytes_; }
    // The bytes written, taken out: the writer is empty after.
    std::string TakeBytes() { return std::exchange(bytes_, {}); }
    // Room for about this many bytes, so that a large file grows in one step
    // (and fills large pages where the system gives them).
    void Reserve(std::size_t bytes);
    int LineCount() const { return lines_; }
    const std::string& Error() const { return error_; }
    // Whether the bytes of the line last written are known to decode to the
    // text it was given (no character became its look-alike); false when
    // not known.
    bool LastLineReadsBackAsItself() const { return lastAsItself_; }

private:
    std::string bytes_;
    int lines_ = 0;
    bool lastAsItself_ = false;
    bool ok_ = true;
    std::string error_;
};

}  // namespace tundrix
