#pragma once

#include <QStyledItemDelegate>
#include <vector>

#include "pass/line_matcher.h"
#include "text_marks.h"

namespace ui {

class GridCells;

// Draws a grid's cells as usual and marks in each the places a matcher finds,
// searching only the cells that are drawn. It asks the model for the cell's
// text, whatever the model keeps, and converts it as the cells do.
class CellMarks : public QStyledItemDelegate {
    Q_OBJECT
public:
    CellMarks(const GridCells &cells, QObject *parent) : QStyledItemDelegate(parent), cells_(cells)
    {
    }

    void SetMatcher(LineMatcher matcher) { matcher_ = std::move(matcher); }
    std::vector<CharRange> Marks(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    const GridCells &cells_;
    LineMatcher matcher_;
};

} // namespace ui
