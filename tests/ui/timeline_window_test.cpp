// The time range boxes and the timeline window, driven through the real
// main window's controls.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <numeric>

#include "form_fixture.h"
#include "timeline_view.h"

namespace {

// Twelve events a minute apart from 08:00, each a SELECT or an UPDATE, one
// with a time no reader can read, and a statement before any event.
QByteArray TextLog()
{
    // Seven SELECT lines besides the readable events' own would blur the counts, so the tests rely
    // on this sum: "select before", six from the even minutes and "select unreadable" make 8.
    QByteArray log = "select before\r\n";
    for (int i = 0; i < 12; ++i) {
        // Padded to two digits, 2 gives the time 08:02:30.000 and the text "select 02", so a
        // result line tells which event it came from.
        const QByteArray minute = QByteArray::number(i).rightJustified(2, '0');
        log += "-- 03/15/99 08:" + minute + ":30.000 SQL (ID=1, SPID=12, USER=sa(d/sa))\r\n";
        log += (i % 2 ? "update t" : "select ") + minute + "\r\n";
    }
    log += "-- 03/15/99 99:99:99 SQL (ID=1, SPID=12, USER=sa(d/sa))\r\nselect unreadable\r\n";
    return log;
}

// A move of the mouse over `w`, with `buttons` held: sent straight to the
// widget, as the offscreen platform has no cursor to move.
void MoveMouse(QWidget *w, QPoint at, Qt::MouseButtons buttons)
{
    // A move has no button of its own, hence NoButton; a drag shows only in the held `buttons`.
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Each test builds its own window and log, so none depends on another having run. Results are
// awaited with the QTRY_ macros, which keep the event loop running while they wait.
class TimelineWindowTest : public QObject {
    Q_OBJECT

private:
    // Imports the log with SELECT ticked and the timeline open.
    static void OpenTimeline(FormFixture &f)
    {
        f.Import(f.WriteLog("t.log", TextLog()));
        f.SetChecked("SelectChk", true);
        f.Click("TimelineBtn");
        QTRY_VERIFY(f.Get<TTimelineView>("TimelineView")->isVisible());
        // Callers read the bars at once, so a visible window is not enough: the bars must be there
        // too.
        QTRY_VERIFY(!f.Get<TTimelineBars>("TimelineBars")->Bars().empty());
    }

    // An empty string leaves that end of the range open. Setting the text is followed by a click
    // on Filter, which applies both ends together.
    static void PickRange(FormFixture &f, const QString &from, const QString &to)
    {
        f.Get<QLineEdit>("FromText")->setText(from);
        f.Get<QLineEdit>("ToText")->setText(to);
        f.Click("FilterBtn");
    }

private slots:
    void RangeFiltersByTheEventsTime_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no bound") << ""
                                  << ""
                                  << QStringList{"select before", "select 00",        "select 02",
                                                 "select 04",     "select 06",        "select 08",
                                                 "select 10",     "select unreadable"};
        // The event at 08:02:30 is in and the one at 08:06:30 is out. Minutes 03 and 05 lie
        // between but are updates, which SELECT alone does not show.
        QTest::newRow("time of day, To exclusive")
            << "08:02:30"
            << "08:06:30" << QStringList{"select 02", "select 04"};
        // With a bound set, the statement before any event and the one with the unreadable time
        // drop out.
        QTest::newRow("date and time") << "1999-03-15 08:07"
                                       << "" << QStringList{"select 08", "select 10"};
        QTest::newRow("as the log writes dates") << ""
                                                 << "03/15/99 08:01" << QStringList{"select 00"};
    }

    void RangeFiltersByTheEventsTime()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, lines);
        FormFixture f;
        f.Import(f.WriteLog("t.log", TextLog()));
        f.SetChecked("SelectChk", true);
        PickRange(f, from, to);
        QTRY_COMPARE(f.ResultLines(), lines);
        // The date box keeps its meaning beside the range.
        f.Get<QLineEdit>("DateText")->setText("08:0");
        f.Click("FilterBtn");
        // "08:0" is found in the times 08:00 to 08:09 but not in 08:10:30, so "select 10" must go
        // even where the range lets it through.
        QTRY_COMPARE(f.ResultLines().contains("select 10"), false);
    }

    void ABadBoundIsToldAndChangesNothing()
    {
        FormFixture f;
        f.Import(f.WriteLog("t.log", TextLog()));
        f.SetChecked("SelectChk", true);
        f.Click("FilterBtn");
        // The baseline has to be on screen first, or the same 8 lines after the error would prove
        // nothing.
        QTRY_COMPARE(f.ResultLines().size(), 8);
        PickRange(f, "half past eight", "");
        QTRY_COMPARE(f.dialogs.Errors.size(), 1);
        QVERIFY(f.dialogs.Errors[0].startsWith("From: 'half past eight'"));
        QCOMPARE(f.ResultLines().size(), 8);
    }

    void TheTimelineCountsEventsAndTheSelected()
    {
        FormFixture f;
        OpenTimeline(f);
        // Held by reference, as the last check reads the bars again after another pass has
        // refreshed them.
        const auto &bars = f.Get<TTimelineBars>("TimelineBars")->Bars();
        qint64 events = 0, selected = 0;
        for (const TimelineBar &bar : bars) {
            events += bar.Events;
            selected += bar.Selected;
        }
        // The event with the unreadable time is in no bar; the caption counts it instead.
        QCOMPARE(events, 12);
        QCOMPARE(selected, 6);
        QVERIFY(
            f.Get<QLabel>("TimelineCaption")->text().contains("1 events without a readable time"));
        QTRY_VERIFY(f.Panel(4).contains("dates read month first (a guess)"));
        QVERIFY(f.Panel(4).contains("1 events without a readable time"));
        // Every pass refreshes it: the range narrows the selected.
        PickRange(f, "08:00", "08:03");
        // The range holds 08:00:30, 08:01:30 and 08:02:30, of which the first and last are
        // SELECTs.
        QTRY_COMPARE(std::accumulate(bars.begin(), bars.end(), qint64(0),
                                     [](qint64 n, const TimelineBar &b) { return n + b.Selected; }),
                     2);
    }

    void HoverTellsDragPicksDoubleClickZooms()
    {
        FormFixture f;
        OpenTimeline(f);
        auto *strip = f.Get<TTimelineBars>("TimelineBars");
        const int n = static_cast<int>(strip->Bars().size());
        // The middle of a bar, for bars of equal width: with 12 bars over 600 pixels, bar 2 gives
        // 5 * 600 / 24 = 125, halfway between 100 and 150. Multiplying first keeps the integer
        // division from losing pixels.
        const auto xOf = [&](int bar) { return (2 * bar + 1) * strip->width() / (2 * n); };
        // The bar of 08:02:30 and the one of 08:04:30.
        const auto barAt = [&](const char *time) {
            const EventTime at = *ReadEventTime(time, DateOrder::MonthFirst);
            // A bar takes its start but not its end, so a time on the border of two bars belongs
            // to the later one.
            for (int i = 0; i < n; ++i)
                if (strip->Bars()[i].Start <= at &&
                    at.Ms < strip->Bars()[i].Start.Ms + strip->BucketMs())
                    return i;
            return -1;
        };
        const int a = barAt("03/15/99 08:02:30"), b = barAt("03/15/99 08:04:30");
        // The drag below needs two different bars, the second to the right of the first.
        QVERIFY(a >= 0 && b > a);

        MoveMouse(strip, QPoint(xOf(a), strip->height() / 2), Qt::NoButton);
        QTRY_VERIFY(strip->toolTip().contains("1 events, 1 selected"));

        // Press, move with the button held, release: the picked range takes in both end bars, so
        // "select 04" is among the results.
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(xOf(a), 10));
        MoveMouse(strip, QPoint(xOf(b), 10), Qt::LeftButton);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(xOf(b), 10));
        QTRY_COMPARE(f.ResultLines(), (QStringList{"select 02", "select 04"}));
        QVERIFY(f.Get<QLineEdit>("FromText")->text().startsWith("1999-03-15 08:02"));

        // `xOf` still counts on `n` bars here; after the zoom its positions would no longer fit.
        QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(xOf(a), 10));
        QTRY_VERIFY(f.Get<QPushButton>("TimelineAllBtn")->isEnabled());
        // Only the 08:02:30 event is left in the zoomed span.
        QCOMPARE(std::accumulate(strip->Bars().begin(), strip->Bars().end(), qint64(0),
                                 [](qint64 s, const TimelineBar &bar) { return s + bar.Events; }),
                 1);
        f.Click("TimelineAllBtn");
        QTRY_COMPARE(static_cast<int>(strip->Bars().size()), n);
    }

    void ClosedTheTimelineCostsThePassNothing()
    {
        FormFixture f;
        f.Import(f.WriteLog("t.log", TextLog()));
        f.SetChecked("SelectChk", true);
        f.Click("FilterBtn");
        QTRY_COMPARE(f.ResultLines().size(), 8);
        QVERIFY(!f.Get<TTimelineView>("TimelineView")->isVisible());
        // With the timeline open, this panel tells the guessed date order; its absence shows that
        // the pass did not work it out for display.
        QVERIFY(!f.Panel(4).contains("a guess"));
    }
};

} // namespace

QTEST_MAIN(TimelineWindowTest)
#include "timeline_window_test.moc"
