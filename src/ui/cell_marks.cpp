/*
 * Lays coloured marks over cells the base delegate has already drawn. On each paint both matchers
 * search the cell's display text, and PaintMarks turns the character ranges they give into pixel
 * rectangles by measuring the text. Nothing is kept between paints, so a new matcher shows at the
 * next repaint.
 */
#include "cell_marks.h"

#include <QApplication>
#include <QPainter>

#include "string_grid.h"

namespace ui {

std::vector<CharRange> CellMarks::MarksOf(const LineMatcher &matcher,
                                          const QModelIndex &index) const
{
    // Spares fetching and converting the text of every painted cell when there is nothing to look
    // for.
    if (matcher.Empty())
        return {};
    return FindMarks(matcher, index.data(Qt::DisplayRole).toString(), cells_.Codec());
}

std::vector<CharRange> CellMarks::Marks(const QModelIndex &index) const
{
    return MarksOf(matcher_, index);
}

std::vector<CharRange> CellMarks::FindHits(const QModelIndex &index) const
{
    return MarksOf(find_, index);
}

void CellMarks::paint(QPainter *painter, const QStyleOptionViewItem &option,
                      const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    PaintMarks(painter, option, index, Marks(index), QColor(255, 230, 0));
    // Where both marks overlap on white, the colours multiply to about (150, 207, 0).
    PaintMarks(painter, option, index, FindHits(index), QColor(150, 230, 150));
}

void CellMarks::PaintMarks(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index, const std::vector<CharRange> &marks,
                           const QColor &colour) const
{
    if (marks.empty())
        return;
    QStyleOptionViewItem item(option);
    // Fills in this cell's text and font, which the measuring below needs.
    initStyleOption(&item, index);
    const QWidget *widget = item.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // Where the delegate has just drawn the text, less the margin it leaves.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget)
                           .adjusted(margin, 0, -margin, 0);
    const QFontMetrics metrics(item.font);
    // Centres a band one text line high: 14 pixels in an area of 20 start 3 below its top.
    const int top = area.top() + (area.height() - metrics.height()) / 2;
    painter->save();
    painter->setClipRect(area);
    // Multiplied, the mark colours the background and leaves the text legible.
    painter->setCompositionMode(QPainter::CompositionMode_Multiply);
    for (const CharRange &mark : marks) {
        // A mark from 3 to 5 starts after the width of the first three characters.
        const int left = area.left() + metrics.horizontalAdvance(item.text.left(mark.Begin));
        // Leaving the loop here relies on marks in ascending order.
        if (left > area.right())
            break;
        const int width =
            metrics.horizontalAdvance(item.text.mid(mark.Begin, mark.End - mark.Begin));
        painter->fillRect(QRect(left, top, width, metrics.height()), colour);
    }
    painter->restore();
}

} // namespace ui
