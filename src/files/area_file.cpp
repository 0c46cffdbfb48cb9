#include "files/area_file.h"

#include <array>

#include "base/number_text.h"
#include "base/utf8.h"

namespace tundrix {

namespace {

// The eight lines of an area section and the file's numbers for them.
struct AreaLines {
    std::array<std::string, 8> text;
    std::array<int, 8> number{};
};

bool ReadAreaLines(TextLineReader& in, AreaLines& lines, ReadFault* fault) {
    for (std::size_t i = 0; i < lines.text.size(); ++i) {
        if (!ReadSectionLine(in, lines.text[i], fault)) return false;
        lines.number[i] = in.LineNumber();
    }
    return true;
}

// A code field of the range holds six characters: a shorter text is padded
// with blanks, a longer one cut, counting characters rather than bytes so that
// a stray Japanese character is never split.
std::string SixCharacters(std::string_view text) {
    std::u32string s = FromUtf8(text);
    s.resize(6, U' ');
    return ToUtf8(s);
}

struct Offset {
    std::int16_t SavedRange::*field;
    const char* name;
};
// Lines 4 to 7, in order.
constexpr std::array<Offset, 4> kOffsets = {{{&SavedRange::lowerLeftX, "lowerLeftX"},
                                             {&SavedRange::lowerLeftY, "lowerLeftY"},
                                             {&SavedRange::upperRightX, "upperRightX"},
                                             {&SavedRange::upperRightY, "upperRightY"}}};

// Takes the seven fields in order; a number that does not fit its width stops
// the taking there.
bool TakeRange(const AreaLines& lines, SavedRange& view, ReadFault* fault) {
    view.lowerLeftCode = SixCharacters(lines.text[1]);
    view.upperRightCode = SixCharacters(lines.text[2]);
    for (std::size_t i = 0; i < kOffsets.size(); ++i) {
        const std::string& text = lines.text[3 + i];
        const auto v = ParseInt16(text);
        if (!v) {
            NoteFault(fault, lines.number[3 + i],
                      std::string(kOffsets[i].name) + " \"" + text + "\" is not a 16-bit number");
            return false;
        }
        view.*kOffsets[i].field = *v;
    }
    const auto span = ParseInt32(lines.text[7]);
    if (!span) {
        NoteFault(fault, lines.number[7], "span \"" + lines.text[7] + "\" is not a 32-bit number");
        return false;
    }
    // A view of no size (or a negative one) cannot be bound to the map.
    if (*span < 1) {
        NoteFault(fault, lines.number[7], "span " + lines.text[7] + " is not a positive size");
        return false;
    }
    view.span = *span;
    return true;
}

// Six digits, the last two (row and column of the second-level mesh) 0 to 7.
bool IsMeshCode(const std::string& code) {
    for (const char c : code)
        if (c < '0' || c > '9') return false;
    return code.size() == 6 && code[4] <= '7' && code[5] <= '7';
}

// The range must name real meshes and points inside them: the grid and the
// canvas are built from these fields.
bool CheckRange(const AreaLines& lines, const SavedRange& view, ReadFault* fault) {
    const std::array<std::pair<const std::string*, const char*>, 2> codes = {
        {{&view.lowerLeftCode, "lowerLeftCode"}, {&view.upperRightCode, "upperRightCode"}}};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (!IsMeshCode(*codes[i].first)) {
            NoteFault(fault, lines.number[1 + i],
                      std::string(codes[i].second) + " \"" + *codes[i].first + "\" is not a six-digit mesh code");
            return false;
        }
    }
    for (std::size_t i = 0; i < kOffsets.size(); ++i) {
        const std::int16_t v = view.*kOffsets[i].field;
        if (v < 0 || v > 9999) {
            NoteFault(fault, lines.number[3 + i],
                      std::string(kOffsets[i].name) + " " + std::to_string(v) + " is outside its mesh (0 to 9999)");
            return false;
        }
    }
    return true;
}

void NoteNoMagic(const AreaLines& lines, ReadFault* fault) {
    NoteRemark(fault, lines.number[0], "first line is not GEOBASEDATA: the range is left as it was");
}

}  // namespace

bool writeAreaSection(TextLineWriter& out, const SavedRange& view) {
    return out.WriteLine(kAreaMagic) && out.WriteLine(view.lowerLeftCode) && out.WriteLine(view.upperRightCode) &&
           out.WriteLine(std::to_string(view.lowerLeftX)) && out.WriteLine(std::to_string(view.lowerLeftY)) &&
           out.WriteLine(std::to_string(view.upperRightX)) && out.WriteLine(std::to_string(view.upperRightY)) &&
           out.WriteLine(std::to_string(view.span));
}

bool readAreaSection(TextLineReader& in, SavedRange& view, ReadFault* fault) {
    AreaLines lines;
    if (!ReadAreaLines(in, lines, fault)) return false;
    if (lines.text[0] != kAreaMagic) {
        NoteNoMagic(lines, fault);
        return true;
    }
    return TakeRange(lines, view, fault);
}

bool readAreaFile(TextLineReader& in, SavedRange& view, ReadFault* fault) {
    AreaLines lines;
    if (!ReadAreaLines(in, lines, fault)) return false;
    if (lines.text[0] != kAreaMagic) {
        NoteNoMagic(lines, fault);
        return true;
    }
    SavedRange taken = view;
    if (!TakeRange(lines, taken, fault)) {
        view = taken;  // the fields before the one that failed keep their new values
        return false;
    }
    if (!CheckRange(lines, taken, fault)) return false;
    view = std::move(taken);
    return true;
}

}  // namespace tundrix
