// The hand-off message of a second start: whatever the socket brings, in
// whatever pieces, the reader takes a whole message of one allowed path or
// refuses, and what it takes is exactly the message written for that path.

#include <string_view>

#include "app/launch.h"
#include "fuzz_checks.h"

namespace tundrix::fuzz {

std::string CheckOpenRequest(Bytes data) {
    if (data.empty()) return {};
    // The first byte chooses the size of the pieces the bytes come in.
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data.data()) + 1, data.size() - 1);
    OpenRequestReader reader;
    OpenRequestReader whole;
    for (std::size_t at = 0; at < text.size(); at += piece) reader.Feed(text.substr(at, piece));
    whole.Feed(text);
    if (reader.Current() != whole.Current()) return "the pieces read otherwise than the whole";
    if (reader.Path() != whole.Path()) return "the pieces give another path than the whole";
    if (reader.Current() != OpenRequestReader::State::Complete) {
        if (!reader.Path().empty() && reader.Current() == OpenRequestReader::State::Refused)
            return "a refused message keeps a path";
        return {};
    }
    if (reader.IsRaise() != whole.IsRaise()) return "the pieces read a raise otherwise than the whole";
    if (reader.IsRaise()) return text == kRaiseRequest ? std::string() : "a raise taken that is not the raise message";
    if (!IsHandOffPath(reader.Path())) return "a path taken that may not travel";
    if (EncodeOpenRequest(reader.Path()) != text) return "a message taken that is not the one written for its path";
    return {};
}

}  // namespace tundrix::fuzz
