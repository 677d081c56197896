// The statement summary in the real window: the button opens the summary
// window with the groups of the statements the options select, sorted by
// count and by any column's header; Esc closes it and the results stay; the
// table is exported as CSV; a double click shows a group's statements in the
// results until the next Filter; "Timeline" shows them on the timeline.
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <numeric>

#include "form_fixture.h"
#include "timeline_view.h"

namespace {

const QByteArray kScript = "-- 03/15/99 10:00:00.000 SQL (SPID=1, USER=sa(CORP/sa))\r\n"
                           "SELECT a FROM t WHERE id = 1\r\n"
                           "go\r\n"
                           "-- 03/15/99 10:00:01.000 SQL (SPID=2, USER=bob(CORP/bob))\r\n"
                           "select a\r\n"
                           "  from t where id=-2;\r\n"
                           "go\r\n"
                           "-- 03/15/99 10:00:02.000 SQL (SPID=2, USER=bob(CORP/bob))\r\n"
                           "update t set a = 'x, \"y\"'\r\n"
                           "go\r\n"
                           "-- 03/15/99 10:00:03.000 SQL (SPID=3, USER=bob(CORP/bob))\r\n"
                           "select b from u\r\n";

// Two events of one group, the second written over two lines with its
// figures on the last, and one of another; fields 8 to 11 are duration, CPU,
// reads and writes.
const QByteArray kTabLog =
    "SQL\tsa\t\t1\t03/15/99 10:00\tfin\tapp\tselect a from t where id = "
    "1\t10\t4\t100\t1\tD\tl\tT\r\n"
    "SQL\tsa\t\t1\t03/15/99 10:01\tfin\tapp\tselect a\r\n"
    "from t where id = 2\t30\t6\t50\t0\tD\tl\tT\r\n"
    "SQL\tsa\t\t1\t03/15/99 10:02\tfin\tapp\tdelete u\t7\t7\t7\t7\tD\tl\tT\r\n";

QStringList Column(const QTableWidget *table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->item(row, column)->text();
    return cells;
}

// Imports `log` with `box` ticked and opens the summary: its table, once it
// holds `rows` groups.
QTableWidget *OpenSummary(FormFixture &f, const char *box, const QByteArray &log, int rows)
{
    f.SetChecked(box, true);
    f.Import(f.WriteLog("t.log", log));
    f.Click("SummaryBtn");
    auto *table = f.Get<QTableWidget>("SummaryTable");
    if (!QTest::qWaitFor([&] { return table->rowCount() == rows; }))
        qWarning("the summary shows %d groups, not %d", table->rowCount(), rows);
    return table;
}

QStringList Headers(const QTableWidget *table)
{
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    return headers;
}

constexpr int kCount = 0, kUsers = 4, kStatement = 13;

} // namespace

class SummaryWindowTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheSelectedStatementsGroups();
    void sortsByAHeaderClick();
    void escapeClosesAndLeavesTheResults();
    void exportsTheTableAsCsv();
    void doubleClickFiltersTheResultsByGroup();
    void tabLogsGiveEachFigureItsMeanAndMaximum();
    void timelineShowsTheSelectedGroupsStatements();
};

void SummaryWindowTest::showsTheSelectedStatementsGroups()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", kScript));
    f.Click("SummaryBtn");
    auto *view = f.Get("SummaryView");
    QTRY_VERIFY(view->isVisible());
    auto *table = f.Get<QTableWidget>("SummaryTable");
    // "Whole" is not ticked, yet a statement over two lines is one.
    QCOMPARE(Column(table, kStatement),
             QStringList({"select a from t where id = ?", "select b from u"}));
    QCOMPARE(Column(table, kCount), QStringList({"2", "1"}));
    QCOMPARE(Column(table, kUsers), QStringList({"2", "1"}));

    // Another selection, another summary in the same window.
    f.SetChecked("SelectChk", false);
    f.SetChecked("UpdateChk", true);
    f.Click("SummaryBtn");
    QTRY_COMPARE(Column(table, kStatement), QStringList({"update t set a = ?"}));
}

void SummaryWindowTest::sortsByAHeaderClick()
{
    FormFixture f;
    auto *table = OpenSummary(f, "AllChk", kScript, 3);
    QCOMPARE(Column(table, kCount), QStringList({"2", "1", "1"}));
    QHeaderView *header = table->horizontalHeader();
    const int x = header->sectionViewportPosition(kStatement) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    const QStringList sorted = Column(table, kStatement);
    QStringList expected = sorted;
    std::sort(expected.begin(), expected.end());
    QVERIFY(sorted == expected || sorted == QStringList(expected.rbegin(), expected.rend()));
    QCOMPARE(sorted.size(), 3);
}

void SummaryWindowTest::escapeClosesAndLeavesTheResults()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", kScript));
    const QStringList results = f.ResultLines();
    const QStringList panels = {f.Panel(1), f.Panel(2), f.Panel(3)};
    const int passes = f.form->PassCount();
    f.Click("SummaryBtn");
    auto *view = f.Get("SummaryView");
    QTRY_VERIFY(view->isVisible());
    QTest::keyClick(f.Get("SummaryTable"), Qt::Key_Escape);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(f.ResultLines(), results);
    QCOMPARE(QStringList({f.Panel(1), f.Panel(2), f.Panel(3)}), panels);
    QCOMPARE(f.form->PassCount(), passes);
}

