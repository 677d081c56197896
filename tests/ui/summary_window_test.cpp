// The statement summary in the real window: the button opens the summary
// window with the groups of the statements the options select, sorted by
// count and by any column's header; Esc closes it and the results stay; the
// table is exported as CSV; a double click shows a group's statements in the
// results until the next Filter.
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include "form_fixture.h"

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

QStringList Column(const QTableWidget *table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->item(row, column)->text();
    return cells;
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
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", kScript));
    f.Click("SummaryBtn");
    auto *table = f.Get<QTableWidget>("SummaryTable");
    QTRY_COMPARE(table->rowCount(), 3);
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
    view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(view));
    QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(f.ResultLines(), results);
    QCOMPARE(QStringList({f.Panel(1), f.Panel(2), f.Panel(3)}), panels);
    QCOMPARE(f.form->PassCount(), passes);
}

void SummaryWindowTest::exportsTheTableAsCsv()
{
    FormFixture f;
    f.SetChecked("UpdateChk", true);
    f.Import(f.WriteLog("t.log", kScript));
    f.Click("SummaryBtn");
    QTRY_COMPARE(f.Get<QTableWidget>("SummaryTable")->rowCount(), 1);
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
    const QRect cell = table->visualItemRect(table->item(0, kStatement));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // The group's statements, whole, though "Whole" is not ticked.
    const QStringList group = {"SELECT a FROM t WHERE id = 1", "select a", "from t where id=-2;"};
    QTRY_COMPARE(f.ResultLines(), group);
    QCOMPARE(f.FilteredLines(), group);
    QVERIFY(!f.Get<QCheckBox>("WholeChk")->isChecked());
    // The next Filter undoes it, and so does the summary button.
    f.Click("FilterBtn");
    QTRY_COMPARE(f.ResultLines(), byLine);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_COMPARE(f.ResultLines(), group);
    f.Click("SummaryBtn");
    QTRY_COMPARE(f.ResultLines(), byLine);
}

QTEST_MAIN(SummaryWindowTest)
#include "summary_window_test.moc"
