/*
 * Draws the events of a log as bars over time and turns mouse gestures on them into time spans.
 * TTimelineView holds the counts and the zoom; its Draw chooses a bucket width for the span, hands
 * the bars to TTimelineBars and writes the caption from them. TTimelineBars maps the mouse to a
 * bar and reports by signals: a span dragged over is passed on to the window's owner as
 * RangePicked, while a double click stays inside, setting Zoom and drawing again.
 */
#include "timeline_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "application.h"
#include "edit_box.h"

namespace {

QString TimeText(EventTime time)
{
    return QString::fromStdString(FormatEventTime(time));
}

// Names a width in the largest unit that divides it evenly: 7200 seconds are no whole day but "2
// hours", and 90 seconds fall through to "90 seconds". The units have to run from large to small,
// or an hour would be called "60 minutes".
QString BucketText(std::int64_t ms)
{
    const std::pair<std::int64_t, const char *> units[] = {
        {kMsPerDay, "day"}, {3600 * kMsPerSecond, "hour"}, {60 * kMsPerSecond, "minute"}};
    for (const auto &[unit, name] : units)
        if (ms % unit == 0)
            return ms == unit ? QString("1 %1").arg(name)
                              : QString("%1 %2s").arg(ms / unit).arg(name);
    return ms == kMsPerSecond ? QString("1 second") : QString("%1 seconds").arg(ms / kMsPerSecond);
}

} // namespace

TTimelineBars::TTimelineBars(QWidget *parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and hovering would show no tip.
    setMouseTracking(true);
    setMinimumHeight(120);
}

void TTimelineBars::SetBars(std::vector<TimelineBar> bars, std::int64_t bucketMs)
{
    Bars_ = std::move(bars);
    Bucket = bucketMs;
    // The drag's ends are indexes into the old bars and may lie past the end of the new ones, so a
    // drag under way is dropped.
    DragFrom.reset();
    DragTo.reset();
    update();
}

std::optional<std::size_t> TTimelineBars::BarAt(int x) const
{
    if (Bars_.empty() || x < 0 || x >= width())
        return std::nullopt;
    // Multiplies before dividing, as the division drops the fraction: with 100 bars on 300 pixels,
    // x = 150 gives 15000 / 300 = bar 50. Since x is below the width, the result stays below the
    // number of bars.
    return static_cast<std::size_t>(x) * Bars_.size() / static_cast<std::size_t>(width());
}

QString TTimelineBars::BarText(std::size_t bar) const
{
    const TimelineBar &b = Bars_[bar];
    return QString("%1 to %2: %3 events, %4 selected")
        .arg(TimeText(b.Start), TimeText(EventTime{b.Start.Ms + Bucket}))
        .arg(b.Events)
        .arg(b.Selected);
}

void TTimelineBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (Bars_.empty())
        return;
    // Starts at 1 so that bars without events do not make the height below divide by zero.
    std::int64_t most = 1;
    for (const TimelineBar &bar : Bars_)
        most = std::max(most, bar.Events);
    const double step = double(width()) / double(Bars_.size());
    const auto column = [&](std::size_t i, std::int64_t count, const QColor &colour) {
        // Leaves two pixels free above the tallest bar and rounds to the nearest pixel: at height
        // 122, 30 events of at most 60 give 60 pixels.
        const int h = int(double(height() - 2) * double(count) / double(most) + 0.5);
        const int left = int(double(i) * step);
        // A column is at least one pixel wide, even with more bars than pixels. Above a step of 3
        // it gives up a pixel as a gap: with a step of 7.5, bar 1 runs from 7 to 14 instead of 15.
        const int right = std::max(left + 1, int(double(i + 1) * step) - (step > 3 ? 1 : 0));
        painter.fillRect(left, height() - h, right - left, h, colour);
    };
    // Painted before the bars so that they stay visible on top. A drag may run to the left, hence
    // the sorting of its ends; the + 1 takes in the last bar.
    if (DragFrom && DragTo) {
        const auto [a, b] = std::minmax(*DragFrom, *DragTo);
        painter.fillRect(int(double(a) * step), 0, int(double(b - a + 1) * step), height(),
                         palette().highlight().color().lighter(170));
    }
    for (std::size_t i = 0; i < Bars_.size(); ++i) {
        column(i, Bars_[i].Events, QColor(160, 170, 190));
        column(i, Bars_[i].Selected, QColor(220, 110, 20));
    }
}

void TTimelineBars::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press that hits no bar leaves DragFrom empty, and the moves and the release that follow
    // then start no drag.
    DragFrom = BarAt(event->position().toPoint().x());
    DragTo.reset();
}

void TTimelineBars::mouseMoveEvent(QMouseEvent *event)
{
    // While a button is held, moves keep coming from outside the widget; the clamp holds such a
    // drag at the first or last bar.
    const auto bar = BarAt(std::clamp(event->position().toPoint().x(), 0, width() - 1));
    if (!bar)
        return;
    setToolTip(BarText(*bar));
    QToolTip::showText(event->globalPosition().toPoint(), toolTip(), this);
    // DragTo is set only when the drag reaches another bar than its first, so a plain click leaves
    // it empty.
    if (DragFrom && (event->buttons() & Qt::LeftButton) && bar != DragFrom) {
        DragTo = bar;
        update();
    }
}

