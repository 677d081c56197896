#pragma once

#include <QStyledItemDelegate>
#include <vector>

#include "pass/line_matcher.h"
#include "text_marks.h"

namespace ui {

// Draws a grid's cells as usual and marks in each the places a matcher finds,
// searching only the cells that are drawn. It asks the model for the cell's
// text, whatever the model keeps.
class CellMarks : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellMarks(QObject *parent) : QStyledItemDelegate(parent) {}

    void SetMatcher(LineMatcher matcher) { matcher_ = std::move(matcher); }
    std::vector<CharRange> Marks(const QModelIndex &index) const;
    // A second matcher, the find bar's, marked in a colour of its own.
    void SetFindMatcher(LineMatcher matcher) { find_ = std::move(matcher); }
    std::vector<CharRange> FindHits(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    static std::vector<CharRange> MarksOf(const LineMatcher &matcher, const QModelIndex &index);
    void PaintMarks(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const std::vector<CharRange> &marks, const QColor &colour) const;

    LineMatcher matcher_;
    LineMatcher find_;
};

} // namespace ui
