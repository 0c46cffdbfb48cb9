#pragma once
// The point list's grid as a table model over the survey data: column i is
// point i + 1, row r field r + 1 (Part of the layout in app/point_list.h);
// the header row holds "ﾎﾟｲﾝﾄ" and the number, the label column the row
// labels. Nothing is copied: a view asks only for the cells it shows, so
// thousands of points cost nothing until they scroll into sight.

#include <QAbstractTableModel>
#include <QFont>
#include <QFontMetricsF>
#include <vector>

#include "app/point_list.h"

namespace tundrix {

class PointListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PointListModel(const SurveyData& data, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The points changed: every column anew, as many as there are points now.
    void Refill();
    // The item labels changed: the label column anew.
    void RefillLabels();

private:
    const SurveyData& data_;
    int columns_ = 0;  // the point count at the last refill
};

// Text widths in a font, in twips: the advances of the text's characters
// added up (each measured once). Kerning could only make a text narrower,
// so a column never comes out too narrow for its text.
class FontTextMeasure : public TextMeasure {
public:
    explicit FontTextMeasure(const QFont& font);
    double WidthTwips(std::string_view utf8) const override;

private:
    double Advance(char32_t c) const;

    QFontMetricsF metrics_;
    mutable std::vector<float> basic_;  // advances of the first 65536 code points, -1 until measured
};

}  // namespace tundrix
