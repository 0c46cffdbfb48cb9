#pragma once
// JSON text helpers shared by the exporters and tundrix-tool.

#include <string>
#include <string_view>

namespace tundrix {

// A JSON string literal, quotes included; control characters escaped, UTF-8
// passed through as it is, and each byte that is not part of well-formed UTF-8
// written as U+FFFD, so that the result is always valid JSON.
std::string JsonString(std::string_view s);
// The same literal appended to `out`.
void AppendJsonString(std::string& out, std::string_view s);

}  // namespace tundrix
