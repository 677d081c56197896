#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "time/timeline_counts.h"

class QLabel;
class QPushButton;

namespace ui {
class EditBox;
}

// The strip of bars: one per bucket, the events in one colour and those the
// options select over them in another. Hovering a bar tells its span and
// counts; dragging over bars picks their span; a double click zooms to a bar.
class TTimelineBars : public QWidget {
    Q_OBJECT
public:
    explicit TTimelineBars(QWidget *parent);

    void SetBars(std::vector<TimelineBar> bars, std::int64_t bucketMs);
    const std::vector<TimelineBar> &Bars() const { return Bars_; }
    std::int64_t BucketMs() const { return Bucket; }
    // The bar under x, if any; the text hovering it shows.
    std::optional<std::size_t> BarAt(int x) const;
    QString BarText(std::size_t bar) const;

signals:
    // The span of the bars dragged over, [From, To).
    void Picked(EventTime From, EventTime To);
    void Zoomed(EventTime From, EventTime To);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::vector<TimelineBar> Bars_;
    std::int64_t Bucket = kMsPerSecond;
    // The bars the drag began and stands at.
    std::optional<std::size_t> DragFrom, DragTo;
};

// The timeline of the log in a window of its own, with the boxes of the time
// range: the bars of the last pass over the log's span, or over the bar
// zoomed to; "Whole log" zooms out. The main window reads and handles the
// two boxes, which exist, hidden with the window, from its start.
class TTimelineView : public QWidget {
    Q_OBJECT
public:
    explicit TTimelineView(QWidget *parent);

    ui::EditBox *FromBox() const { return FromText; }
    ui::EditBox *ToBox() const { return ToText; }

    // Draws `counts`, which stay the window's to read until the next call.
    void ShowCounts(const TimelineCounts *counts);

    void TimelineAllBtnClick(QObject *Sender);

signals:
    // Bars were dragged over: their span is to be the range.
    void RangePicked(EventTime From, EventTime To);

private:
    void Draw();

    QLabel *StaticText6;
    ui::EditBox *FromText;
    QLabel *StaticText7;
    ui::EditBox *ToText;
    QLabel *TimelineCaption;
    QPushButton *TimelineAllBtn;
    TTimelineBars *TimelineBars;
    const TimelineCounts *Counts = nullptr;
    std::optional<std::pair<EventTime, EventTime>> Zoom;
};