// A drag over two bars or more picks their span; a click picks nothing, so
// that a double click only zooms.
void TTimelineBars::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !DragFrom || !DragTo)
        return;
    const auto [a, b] = std::minmax(*DragFrom, *DragTo);
    DragFrom.reset();
    DragTo.reset();
    update();
    emit Picked(Bars_[a].Start, EventTime{Bars_[b].Start.Ms + Bucket});
}

void TTimelineBars::mouseDoubleClickEvent(QMouseEvent *event)
{
    const auto bar = BarAt(event->position().toPoint().x());
    if (event->button() != Qt::LeftButton || !bar)
        return;
    // Draw takes a span whose end is itself a time to show, as Last() is, so the zoom ends one
    // millisecond before the next bar: an hour's bar from 10:00 gives 10:00:00.000 to
    // 10:59:59.999.
    emit Zoomed(Bars_[*bar].Start, EventTime{Bars_[*bar].Start.Ms + Bucket - 1});
}

// The children are made in the order the Tab key visits them: From, To, then the button.
TTimelineView::TTimelineView(QWidget *parent)
    : QWidget(parent, Qt::Window), StaticText6(new QLabel("From:", this)),
      FromText(new ui::EditBox("", this)), StaticText7(new QLabel("To:", this)),
      ToText(new ui::EditBox("", this)), TimelineCaption(new QLabel(this)),
      TimelineAllBtn(new QPushButton("&Whole log", this)), TimelineBars(new TTimelineBars(this))
{
    setObjectName("TimelineView");
    setWindowTitle("Timeline");
    StaticText6->setObjectName("StaticText6");
    StaticText7->setObjectName("StaticText7");
    FromText->setObjectName("FromText");
    ToText->setObjectName("ToText");
    const QString boxTip = "A date and time (1999-03-15 08:00, or as the log writes dates) or "
                           "a time of day (08:00, 08:00:30.5) that holds on every day; empty, "
                           "no bound. From is inclusive, To exclusive.";
    for (ui::EditBox *box : {FromText, ToText}) {
        box->setToolTip(boxTip);
        box->setFixedWidth(150);
    }
    StaticText6->setBuddy(FromText);
    StaticText7->setBuddy(ToText);
    TimelineCaption->setObjectName("TimelineCaption");
    TimelineAllBtn->setObjectName("TimelineAllBtn");
    TimelineBars->setObjectName("TimelineBars");
    auto *range = new QHBoxLayout;
    range->addWidget(StaticText6);
    range->addWidget(FromText);
    range->addWidget(StaticText7);
    range->addWidget(ToText);
    range->addStretch(1);
    range->addWidget(TimelineAllBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(TimelineCaption);
    layout->addWidget(TimelineBars, 1);
    resize(751, 220);
    ui::Connect(TimelineAllBtn, &QPushButton::clicked, this,
                [this] { TimelineAllBtnClick(TimelineAllBtn); });
    connect(TimelineBars, &TTimelineBars::Picked, this, &TTimelineView::RangePicked);
    // Runs within mouseDoubleClickEvent and replaces the bars there, so that handler must not use
    // its bars after the emit.
    connect(TimelineBars, &TTimelineBars::Zoomed, this, [this](EventTime from, EventTime to) {
        Zoom = {from, to};
        Draw();
    });
}

void TTimelineView::ShowCounts(const TimelineCounts *counts)
{
    // Zoom is left alone: a pass run while zoomed in shows its new counts over the same span.
    Counts = counts;
    Draw();
}

void TTimelineView::TimelineAllBtnClick(QObject *)
{
    Zoom.reset();
    Draw();
}

void TTimelineView::Draw()
{
    TimelineAllBtn->setEnabled(Zoom.has_value());
    // Covers both no counts given yet and counts in which no event had a readable time. Past this
    // point First() has a value, and Last() is relied on to have one with it.
    if (!Counts || !Counts->First()) {
        TimelineBars->SetBars({}, kMsPerSecond);
        TimelineCaption->setText(Counts && Counts->Unreadable() > 0
                                     ? QString("No readable times: %1 events without a readable "
                                               "time")
                                           .arg(Counts->Unreadable())
                                     : QString("No events with a time"));
        return;
    }
    const auto [from, to] = Zoom.value_or(std::pair{*Counts->First(), *Counts->Last()});
    const std::int64_t bucket = ChooseBucket(to.Ms - from.Ms);
    // The bars go in before the caption is made, which reads its span from them: it names whole
    // buckets and can reach beyond `from` and `to`. At least one bar is needed, as front() and
    // back() are not checked.
    TimelineBars->SetBars(Counts->Bars(from, to, bucket), bucket);
    QString caption = QString("%1 to %2, %3 a bar; %4 events, %5 selected")
                          .arg(TimeText(TimelineBars->Bars().front().Start),
                               TimeText(EventTime{TimelineBars->Bars().back().Start.Ms + bucket}),
                               BucketText(bucket))
                          .arg(Counts->Events())
                          .arg(Counts->Selected());
    if (Counts->Unreadable() > 0)
        caption += QString("; %1 events without a readable time").arg(Counts->Unreadable());
    TimelineCaption->setText(caption);
}
