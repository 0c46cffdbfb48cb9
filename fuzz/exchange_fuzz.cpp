// The CSV and SIMA readers of the exchange: whatever reads gives records
// with finite places, and fitting them to the data adds only placed objects.

#include <cmath>
#include <string_view>

#include "exchange/exchange.h"
#include "exchange/text_exchange.h"
#include "fuzz_checks.h"

namespace tundrix::fuzz {

namespace {

std::string CheckRecords(const ReadRecords& r) {
    if (!r.result.Ok()) return {};
    for (const auto& rec : r.records) {
        if (rec.vertices.empty()) return "a record without a place";
        for (const auto& v : rec.vertices)
            if (!std::isfinite(v.longitude) || !std::isfinite(v.latitude)) return "a place that is not finite";
    }
    SurveyData data;
    InitialiseSurvey(data);
    const FitResult fit = FitRecords(data, r.records, true);
    if (!fit.Ok()) return "taking what fits failed: " + fit.Reason();
    if (fit.pointsAdded + fit.textsAdded + fit.linesAdded + static_cast<int>(fit.leftOut.size()) !=
        static_cast<int>(r.records.size()))
        return "records neither added nor listed";
    for (const auto& p : data.points.Raw())
        if (fit.pointsAdded > 0 && !isPlaced(p)) return "an added point is not placed";
    return {};
}

}  // namespace

std::string CheckCsvImport(Bytes data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    ImportOptions options;
    // The first byte chooses plane coordinates, so both ways are fuzzed.
    if (!text.empty() && (static_cast<unsigned char>(text[0]) & 1)) options.zone = 12;
    return CheckRecords(ReadCsvText(text, "fuzz.csv", options));
}

std::string CheckSimaImport(Bytes data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    ImportOptions options;
    options.zone = 12;
    return CheckRecords(ReadSimaText(text, "fuzz.sim", options));
}

}  // namespace tundrix::fuzz
