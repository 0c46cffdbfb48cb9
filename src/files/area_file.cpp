#include "files/area_file.h"

#include <array>

#include "base/number_text.h"
#include "base/utf8.h"

namespace tundrix {

namespace {

// A code field of the range holds six characters: a shorter text is padded
// with blanks, a longer one cut, counting characters rather than bytes so that
// a stray Japanese character is never split.
std::string SixCharacters(std::string_view text) {
    std::u32string s = FromUtf8(text);
    s.resize(6, U' ');
    return ToUtf8(s);
}

}  // namespace

bool writeAreaSection(TextLineWriter& out, const ViewRange& view) {
    return Put(out, kAreaMagic) && Put(out, view.lowerLeftCode) && Put(out, view.upperRightCode) &&
           Put(out, std::to_string(view.lowerLeftX)) && Put(out, std::to_string(view.lowerLeftY)) &&
           Put(out, std::to_string(view.upperRightX)) && Put(out, std::to_string(view.upperRightY)) &&
           Put(out, std::to_string(view.span));
}

bool readAreaSection(TextLineReader& in, ViewRange& view, ReadFault* fault) {
    std::array<std::string, 8> lines;
    std::array<int, 8> numbers{};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!ReadSectionLine(in, lines[i], fault)) return false;
        numbers[i] = in.LineNumber();
    }
    if (lines[0] != kAreaMagic) {
        NoteRemark(fault, numbers[0], "first line is not GEOBASEDATA: the range is left as it was");
        return true;
    }
    view.lowerLeftCode = SixCharacters(lines[1]);
    view.upperRightCode = SixCharacters(lines[2]);
    struct Target {
        std::int16_t* field;
        const char* name;
    };
    const std::array<Target, 4> offsets = {{{&view.lowerLeftX, "lowerLeftX"},
                                             {&view.lowerLeftY, "lowerLeftY"},
                                             {&view.upperRightX, "upperRightX"},
                                             {&view.upperRightY, "upperRightY"}}};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const auto v = ParseInt16(lines[3 + i]);
        if (!v) {
            NoteFault(fault, numbers[3 + i], std::string(offsets[i].name) + " \"" + lines[3 + i] + "\" is not a 16-bit number");
            return false;
        }
        *offsets[i].field = *v;
    }
    const auto span = ParseInt32(lines[7]);
    if (!span) {
        NoteFault(fault, numbers[7], "span \"" + lines[7] + "\" is not a 32-bit number");
        return false;
    }
    // A view of no size (or a negative one) cannot be bound to the map.
    if (*span < 1) {
        NoteFault(fault, numbers[7], "span " + lines[7] + " is not a positive size");
        return false;
    }
    view.span = *span;
    return true;
}

}  // namespace tundrix
