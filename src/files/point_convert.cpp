#include "files/point_convert.h"

#include "files/point_file.h"
#include "files/text_file.h"

namespace tundrix {

ConvertedPointFile FormConvertedPointFile(const std::filesystem::path& in, const std::filesystem::path& out) {
    ConvertedPointFile c{{}, Failure{}};  // each way out sets what was formed
    const std::string ext = FileExtension(out.string());
    TextLineWriter w;
    // Room for the new file at once: about the old one, and more for the
    // grid form the full layout adds.
    std::error_code sizeError;
    const auto inBytes = std::filesystem::file_size(in, sizeError);
    if (!sizeError) w.Reserve(static_cast<std::size_t>(inBytes) + static_cast<std::size_t>(inBytes) / 2 + 4096);

    ItemLabels labels = DefaultItemLabels();  // as a survey starts
    std::size_t headerBytes = 0;
    bool headerWritten = false, written = true, readBack = true, differs = false, anyPlaced = false;
    PointView back;
    std::string text, lineText;  // their room kept from point to point
    // The labels are final when the first point comes: the header goes first.
    const auto writeHeader = [&] {
        headerWritten = true;
        written = writePointHeader(w, labels, ext);
        headerBytes = w.Bytes().size();
    };
    const auto convert = [&](const PointView& p) {
        if (!headerWritten) writeHeader();
        if (!isPlaced(p.position)) return;  // records without a position are not written
        anyPlaced = true;
        if (!written || !readBack || differs) return;  // refused already; the old file is still read to its end
        const std::size_t from = w.Bytes().size();
        lineText.clear();
        AppendPointLine(lineText, p, ext);
        if (!w.WriteLine(lineText)) {
            written = false;
            return;
        }
        const std::string_view line(w.Bytes().data() + from, w.Bytes().size() - from - 2);  // without its CR LF
        const std::string* asWritten = w.LastLineReadsBackAsItself() ? &lineText : nullptr;
        switch (readPointLine(line, ext, back, text, asWritten)) {
            case PointLineRead::Failed: readBack = false; break;
            case PointLineRead::Empty: differs = true; break;  // no point where one was written
            case PointLineRead::Record: {
                // A point read back without a position falls out of the placed
                // ones, and they no longer pair up.
                const bool alike = p.items == back.items && p.description == back.description &&
                                   p.colorIndex == back.colorIndex && p.position.Geo() == back.position.Geo();
                if (!isPlaced(back.position) || !alike) differs = true;
                break;
            }
        }
    };
    c.read = ScanPointFile(in, labels, convert);
    if (!c.read.Ok()) {
        c.formed = Failure{c.read.Reason()};
        return c;
    }
    if (!headerWritten) writeHeader();

    // The header read back alone, as the reader meets it (in the full layout
    // the record lines follow: an empty line stands for them). A placed point
    // read from it has no point to pair with.
    ItemLabels backLabels = DefaultItemLabels();
    bool same = written;
    if (same) {
        const bool isShort = IsShortPointLayout(ext);
        auto header = TextLineReader::FromBytes(w.Bytes().substr(0, headerBytes) + (isShort ? "" : "\r\n"));
        bool headerPoint = false;
        const auto look = [&](const PointView& p) { headerPoint = headerPoint || isPlaced(p.position); };
        const bool headerRead = scanPointSection(header, backLabels, ext, -1, look);
        // A file of no placed point holds its header only, which does not
        // read back as points; nothing else may fail.
        if (anyPlaced) same = headerRead && readBack && !differs && !headerPoint;
        else same = !headerPoint;
    }
    for (int i = 0; same && i < kItemCount; ++i) {
        // The short layout leaves a label whose field is empty as it was.
        const auto& label = labels[static_cast<std::size_t>(i)];
        if (!label.empty() || !IsShortPointLayout(ext)) same = backLabels[static_cast<std::size_t>(i)] == label;
    }
    if (!same) {
        c.formed = Failure{"the points would not read back as they are (a comma in a label, description or item?); "
                           "nothing written"};
        return c;
    }
    // The file formed and read back above is the one to save; one with no
    // placed point goes the usual way, which refuses a header alone.
    if (!anyPlaced) {
        SurveyData none;
        InitialiseSurvey(none);
        none.itemLabels = labels;
        c.formed = FormPointFile(out, none);
        return c;
    }
    c.formed = w.TakeBytes();
    return c;
}

}  // namespace tundrix
