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
    // A second matcher, the find bar's, marked in a colour of its own.
    void SetFindMatcher(LineMatcher matcher) { find_ = std::move(matcher); }
    std::vector<CharRange> FindHits(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    std::vector<CharRange> MarksOf(const LineMatcher &matcher, const QModelIndex &index) const;
    void PaintMarks(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const std::vector<CharRange> &marks, const QColor &colour) const;

    const GridCells &cells_;
    LineMatcher matcher_;
    LineMatcher find_;
};

} // namespace ui
