// Log line numbers beside the results: the text box's gutter and the grid's
// row header, after paging, past a full box, with wrapped and broken lines.
#include <QHeaderView>
#include <QScrollBar>

#include "form_fixture.h"

namespace {

using Numbers = std::vector<std::int64_t>;

// `count` SELECT lines, each after an UPDATE line: the SELECTs stand on the
// even lines of the log.
QByteArray SelectsOnEvenLines(int count)
{
    QByteArray log;
    for (int i = 0; i < count; ++i)
        log += "update t" + QByteArray::number(i) + "\r\nselect " + QByteArray::number(i) + "\r\n";
    return log;
}

// The gutter's numbers with the box scrolled to its top, or its bottom.
Numbers TopNumbers(const FormFixture &f)
{
    f.Results()->verticalScrollBar()->setValue(0);
    return f.Results()->VisibleNumbers();
}

Numbers BottomNumbers(const FormFixture &f)
{
    QScrollBar *bar = f.Results()->verticalScrollBar();
    bar->setValue(bar->maximum());
    return f.Results()->VisibleNumbers();
}

Numbers Evens(std::int64_t from, std::size_t count)
{
    Numbers out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(from + 2 * static_cast<std::int64_t>(i));
    return out;
}

} // namespace

class LineNumbersTest : public QObject {
    Q_OBJECT

private slots:
    void gutterFollowsPaging();
    void gutterPastAFullBox();
    void gutterWithWrappedAndBrokenLines();
    void trailingCommentLineIsTheLastLine();
    void gridRowHeaders();
};

void LineNumbersTest::gutterFollowsPaging()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", SelectsOnEvenLines(12000)));
    QCOMPARE(f.Results()->LineCount(), 10000);

    Numbers top = TopNumbers(f);
    QVERIFY(top.size() > 3);
    QCOMPARE(top, Evens(2, top.size()));
    QCOMPARE(BottomNumbers(f).back(), 20000);

    // The next page starts at the 10,001st SELECT, on line 20,002.
    f.form->StartChgUpClick(nullptr);
    f.Click("FilterBtn");
    QCOMPARE(f.Results()->LineCount(), 2000);
    top = TopNumbers(f);
    QCOMPARE(top, Evens(20002, top.size()));
    QCOMPARE(BottomNumbers(f).back(), 24000);
    // Back by the 2,000 lines just shown: from the 8,001st SELECT.
    f.form->StartChgDownClick(nullptr);
    f.Click("FilterBtn");
    top = TopNumbers(f);
    QCOMPARE(top, Evens(16002, top.size()));
}

void LineNumbersTest::gutterPastAFullBox()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.SetChecked("ScreenStopChk", false);
    f.Import(f.WriteLog("t.log", SelectsOnEvenLines(10500)));
    // The pass goes on past the full box; the box keeps its first 10,000
    // lines and their numbers.
    QCOMPARE(f.form->Filtered().Count(), 10500);
    const Numbers top = TopNumbers(f);
    QCOMPARE(top, Evens(2, top.size()));
    const Numbers bottom = BottomNumbers(f);
    QCOMPARE(bottom, Evens(20002 - 2 * static_cast<std::int64_t>(bottom.size()), bottom.size()));
}

void LineNumbersTest::gutterWithWrappedAndBrokenLines()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Click("WrapOpt");
    // Line 2 wraps on screen; line 3 has a line break of its own (a lone LF)
    // and takes two places, numbered on the first.
    const QByteArray log = "first\r\n" + QByteArray(600, 'w') + "\r\nbroken\nline\r\nlast\r\n";
    f.Import(f.WriteLog("t.log", log));
    QVERIFY(f.Results()->WordWrap());
    QCOMPARE(f.Results()->LineCount(), 4);
    QCOMPARE(TopNumbers(f), (Numbers{1, 2, 3, 0, 4}));
}

void LineNumbersTest::trailingCommentLineIsTheLastLine()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.SetChecked("CommentsChk", true);
    f.Import(f.WriteLog("t.log", "-- a\r\nselect 1\r\nupdate 2\r\n-- trailing\r\n"));
    QCOMPARE(f.ResultLines(), (QStringList{"-- a", "select 1", "-- trailing"}));
    QCOMPARE(TopNumbers(f), (Numbers{1, 2, 4}));
}

void LineNumbersTest::gridRowHeaders()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    QByteArray log;
    for (int i = 0; i < 700; ++i)
        log += (i % 3 == 0 ? "SQL\tsa\t\t1\td\tf\ta\tselect " : "SQL\tsa\t\t1\td\tf\ta\tupdate ") +
               QByteArray::number(i) + "\r\n";
    f.Import(f.WriteLog("t.log", log));
    QVERIFY(f.form->IsGridMode());
    const ui::GridCells &cells = f.Grid()->Cells();
    QVERIFY(cells.RowCount() > 100);
    for (std::int64_t row = 1; row < cells.RowCount(); ++row) {
        const std::int64_t line = 3 * (row - 1) + 1;
        QCOMPARE(cells.RowNumber(row), line);
        QCOMPARE(cells.headerData(static_cast<int>(row - 1), Qt::Vertical, Qt::DisplayRole),
                 QVariant(QString::number(line)));
    }
    QVERIFY(f.Grid()->verticalHeader()->isVisible());
}

QTEST_MAIN(LineNumbersTest)
#include "line_numbers_test.moc"