void SummaryWindowTest::exportsTheTableAsCsv()
{
    FormFixture f;
    QCOMPARE(OpenSummary(f, "UpdateChk", kScript, 1)->rowCount(), 1);
    const QString csv = f.dir.filePath("summary.csv");
    f.dialogs.FileAnswers = {csv};
    f.Click("ExportBtn");
    QVERIFY(f.dialogs.Errors.isEmpty());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             QByteArray("\"count\",\"share\",\"first\",\"last\",\"users\",\"connections\","
                        "\"top_user\",\"duration\",\"duration_mean\",\"duration_max\",\"cpu\","
                        "\"reads\",\"writes\",\"statement\",\"example\"\r\n"
                        "\"1\",\"100.00\",\"03/15/99 10:00:02.000\",\"03/15/99 10:00:02.000\","
                        "\"1\",\"1\",\"BOB(CORP/BOB)\",\"\",\"\",\"\",\"\",\"\",\"\","
                        "\"update t set a = ?\",\"update t set a = 'x, \"\"y\"\"'\"\r\n"));
}

void SummaryWindowTest::doubleClickFiltersTheResultsByGroup()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", kScript));
    const QStringList byLine = {"SELECT a FROM t WHERE id = 1", "select a", "select b from u"};
    QCOMPARE(f.ResultLines(), byLine);
    f.Click("SummaryBtn");
    auto *table = f.Get<QTableWidget>("SummaryTable");
    QTRY_COMPARE(table->rowCount(), 2);
    const QPoint cell = table->visualItemRect(table->item(0, kStatement)).center();
    // A double click as a user makes it: a click, then the second press.
    const auto doubleClick = [&] {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    };
    doubleClick();
    // The group's statements, whole, though "Whole" is not ticked.
    const QStringList group = {"SELECT a FROM t WHERE id = 1", "select a", "from t where id=-2;"};
    QTRY_COMPARE(f.ResultLines(), group);
    QCOMPARE(f.FilteredLines(), group);
    QVERIFY(!f.Get<QCheckBox>("WholeChk")->isChecked());
    // The next Filter undoes it, and so does the summary button.
    f.Click("FilterBtn");
    QTRY_COMPARE(f.ResultLines(), byLine);
    doubleClick();
    QTRY_COMPARE(f.ResultLines(), group);
    f.Click("SummaryBtn");
    QTRY_COMPARE(f.ResultLines(), byLine);
}

void SummaryWindowTest::tabLogsGiveEachFigureItsMeanAndMaximum()
{
    FormFixture f;
    auto *table = OpenSummary(f, "AllChk", kTabLog, 2);
    QCOMPARE(table->rowCount(), 2);
    const QStringList figures = {"duration",  "duration_mean", "duration_max", "cpu",
                                 "cpu_mean",  "cpu_max",       "reads",        "reads_mean",
                                 "reads_max", "writes",        "writes_mean",  "writes_max"};
    const QStringList headers = Headers(table);
    QCOMPARE(headers.mid(7, figures.size()), figures);
    QCOMPARE(headers.mid(7 + figures.size()), QStringList({"statement", "example"}));
    // The group of two: its totals, means and maximums.
    QStringList cells;
    for (int c = 7; c < 7 + figures.size(); ++c)
        cells << table->item(0, c)->text();
    QCOMPARE(cells, QStringList({"40", "20.00", "30", "10", "5.00", "6", "150", "75.00", "100", "1",
                                 "0.50", "1"}));
    // A header click sorts by a mean, as by any number.
    const int cpuMean = static_cast<int>(headers.indexOf("cpu_mean"));
    table->sortItems(cpuMean, Qt::DescendingOrder);
    QCOMPARE(Column(table, cpuMean), QStringList({"7.00", "5.00"}));
    // The export takes the columns the window shows.
    const QString csv = f.dir.filePath("summary.csv");
    f.dialogs.FileAnswers = {csv};
    f.Click("ExportBtn");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.readLine();
    QCOMPARE(header.count(','), headers.size() - 1);
    QVERIFY(header.contains("\"reads_mean\",\"reads_max\""));

    // A text log after it shows the text log's columns again.
    f.Import(f.WriteLog("t2.log", kScript));
    f.Click("SummaryBtn");
    QTRY_COMPARE(Headers(table).size(), 15);
}

void SummaryWindowTest::timelineShowsTheSelectedGroupsStatements()
{
    FormFixture f;
    auto *table = OpenSummary(f, "AllChk", kScript, 3);
    QCOMPARE(table->rowCount(), 3);
    const auto selectedAndEvents = [&] {
        const auto &bars = f.Get<TTimelineBars>("TimelineBars")->Bars();
        const auto sum = [&](auto field) {
            return std::accumulate(
                bars.begin(), bars.end(), std::int64_t{0},
                [&](std::int64_t n, const TimelineBar &b) { return n + b.*field; });
        };
        return std::pair{sum(&TimelineBar::Selected), sum(&TimelineBar::Events)};
    };
    // No group selected: the log's timeline, as its own button opens it.
    f.Click("GroupTimelineBtn");
    auto *timeline = f.Get<TTimelineView>("TimelineView");
    QTRY_VERIFY(timeline->isVisible());
    QTRY_COMPARE(selectedAndEvents(), (std::pair<std::int64_t, std::int64_t>{4, 4}));
    // The group of two statements: its events stand out among the log's.
    const int row = static_cast<int>(Column(table, kCount).indexOf("2"));
    table->selectRow(row);
    f.Click("GroupTimelineBtn");
    QTRY_COMPARE(selectedAndEvents(), (std::pair<std::int64_t, std::int64_t>{2, 4}));
    QCOMPARE(f.ResultLines(),
             QStringList({"SELECT a FROM t WHERE id = 1", "select a", "from t where id=-2;"}));
}

QTEST_MAIN(SummaryWindowTest)
#include "summary_window_test.moc"
