// Import, its second half: the records read fitted to the survey data's
// limits, all or nothing (or what fits), long lines thinned to the relay
// points a line can hold.

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <set>

#include "base/utf8.h"
#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"
#include "files/geojson_export.h"
#include "files/text_file.h"

namespace tundrix {

using namespace exchange_detail;

// ---- thinning -------------------------------------------------------------

std::vector<std::size_t> ThinPolyline(const std::vector<Degrees>& v, std::size_t keep) {
    // With no more than `keep` vertices, or fewer than 3, every index is kept; otherwise `keep` is
    // raised to at least 2 for the two ends.
    const std::size_t n = v.size();
    std::vector<std::size_t> kept;
    if (n <= keep || n < 3) {
        for (std::size_t i = 0; i < n; ++i) kept.push_back(i);
        return kept;
    }
    keep = std::max<std::size_t>(keep, 2);
    // Distances on a local plane: longitude scaled by the cosine of the latitude.
    const double scale = std::cos(v[0].latitude * 3.14159265358979323846 / 180.0);
    // The distance from p to the segment a–b. The projection is clamped, so a vertex beyond an end
    // is measured to that end; a zero-length segment measures to a.
    const auto dist = [&](std::size_t p, std::size_t a, std::size_t b) {
        const double ax = v[a].longitude * scale, ay = v[a].latitude;
        const double bx = v[b].longitude * scale - ax, by = v[b].latitude - ay;
        const double px = v[p].longitude * scale - ax, py = v[p].latitude - ay;
        const double len2 = bx * bx + by * by;
        if (len2 == 0) return std::hypot(px, py);
        const double t = std::clamp((px * bx + py * by) / len2, 0.0, 1.0);
        return std::hypot(px - t * bx, py - t * by);
    };
    struct Span {
        double d;
        std::size_t a, b, at;
        // The heap's top is the largest distance; when distances are equal, the lower index comes
        // first.
        bool operator<(const Span& o) const { return d < o.d || (d == o.d && at > o.at); }
    };
    const auto farthest = [&](std::size_t a, std::size_t b) {
        // Starting at -1 means the first inner vertex is chosen even at distance 0; a span with no
        // inner vertex keeps d = -1 and at = a.
        Span s{-1, a, b, a};
        for (std::size_t i = a + 1; i < b; ++i) {
            const double d = dist(i, a, b);
            if (d > s.d) {
                s.d = d;
                s.at = i;
            }
        }
        return s;
    };
    std::vector<bool> take(n, false);
    take[0] = take[n - 1] = true;
    std::priority_queue<Span> queue;
    // Example, keeping 3 of 5 vertices: 0 and 4 are taken, the span 0–4 gives its farthest vertex,
    // say 2, which is taken, and the count of 3 ends the loop.
    queue.push(farthest(0, n - 1));
    std::size_t count = 2;
    while (count < keep && !queue.empty()) {
        const Span s = queue.top();
        queue.pop();
        // A span with no inner vertex is dropped without adding to the count.
        if (s.b - s.a < 2) continue;
        take[s.at] = true;
        ++count;
        queue.push(farthest(s.a, s.at));
        queue.push(farthest(s.at, s.b));
    }
    // Indexes come out in ascending order, whatever order they were chosen in.
    for (std::size_t i = 0; i < n; ++i)
        if (take[i]) kept.push_back(i);
    return kept;
}

// ---- fitting --------------------------------------------------------------

namespace {

// A list holding one unplaced entry counts as empty, and the fit replaces that entry instead of
// adding after it.
bool OnlyBlank(const auto& list) { return list.Count() == 1 && !isPlaced(list.Raw()[0]); }

// Rounds to tenths of an arc-second and finds the mesh; nothing when the place is outside the mesh
// system.
std::optional<MapPosition> PositionOf(Degrees d) {
    const GeoPoint g = GeoPointOf(d);
    const auto mesh = GeoToMesh(g);
    if (!mesh) return std::nullopt;
    MapPosition p;
    p.meshCode = mesh->code;
    p.normX = mesh->x;
    p.normY = mesh->y;
    // The position as the map places it (by mesh), as a saved file reads back.
    const GeoPoint placed = MeshToGeo(mesh->code, mesh->x, mesh->y);
    p.longitude = placed.longitude;
    p.latitude = placed.latitude;
    return p;
}

// `changed` is only ever set, never cleared, so one flag collects a record's description and all
// its item values.
std::string OneLine(std::string s, bool& changed) {
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
            changed = true;
        }
    return s;
}

}  // namespace

