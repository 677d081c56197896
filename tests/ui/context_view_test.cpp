// The log around a result: opened by a double click on a line of the text box
// or a row of the grid, paged through the whole log, the results untouched.
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

#include "form_fixture.h"

namespace {

// `count` lines; every hundredth, from line 0, is a SELECT.
QByteArray EveryHundredthSelect(int count)
{
    QByteArray log;
    for (int i = 0; i < count; ++i)
        log += (i % 100 == 0 ? "select " : "update ") + QByteArray::number(i) + "\r\n";
    return log;
}

QWidget *View(const FormFixture &f)
{
    return f.form->findChild<QWidget *>("ContextView");
}

ui::TextBox *ViewLines(const FormFixture &f)
{
    return f.Get<ui::TextBox>("ContextLines");
}

QStringList Shown(const FormFixture &f)
{
    return ViewLines(f)->Text().split('\n');
}

// The text of the line marked as a whole in the view.
QStringList Marked(const FormFixture &f)
{
    QStringList marked;
    for (const QTextEdit::ExtraSelection &s : ViewLines(f)->extraSelections())
        if (s.format.boolProperty(QTextFormat::FullWidthSelection))
            marked << s.cursor.block().text();
    return marked;
}

// Double-clicks the result line whose text is `text`.
void DoubleClickResult(const FormFixture &f, const QString &text)
{
    ui::TextBox *box = f.Results();
    const QTextBlock block = box->document()->find(text).block();
    QVERIFY(block.isValid());
    box->verticalScrollBar()->setValue(block.blockNumber());
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {},
                       box->cursorRect(QTextCursor(block)).center());
}

} // namespace

class ContextViewTest : public QObject {
    Q_OBJECT

private slots:
    void linesAroundTheHit_data();
    void linesAroundTheHit();
    void pagesThroughTheWholeLog();
    void includeMarkedAsInTheResults();
    void fromTheGrid();
    void longLinesFromTheirStartAndEscCloses();
    void changedFileRefused();
    void trailingCommentOfWholeStatements();
};

void ContextViewTest::linesAroundTheHit_data()
{
    QTest::addColumn<QString>("hit");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("start") << "select 0"
                           << "select 0"
                           << "select 200";
    QTest::newRow("middle") << "select 500"
                            << "select 300"
                            << "select 700";
    QTest::newRow("end") << "select 900"
                         << "select 700"
                         << "update 999";
}

void ContextViewTest::linesAroundTheHit()
{
    QFETCH(QString, hit);
    QFETCH(QString, first);
    QFETCH(QString, last);
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", EveryHundredthSelect(1000)));
    const QStringList results = f.ResultLines();
    QCOMPARE(results.size(), 10);
    const int passes = f.form->PassCount();

    DoubleClickResult(f, hit);
    QTRY_VERIFY(View(f) && View(f)->isVisible());
    const QStringList shown = Shown(f);
    QCOMPARE(shown.front(), first);
    QCOMPARE(shown.back(), last);
    QCOMPARE(Marked(f), QStringList{hit});
    // The hit is on screen with its number in the log beside it.
    const std::int64_t hitNumber = hit.section(' ', 1).toLongLong() + 1;
    const std::vector<std::int64_t> numbers = ViewLines(f)->VisibleNumbers();
    QVERIFY(std::find(numbers.begin(), numbers.end(), hitNumber) != numbers.end());
    QVERIFY(ViewLines(f)->isReadOnly());
    // The results are as they were.
    QCOMPARE(f.ResultLines(), results);
    QCOMPARE(f.form->PassCount(), passes);
}

void ContextViewTest::pagesThroughTheWholeLog()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", EveryHundredthSelect(5000)));
    DoubleClickResult(f, "select 2500");
    QTRY_VERIFY(View(f) && View(f)->isVisible());
    ui::TextBox *lines = ViewLines(f);
    const std::int64_t rows = lines->ScreenRows();
    QVERIFY(rows > 5);
    const std::int64_t top = lines->TopLine();
    QVERIFY(top < 2501 && top + rows > 2501);

    QTest::keyClick(lines, Qt::Key_PageDown);
    QCOMPARE(lines->TopLine(), top + rows);
    QTest::keyClick(lines, Qt::Key_PageUp);
    QTest::keyClick(lines, Qt::Key_PageUp);
    QCOMPARE(lines->TopLine(), top - rows);
    // Page by page past the lines first held: more are read.
    for (int i = 0; i < 300 / rows + 1; ++i)
        QTest::keyClick(lines, Qt::Key_PageDown);
    QCOMPARE(lines->TopLine(), top + (300 / rows) * rows);
    QVERIFY(Shown(f).front().section(' ', 1).toInt() > 2300);
    QVERIFY(Shown(f).back().section(' ', 1).toInt() > 2700);
    QCOMPARE(Marked(f), QStringList{"select 2500"});

    QTest::keyClick(lines, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(Shown(f).back(), QString("update 4999"));
    QCOMPARE(lines->VisibleNumbers().back(), 5000);
    QVERIFY(Marked(f).isEmpty());
    QTest::keyClick(lines, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(Shown(f).front(), QString("select 0"));
    QCOMPARE(lines->TopLine(), 1);
    QCOMPARE(lines->VisibleNumbers().front(), 1);
}

void ContextViewTest::includeMarkedAsInTheResults()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Get<QLineEdit>("IncludeText")->setText("DATE 55");
    f.Import(f.WriteLog("t.log", EveryHundredthSelect(1000)));
    QCOMPARE(f.ResultLines().size(), 11); // update 55, update 550 to 559

    const auto marked = [&f](const QString &text) {
        const ui::TextBox *lines = ViewLines(f);
        const int block = lines->document()->find(text).blockNumber();
        const auto &marks = lines->VisibleHighlights();
        return std::any_of(marks.begin(), marks.end(), [&](const ui::TextBox::Highlight &h) {
            return h.Block == block && lines->document()->findBlockByNumber(block).text().mid(
                                           h.Begin, h.End - h.Begin) == "date 55";
        });
    };
    DoubleClickResult(f, "update 552");
    QTRY_VERIFY(View(f) && View(f)->isVisible());
    // Every line on screen that holds the text, not the hit alone.
    QVERIFY(marked("update 552"));
    QVERIFY(marked("update 551"));
    QVERIFY(!marked("update 549"));

    // The marks are those of the pass that found the line, not the box's text.
    View(f)->hide();
    f.Get<QLineEdit>("IncludeText")->setText("NOTHING");
    DoubleClickResult(f, "update 552");
    QTRY_VERIFY(View(f)->isVisible());
    QVERIFY(marked("update 551"));
}

