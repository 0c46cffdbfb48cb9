#pragma once
// A fast way through the CP932 conversion of the data files: every character
// is converted by the system's converter (iconv) once, through a descriptor
// opened once, and then taken from a table; runs of ASCII are copied as they
// are. It only ever accepts what the whole-line conversion of text_file.cpp
// accepts, with the same result: a line it cannot take whole (a byte that is
// not CP932, a character CP932 cannot hold, bytes that are not UTF-8) is left
// to that conversion, which says where the fault is.
//
// The tables belong to the thread that fills them: the program reads and
// writes files on one thread, and tests may use several.

#include <optional>
#include <string>
#include <string_view>

namespace tundrix {

// The line as UTF-8, or nothing when the fast way cannot take it whole.
std::optional<std::string> DecodeCp932Cached(std::string_view bytes);
// The same into `out` (its room kept from line to line); false, with `out`
// empty, when the fast way cannot take the line whole.
bool DecodeCp932CachedInto(std::string_view bytes, std::string& out);
// The text as CP932, or nothing when the fast way cannot take it whole.
// Like the whole-line conversion, a character is taken only when it comes
// back from CP932 as itself or as its look-alike (`lookAlike`).
std::optional<std::string> EncodeCp932Cached(std::string_view utf8, bool (*lookAlike)(char32_t typed, char32_t stored));
// The same appended to `out`; false, with `out` as it was, when the fast way
// cannot take the text whole. *readsBackAsItself (if given) says whether the
// bytes decode to the text again, with no character taken as its look-alike.
bool EncodeCp932CachedAppend(std::string_view utf8, std::string& out,
                             bool (*lookAlike)(char32_t typed, char32_t stored), bool* readsBackAsItself = nullptr);

}  // namespace tundrix
