/*
 * Serves the survey data to the point list grid without copying it. The model reports one column
 * per point, as counted at the last Refill, and one row fewer than kPointListRows. For each cell
 * or label a view asks for, it calls PointCellText or PointListRowLabels, shifting Qt's 0-based
 * indices to the 1-based ones those take. FontTextMeasure gives text widths in twips: it decodes
 * UTF-8 one code point at a time and adds up per-character advances, caching those below 65536.
 */
#include "ui/entry/point_list_model.h"

#include "base/twips.h"

namespace tundrix {

namespace {

QString Utf8(const std::string& s) { return QString::fromStdString(s); }

// The next code point of UTF-8 text at `i` (read without allocating: the
// list measures every text of every point); bytes that start no valid
// sequence read as U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t c = 0;
    if (lead >= 0xC0 && lead < 0xE0) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        extra = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        extra = 3;
        c = lead & 0x07;
    } else {
        // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and up lands here: it reads
        // as U+FFFD and consumes just that one byte.
        return 0xFFFD;
    }
    for (; extra > 0; --extra) {
        // A truncated or broken sequence stops at the offending byte without consuming it, so the
        // next call starts decoding there.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return c;
}

}  // namespace

PointListModel::PointListModel(const SurveyData& data, QObject* parent)
    : QAbstractTableModel(parent), data_(data), columns_(data.pointCount()) {}

int PointListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kPointListRows - 1; }

int PointListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant PointListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole) return {};
    return Utf8(PointCellText(data_, index.column() + 1, index.row() + 1));
}

QVariant PointListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole || section < 0) return {};
    if (orientation == Qt::Horizontal) return Utf8(PointColumnHeader(section + 1));
    // Sections past the last data row get nothing, so the labels vector is only indexed below
    // kPointListRows - 1, matching rowCount.
    if (section >= kPointListRows - 1) return {};
    return Utf8(PointListRowLabels(data_.itemLabels)[static_cast<std::size_t>(section)]);
}

void PointListModel::Refill() {
    beginResetModel();
    columns_ = data_.pointCount();
    endResetModel();
}

// Only the vertical header is told to repaint; the columns and cells stay as they are, since the
// point count is unchanged.
void PointListModel::RefillLabels() { emit headerDataChanged(Qt::Vertical, 0, kPointListRows - 2); }

FontTextMeasure::FontTextMeasure(const QFont& font) : metrics_(font), basic_(65536, -1.0f) {}

double FontTextMeasure::Advance(char32_t c) const {
    if (c < basic_.size()) {
        float& a = basic_[c];
        if (a < 0) a = static_cast<float>(metrics_.horizontalAdvance(QChar(static_cast<char16_t>(c))));
        return a;
    }
    const char32_t one[] = {c};
    return metrics_.horizontalAdvance(QString::fromUcs4(one, 1));
}

double FontTextMeasure::WidthTwips(std::string_view utf8) const {
    double pixels = 0;
    for (std::size_t i = 0; i < utf8.size();) pixels += Advance(NextCodePoint(utf8, i));
    return pixels * kTwipsPerPixel;
}

}  // namespace tundrix
