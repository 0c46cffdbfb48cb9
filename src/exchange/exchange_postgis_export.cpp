// The export into the team database (PostgreSQL with PostGIS, through
// GDAL's driver).

#include <gdal.h>
#include <cpl_string.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <set>

#include "exchange/exchange.h"
#include "exchange/exchange_gdal.h"
#include "exchange/exchange_internal.h"

namespace tundrix::exchange_detail {

namespace {

// The connection string may hold a password: a message never repeats it.
std::string Scrubbed(std::string message, const std::string& connection) {
    // Each copy of the whole connection string becomes a placeholder; an empty connection is
    // skipped because finding an empty string always succeeds at position 0, so the loop would
    // never end.
    for (std::size_t at; !connection.empty() && (at = message.find(connection)) != std::string::npos;)
        message.replace(at, connection.size(), "(the team database)");
    // Everything from the first "password=" onward is cut off, so a password left in a partial
    // quote of the string is hidden too; for example "x password=abc host=h" becomes "x
    // password=(hidden)".
    const auto pw = message.find("password=");
    if (pw != std::string::npos) message = message.substr(0, pw) + "password=(hidden)";
    return message;
}

// The team database: the tables tundrix_points, tundrix_lines and
// tundrix_texts (created when missing), the rows of each survey replaced
// in one transaction. Items go in item1 .. item10 with their labels, tab
// separated, in item_labels.
}  // namespace

ExchangeResult ExportPostGis(const OutTable& table, const std::string& connection, const std::string& survey) {
    ExchangeResult result;
    StartGdal();
    const char* drivers[] = {"PostgreSQL", nullptr};
    // The open is limited to GDAL's PostgreSQL driver and asks for update access, because the
    // tables are written.
    Dataset ds(GDALDataset::Open(connection.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers, nullptr, nullptr));
    if (!ds) {
        result.status = Failure{Scrubbed(GdalError("cannot connect to the team database"), connection)};
        return result;
    }
    OGRSpatialReference srs;
    srs.importFromEPSG(6668);
    // Traditional GIS order makes the axes x then y, matching OutRecord's xy pairs of
    // east/longitude then north/latitude.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // An empty survey name files each record under its own source, so sources "a.csv" and "b.csv"
    // become two surveys, each replaced on its own.
    const auto surveyOf = [&](const OutRecord& r) { return survey.empty() ? r.source : survey; };
    std::set<std::string> surveys;
    for (const auto& r : table.records) surveys.insert(surveyOf(r));
    // Every deletion and insertion below sits in this one transaction, so the tables change only
    // if every kind is written.
    if (ds->StartTransaction() != OGRERR_NONE) {
        result.status = Failure{Scrubbed(GdalError("cannot start a transaction"), connection)};
        return result;
    }
    // Rolls back, scrubs the message and returns the result, so any failure after the transaction
    // starts leaves the tables as they were.
    const auto fail = [&](const std::string& why) {
        ds->RollbackTransaction();
        result.status = Failure{Scrubbed(why, connection)};
        return result;
    };
    for (RecordKind kind : kKinds) {
        const std::string name = std::string("tundrix_") + LayerName(kind);
        OGRLayer* layer = ds->GetLayerByName(name.c_str());
        // Clears GDAL's error state so that a later GdalError does not report a message left by
        // the lookup of a missing table.
        CPLErrorReset();
        if (!layer) {
            StringList lco;
            lco.Set("GEOMETRY_NAME", "geom");
            lco.Set("FID", "fid");
            // Lines get line geometry; points and texts both get point geometry.
            layer = ds->CreateLayer(name.c_str(), &srs, kind == RecordKind::Line ? wkbLineString : wkbPoint, lco.Get());
            if (!layer) return fail(GdalError("cannot create the table " + name));
            std::vector<std::pair<std::string, OGRFieldType>> fields = {
                {"survey", OFTString}, {"source", OFTString},
                {kind == RecordKind::Text ? "text" : "description", OFTString}, {"colorindex", OFTInteger}};
            if (kind == RecordKind::Line) fields.emplace_back("relaycount", OFTInteger);
            if (kind == RecordKind::Point) {
                for (int i = 1; i <= kItemCount; ++i) fields.emplace_back("item" + std::to_string(i), OFTString);
                fields.emplace_back("item_labels", OFTString);
            }
            for (const auto& [field, type] : fields) {
                OGRFieldDefn def(field.c_str(), type);
                if (layer->CreateField(&def) != OGRERR_NONE) return fail(GdalError("cannot create " + field));
            }
        }
        // The rows of the surveys written go first (compared here, not in SQL).
        const int fSurvey = layer->GetLayerDefn()->GetFieldIndex("survey");
        // Without a survey column the old rows of a survey cannot be found, so the export stops
        // rather than add duplicates.
        if (fSurvey < 0) return fail("the table " + name + " has no survey column");
        // The ids are gathered during the scan and deleted after it, so nothing is deleted from
        // the layer while it is being read.
        std::vector<GIntBig> old;
        layer->ResetReading();
        for (auto& f : *layer)
            if (surveys.count(f->GetFieldAsString(fSurvey)) != 0) old.push_back(f->GetFID());
        for (GIntBig fid : old)
            if (layer->DeleteFeature(fid) != OGRERR_NONE) return fail(GdalError("cannot replace the rows of " + name));
        const OGRFeatureDefn* defn = layer->GetLayerDefn();
        for (const auto& r : table.records) {
            if (r.kind != kind) continue;
            OGRFeature f(layer->GetLayerDefn());
            f.SetField("survey", surveyOf(r).c_str());
            f.SetField("source", r.source.c_str());
            f.SetField(kind == RecordKind::Text ? "text" : "description", r.text.c_str());
            f.SetField("colorindex", r.colorIndex);
            // The relay count is written only when the column exists, as an existing table may
            // lack it.
            if (kind == RecordKind::Line && defn->GetFieldIndex("relaycount") >= 0) f.SetField("relaycount", r.relayCount);
            if (kind == RecordKind::Point) {
                std::string labels;
                // Items past kItemCount are dropped; items (depth, "3") and (note, "x") give item1
                // "3", item2 "x" and item_labels "depth\tnote".
                for (std::size_t i = 0; i < r.items.size() && i < static_cast<std::size_t>(kItemCount); ++i) {
                    f.SetField(("item" + std::to_string(i + 1)).c_str(), r.items[i].second.c_str());
                    labels += (i ? "\t" : "") + r.items[i].first;
                }
                f.SetField("item_labels", labels.c_str());
            }
            // The feature takes ownership of the released geometry.
            f.SetGeometryDirectly(GeometryOf(r, false).release());
            if (layer->CreateFeature(&f) != OGRERR_NONE) return fail(GdalError("cannot write a row of " + name));
        }
    }
    if (ds->CommitTransaction() != OGRERR_NONE) {
        result.status = Failure{Scrubbed(GdalError("cannot commit"), connection)};
        return result;
    }
    // On success the result is returned with its default status.
    return result;
}

}  // namespace tundrix::exchange_detail
