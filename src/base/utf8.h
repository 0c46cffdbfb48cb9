#pragma once
// UTF-8 <-> UTF-32 for character-position work on in-memory texts. Invalid
// bytes decode to U+FFFD.

#include <string>
#include <string_view>

namespace tundrix {

std::u32string FromUtf8(std::string_view s);
std::string ToUtf8(std::u32string_view s);
// Number of characters (code points) in a UTF-8 text.
std::size_t Utf8Length(std::string_view s);

}  // namespace tundrix