// Collects the column and row of every mesh code of placed objects; relay points are located
// through GeoToMesh, and those outside the mesh system are skipped. The side is the larger extent
// plus one. Example: columns 5..7 and rows 2..3 give side 3 and span 30000.
ViewRange ViewAround(const SurveyData& data) {
    int minC = INT32_MAX, minR = INT32_MAX, maxC = INT32_MIN, maxR = INT32_MIN;
    const auto take = [&](const std::string& code) {
        if (code.empty()) return;
        const int c = MeshColumnIndex(code), r = MeshRowIndex(code);
        minC = std::min(minC, c);
        maxC = std::max(maxC, c);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
    };
    const auto takeGeo = [&](GeoPoint g) {
        if (const auto m = GeoToMesh(g)) take(m->code);
    };
    for (const auto& l : data.lines.Raw()) {
        if (!isPlaced(l)) continue;
        take(l.start.meshCode);
        take(l.end.meshCode);
        for (const auto& g : l.relayPoints) takeGeo(g);
    }
    for (const auto& p : data.points.Raw())
        if (isPlaced(p)) take(p.position.meshCode);
    for (const auto& t : data.texts.Raw())
        if (isPlaced(t)) take(t.position.meshCode);
    ViewRange view;
    // Nothing placed: the default ViewRange is returned.
    if (minC == INT32_MAX) return view;
    const int side = std::max(maxC - minC, maxR - minR) + 1;
    view.lowerLeftCode = FixedCode(MeshCodeOf(minC, minR));
    view.span = side * 10000;
    view.upperRightCode = FixedCode(ShiftMeshCode(view.lowerLeftCode, view.span - 1, view.span - 1));
    view.upperRightX = WrapOffset(view.span - 1);
    view.upperRightY = WrapOffset(view.span - 1);
    return view;
}