void ContextViewTest::fromTheGrid()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    QByteArray log;
    for (int i = 0; i < 600; ++i)
        log += "SQL\tsa\t\t1\td\tf\ta\t" + QByteArray(i % 3 == 0 ? "select " : "update ") +
               QByteArray::number(i) + "\r\n";
    f.Import(f.WriteLog("t.log", log));
    QVERIFY(f.form->IsGridMode());
    // Row 101 shows line 301 (0-based 300).
    ui::StringGrid *grid = f.Grid();
    const QModelIndex cell = grid->model()->index(100, 4);
    // The grid scrolls once it has laid out its rows.
    const auto scrolledTo = [grid](const QModelIndex &index) {
        grid->scrollTo(index);
        return grid->viewport()->rect().contains(grid->visualRect(index));
    };
    QTRY_VERIFY(scrolledTo(cell));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTRY_VERIFY(View(f) && View(f)->isVisible());
    QCOMPARE(Marked(f), QStringList{"SQL\tsa\t\t1\td\tf\ta\tselect 300"});
    QCOMPARE(Shown(f).size(), 401);
    // A double click edits no cell.
    QVERIFY(!grid->viewport()->findChild<QLineEdit *>());

    // The row header too: row 2 shows line 4 (0-based 3).
    View(f)->hide();
    grid->scrollToTop();
    QHeaderView *header = grid->verticalHeader();
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                       QPoint(header->width() / 2, header->sectionViewportPosition(1) + 3));
    QTRY_VERIFY(View(f)->isVisible());
    QCOMPARE(Marked(f), QStringList{"SQL\tsa\t\t1\td\tf\ta\tselect 3"});
    QCOMPARE(Shown(f).front(), QString("SQL\tsa\t\t1\td\tf\ta\tselect 0"));
}

// Long tab-delimited lines are shown from their start, not scrolled to the
// end of the last one; Esc closes the view.
void ContextViewTest::longLinesFromTheirStartAndEscCloses()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    QByteArray log;
    for (int i = 0; i < 50; ++i)
        log += "SQL\tsa\t\t1\td\tf\ta\tselect " + QByteArray::number(i) + " " +
               QByteArray(600, 'x') + "\r\n";
    f.Import(f.WriteLog("t.log", log));
    ui::StringGrid *grid = f.Grid();
    const QModelIndex cell = grid->model()->index(10, 0);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTRY_VERIFY(View(f) && View(f)->isVisible());
    QVERIFY(ViewLines(f)->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(ViewLines(f)->horizontalScrollBar()->value(), 0);

    QTest::keyClick(ViewLines(f), Qt::Key_Escape);
    QTRY_VERIFY(!View(f)->isVisible());
}

void ContextViewTest::changedFileRefused()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    const QString log = f.WriteLog("t.log", "select 1\r\nselect 2\r\n");
    f.Import(log);
    f.WriteLog("t.log", "select 1\r\nselect 2\r\nselect 3\r\n");
    DoubleClickResult(f, "select 2");
    QCOMPARE(f.dialogs.Errors,
             QStringList{"The log file has changed since it was imported. Import it again."});
    QVERIFY(!View(f) || !View(f)->isVisible());
    QCOMPARE(f.ResultLines(), (QStringList{"select 1", "select 2"}));

    // Imported again, the log opens; another import closes it with the
    // results it came from.
    f.Import(log);
    DoubleClickResult(f, "select 2");
    QTRY_VERIFY(View(f) && View(f)->isVisible());
    QCOMPARE(Marked(f), QStringList{"select 2"});
    f.Import(f.WriteLog("u.log", "update 1\r\n"));
    QVERIFY(!View(f)->isVisible());
}

// The comment line shown after the last statement has its own number, blank
// lines after it or not, and opens the log at itself.
void ContextViewTest::trailingCommentOfWholeStatements()
{
    FormFixture f;
    for (const char *box : {"SelectChk", "CommentsChk", "WholeChk"})
        f.SetChecked(box, true);
    f.Import(f.WriteLog("t.log", "select a\r\n-- c\r\n\r\n\r\n\r\n"));
    QCOMPARE(f.ResultLines(), (QStringList{"select a", "-- c"}));
    QCOMPARE(f.Results()->VisibleNumbers(), (std::vector<std::int64_t>{1, 2}));

    DoubleClickResult(f, "-- c");
    QTRY_VERIFY(View(f) && View(f)->isVisible());
    QCOMPARE(Marked(f), QStringList{"-- c"});
}

QTEST_MAIN(ContextViewTest)
#include "context_view_test.moc"