// Three passes: new item labels are assigned, each record is checked and staged, then everything
// staged is added, or nothing is.
FitResult FitRecords(SurveyData& data, const std::vector<ImportedRecord>& records, bool takeWhatFits) {
    FitResult out;
    // Item slots: a field goes to the item whose label it names, else to a
    // free item (its label the default and no point holding a value in it),
    // which takes the field's name as its label.
    ItemLabels labels = data.itemLabels;
    // Keys are lower-case, so fields differing only in ASCII case go to the same item; labels
    // change only in this copy until the fit succeeds.
    std::map<std::string, int> slotOf;  // lower-case name -> item index
    {
        const auto names = ItemPropertyNames(labels);
        for (int i = 0; i < kItemCount; ++i) slotOf[LowerAscii(names[static_cast<std::size_t>(i)])] = i;
    }
    std::vector<bool> used(kItemCount, false);
    const ItemLabels defaults = DefaultItemLabels();
    for (int i = 0; i < kItemCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // An item is in use when its label differs from the default or any existing point holds a
        // value in it.
        used[k] = !(labels[k].empty() || labels[k] == defaults[k]);
        for (const auto& p : data.points.Raw()) used[k] = used[k] || !p.items[k].empty();
    }
    std::set<std::string> leftOutFields;
    for (const auto& r : records) {
        for (const auto& [name, value] : r.fields) {
            // An empty value claims no item, and a name already mapped reuses its item.
            if (value.empty() || slotOf.count(LowerAscii(name)) != 0) continue;
            int free = -1;
            for (int i = 0; i < kItemCount && free < 0; ++i)
                if (!used[static_cast<std::size_t>(i)]) free = i;
            if (free < 0) {
                leftOutFields.insert(name);
                continue;
            }
            // A name CP932 cannot hold, or one holding a comma or line break, is left out, not
            // given an item.
            if (!Cp932CanHold(name) || name.find_first_of(",\r\n") != std::string::npos) {
                leftOutFields.insert(name);
                continue;
            }
            used[static_cast<std::size_t>(free)] = true;
            // The default label's key is removed, so a later field with that default name no
            // longer lands in this item.
            slotOf.erase(LowerAscii(defaults[static_cast<std::size_t>(free)]));
            labels[static_cast<std::size_t>(free)] = name;
            slotOf[LowerAscii(name)] = free;
        }
    }
    for (const auto& f : leftOutFields) out.notes.push_back("field " + f + " left out: no free item for it");

    std::vector<SurveyLine> lines;
    std::vector<SurveyPoint> points;
    std::vector<SurveyText> texts;
    // A lone blank entry counts as zero, since the added records will replace it.
    const int haveLines = OnlyBlank(data.lines) ? 0 : data.lineCount();
    const int havePoints = OnlyBlank(data.points) ? 0 : data.pointCount();
    const int haveTexts = OnlyBlank(data.texts) ? 0 : data.textCount();
    bool brokeLines = false;
    int thinned = 0;
    for (const auto& r : records) {
        std::string why;
        bool changed = false;
        // The text is checked after tabs and line breaks have become blanks.
        const std::string text = OneLine(r.description, changed);
        if (!Cp932CanHold(text)) why = "its text holds a character CP932 cannot hold";
        std::array<std::string, kItemCount> items{};
        if (why.empty() && r.kind == RecordKind::Point) {
            for (const auto& [name, value] : r.fields) {
                const auto slot = slotOf.find(LowerAscii(name));
                if (slot == slotOf.end()) continue;
                items[static_cast<std::size_t>(slot->second)] = OneLine(value, changed);
                if (!Cp932CanHold(value)) why = "item " + name + " holds a character CP932 cannot hold";
            }
        }
        std::vector<MapPosition> places;
        std::vector<Degrees> vertices = r.vertices;
        if (why.empty() && r.kind == RecordKind::Line) {
            // Repeated vertices say nothing of the shape.
            std::vector<Degrees> distinct;
            for (const auto& v : vertices)
                if (distinct.empty() || GeoPointOf(distinct.back()) != GeoPointOf(v)) distinct.push_back(v);
            if (distinct.size() < 2) why = "a line needs two places";
            // The relay points plus the two ends: 1561 vertices at most.
            const std::size_t limit = static_cast<std::size_t>(kMaxImportRelayPoints) + 2;
            if (distinct.size() > limit) {
                std::vector<Degrees> kept;
                for (auto i : ThinPolyline(distinct, limit)) kept.push_back(distinct[i]);
                ++thinned;
                out.notes.push_back(r.where + ": a line of " + std::to_string(distinct.size()) +
                                    " places thinned to " + std::to_string(kept.size()) + ", keeping its shape");
                distinct = std::move(kept);
            }
            vertices = std::move(distinct);
        }
        if (why.empty() && vertices.empty()) why = "no place";
        // The first vertex off the map rejects the whole record.
        for (const auto& v : vertices) {
            if (!why.empty()) break;
            const auto p = PositionOf(v);
            if (!p) why = "it lies outside the map's coordinates";
            else places.push_back(*p);
        }
        if (why.empty()) {
            // Existing objects plus those staged so far of the same kind are checked against
            // kMaxRecords.
            const int have = r.kind == RecordKind::Line ? haveLines + static_cast<int>(lines.size())
                             : r.kind == RecordKind::Point ? havePoints + static_cast<int>(points.size())
                                                           : haveTexts + static_cast<int>(texts.size());
            if (have >= kMaxRecords) {
                why = std::string("more than ") + std::to_string(kMaxRecords) +
                      (r.kind == RecordKind::Line ? " lines" : r.kind == RecordKind::Point ? " points" : " texts");
                brokeLines = true;
            }
        }
        if (!why.empty()) {
            out.leftOut.push_back(r.where + ": " + why);
            continue;
        }
        if (changed) out.notes.push_back(r.where + ": line breaks read as blanks");
        if (r.kind == RecordKind::Line) {
            SurveyLine l;
            l.start = places.front();
            l.end = places.back();
            // Relay points are rounded degrees; the two ends are mesh positions.
            for (std::size_t i = 1; i + 1 < places.size(); ++i) l.relayPoints.push_back(GeoPointOf(vertices[i]));
            l.description = text;
            l.colorIndex = r.colorIndex;
            lines.push_back(std::move(l));
        } else if (r.kind == RecordKind::Point) {
            SurveyPoint p;
            p.position = places.front();
            p.description = text;
            p.colorIndex = r.colorIndex;
            p.items = items;
            points.push_back(std::move(p));
        } else {
            SurveyText t;
            t.position = places.front();
            t.text = text;
            t.colorIndex = r.colorIndex;
            texts.push_back(std::move(t));
        }
    }
    (void)brokeLines;
    (void)thinned;
    // Without takeWhatFits, one rejected record fails the fit with `data` untouched; the message
    // gives the rejected count out of the total and names the first.
    if (!out.leftOut.empty() && !takeWhatFits) {
        out.status = Failure{std::to_string(out.leftOut.size()) + " of " + std::to_string(records.size()) +
                             " records do not fit; nothing was imported (first: " + out.leftOut.front() + ")"};
        return out;
    }
    // With nothing added, a list stays as it was, even its blank entry; otherwise a blank list is
    // replaced and any other list is extended.
    const auto append = [](auto& list, auto&& added) {
        if (added.empty()) return;
        if (OnlyBlank(list)) {
            list.Assign(std::move(added));
        } else {
            for (auto& r : added) list.Raw().push_back(std::move(r));
        }
    };
    out.linesAdded = static_cast<int>(lines.size());
    out.pointsAdded = static_cast<int>(points.size());
    out.textsAdded = static_cast<int>(texts.size());
    // Read before appending, because afterwards the blank point is gone.
    out.pointsWereBlank = OnlyBlank(data.points);
    append(data.lines, std::move(lines));
    append(data.points, std::move(points));
    append(data.texts, std::move(texts));
    // The labels reach `data` only here, once the fit has succeeded.
    data.itemLabels = labels;
    return out;
}

// Flags are kept for existing points, and each point added gets true: 10 flags with 3 points added
// become 13. When the blank point was replaced, the flags start empty first.
void ContourUseAfterFit(const FitResult& fit, const SurveyData& data, std::vector<bool>& contourUse) {
    if (!fit.Ok() || fit.pointsAdded == 0) return;
    if (fit.pointsWereBlank) contourUse.clear();
    contourUse.resize(static_cast<std::size_t>(data.pointCount()), true);
}

}  // namespace tundrix
