// The find bar: its places counted through all the results, stepped through
// with F3 and Shift+F3 (paging as needed), marked on screen and selected.
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>

#include "form_fixture.h"

namespace {

// The label is read as it stands, without waiting. After typing the tests poll it with the QTRY
// macros, as the search may answer later; after a step within the shown results they compare at
// once.
QString Count(const FormFixture &f)
{
    return f.Get<QLabel>("FindCount")->text();
}

// The text goes in key by key, as a user types it, and only once the box has the focus: Ctrl+F has
// to have opened the bar and moved the focus there first.
void OpenAndType(const FormFixture &f, const QString &text)
{
    QTest::keyClick(f.form.get(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(f.Get("FindText")->isVisible());
    QTRY_VERIFY(f.Get("FindText")->hasFocus());
    QTest::keyClicks(f.Get("FindText"), text);
}

// The key goes where a real one would, to the widget with the focus, and to the window itself when
// none has it. After OpenAndType that is normally the find box, so F3 is tried from there.
void Press(const FormFixture &f, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.form.get(), key,
                    modifiers);
}

} // namespace

// Qt Test runs the private slots as tests in this order. Each builds its own FormFixture, so no
// log, tick or find text passes from one to the next.
class FindTest : public QObject {
    Q_OBJECT

private slots:
    void stepsThroughThePlacesAndWraps();
    void pagesToPlacesBeyondTheShownResults();
    void followsTheLetterRulesOfTheIncludeBox();
    void findsInGridCells();
    void closingLeavesTheResultsAsTheyWere();
    void contextViewFindsInItsLines();
};

// Three places in two of the three lines serve every way of stepping: F3, Enter in the box,
// Shift+F3 and the button, over both ends of the list.
void FindTest::stepsThroughThePlacesAndWraps()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", "select ab, Ab\r\nnone\r\nxaB\r\n"));
    OpenAndType(f, "ab");
    // Typed letters turn to upper case, and match either case.
    QCOMPARE(f.Get<QLineEdit>("FindText")->text(), QString("AB"));
    QTRY_COMPARE(Count(f), QString("1 of 3"));
    QCOMPARE(f.Results()->textCursor().selectedText(), QString("ab"));
    using Marks = std::vector<ui::TextBox::Highlight>;
    // A mark is the line counted from 0, the first character and the one after the last. In
    // "select ab, Ab" the seven characters of "select " put "ab" at 7 to 9, and ", " puts "Ab" at
    // 11 to 13.
    QCOMPARE(f.Results()->VisibleFindMarks(), (Marks{{0, 7, 9}, {0, 11, 13}, {2, 1, 3}}));
    Press(f, Qt::Key_F3);
    QCOMPARE(Count(f), QString("2 of 3"));
    QCOMPARE(f.Results()->textCursor().selectedText(), QString("Ab"));
    // Enter in the find box steps forward just as F3 does, here from the second place to the
    // third.
    QTest::keyClick(f.Get("FindText"), Qt::Key_Return);
    QCOMPARE(Count(f), QString("3 of 3"));
    QCOMPARE(f.Results()->textCursor().blockNumber(), 2);
    // Past the last place: the first again; before the first, the last.
    Press(f, Qt::Key_F3);
    QCOMPARE(Count(f), QString("1 of 3"));
    Press(f, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(Count(f), QString("3 of 3"));
    // The button steps back as Shift+F3 does, from the third place to the second.
    f.Click("FindPrevBtn");
    QCOMPARE(Count(f), QString("2 of 3"));

    // With a Q added to AB the text stands in no line, so the count gives way to words and the old
    // marks must go.
    QTest::keyClicks(f.Get("FindText"), "Q");
    QTRY_COMPARE(Count(f), QString("not found"));
    QVERIFY(f.Results()->VisibleFindMarks().empty());
}

void FindTest::pagesToPlacesBeyondTheShownResults()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    // The box holds 10,000 lines: the last hit lies on the second page.
    QByteArray log;
    for (int i = 0; i < 10500; ++i)
        log += (i == 2 || i == 10400 ? "hit " : "line ") + QByteArray::number(i) + "\r\n";
    f.Import(f.WriteLog("t.log", log));
    QCOMPARE(f.form->CurrentStartLine(), 0);
    OpenAndType(f, "HIT");
    QTRY_COMPARE(Count(f), QString("1 of 2"));
    Press(f, Qt::Key_F3);
    QTRY_COMPARE(Count(f), QString("2 of 2"));
    // The new page begins at the line of the hit itself, and the start line box follows it.
    QCOMPARE(f.form->CurrentStartLine(), 10400);
    QCOMPARE(f.Get<QLineEdit>("StartLineText")->text(), QString("10400"));
    QCOMPARE(f.Results()->textCursor().selectedText(), QString("hit"));
    // Both hits select the same word, so the whole line is compared to tell which of them was
    // reached.
    QCOMPARE(f.Results()->textCursor().block().text(), QString("hit 10400"));
    // Back to the first page, with the place at the foot of the page.
    Press(f, Qt::Key_F3, Qt::ShiftModifier);
    QTRY_COMPARE(Count(f), QString("1 of 2"));
    QCOMPARE(f.form->CurrentStartLine(), 0);
    QCOMPARE(f.Results()->textCursor().block().text(), QString("hit 2"));
}

void FindTest::followsTheLetterRulesOfTheIncludeBox()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.SetChecked("RegexChk", true);
    f.Import(f.WriteLog("t.log", "a12 b3\r\nnone\r\n"));
    OpenAndType(f, "\\d+");
    // An expression keeps its case: \d is no \D.
    QCOMPARE(f.Get<QLineEdit>("FindText")->text(), QString("\\d+"));
    // Turned to upper case the expression would be \D+, which finds "a", " b" and "none": three
    // places, not the two numbers 12 and 3.
    QTRY_COMPARE(Count(f), QString("1 of 2"));
    QCOMPARE(f.Results()->textCursor().selectedText(), QString("12"));
    // A faulty expression is told in place of the count.
    QTest::keyClicks(f.Get("FindText"), "(");
    // The added bracket opens a group that nothing closes. Only a part of the message is compared,
    // and the marks of the last good expression must be gone.
    QTRY_VERIFY(Count(f).contains("missing )"));
    QVERIFY(f.Results()->VisibleFindMarks().empty());
}

void FindTest::findsInGridCells()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", "SQL\tsa\t\t1\td\tf\tapp\tselect 1\r\n"
                                 "SQL\tbob\t\t2\td\tf\tapp\tselect usa\r\n"));
    // The tab-delimited lines must have switched the window to the grid, or the cell checks below
    // would look at a hidden control.
    QVERIFY(f.form->IsGridMode());
    OpenAndType(f, "SA");
    QTRY_COMPARE(Count(f), QString("1 of 2"));
    QCOMPARE(f.Grid()->currentIndex().row(), 0);
    QCOMPARE(f.Grid()->currentIndex().column(), 1);
    Press(f, Qt::Key_F3);
    QCOMPARE(Count(f), QString("2 of 2"));
    QCOMPARE(f.Grid()->currentIndex().row(), 1);
    QCOMPARE(f.Grid()->currentIndex().column(), 4);
    using Marks = std::vector<ui::StringGrid::Highlight>;
    // A grid mark is row, column, first character and the one after the last. Its rows count the
    // header as 0, so the model's rows 0 and 1 are 1 and 2 here. In "select usa" the "sa" stands
    // at 8 to 10.
    QCOMPARE(f.Grid()->VisibleFindMarks(), (Marks{{1, 1, 0, 2}, {2, 4, 8, 10}}));
}

void FindTest::closingLeavesTheResultsAsTheyWere()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", "ab\r\ncd\r\n"));
    // Taken before the bar opens, to show later that the bar's room comes from the results' foot
    // and is given back in full.
    const QRect results = f.Results()->geometry();
    OpenAndType(f, "AB");
    QTRY_COMPARE(Count(f), QString("1 of 1"));
    // The bar lies under the results, above the status bar.
    const QRect bar = f.Get("FindBar")->geometry();
    // QRect's bottom is the last row of pixels inside it, so a bar that touches the results starts
    // one below.
    QCOMPARE(bar.top(), f.Results()->geometry().bottom() + 1);
    QCOMPARE(bar.bottom(), results.bottom());
    QTest::keyClick(f.Get("FindText"), Qt::Key_Escape);
    QTRY_VERIFY(!f.Get("FindBar")->isVisible());
    QCOMPARE(f.Results()->geometry(), results);
    QVERIFY(f.Results()->VisibleFindMarks().empty());
    QCOMPARE(f.ResultLines(), (QStringList{"ab", "cd"}));
}

void FindTest::contextViewFindsInItsLines()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    QByteArray log;
    for (int i = 1; i <= 30; ++i)
        log += (i % 10 == 5 ? "hit " : "line ") + QByteArray::number(i) + "\r\n";
    f.Import(f.WriteLog("t.log", log));
    f.form->ResultsDblClick(nullptr, 15);
    auto *view = f.Get("ContextView");
    // The view is a window of its own, and its find box can take the focus only while that window
    // is active.
    view->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), view);
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    // Both find bars use the same control names, so these are looked up under the view and not
    // under the main window.
    auto *text = view->findChild<QLineEdit *>("FindText");
    auto *count = view->findChild<QLabel *>("FindCount");
    auto *lines = view->findChild<ui::TextBox *>("ContextLines");
    QTRY_VERIFY(text->isVisible());
    QTest::keyClicks(text, "hit");
    // The first place from the line the view was opened on.
    QTRY_COMPARE(count->text(), QString("2 of 3"));
    QCOMPARE(lines->textCursor().block().text(), QString("hit 15"));
    QCOMPARE(lines->textCursor().selectedText(), QString("hit"));
    QTest::keyClick(text, Qt::Key_F3);
    QCOMPARE(count->text(), QString("3 of 3"));
    QCOMPARE(lines->textCursor().block().text(), QString("hit 25"));
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(count->text(), QString("1 of 3"));
    QCOMPARE(lines->textCursor().block().text(), QString("hit 5"));
    // The results' own bar is another: untouched.
    QVERIFY(!f.Get("FindBar")->isVisible());
}

// The test class is declared in a .cpp, so its moc code is included after it, where the class is
// already known.
QTEST_MAIN(FindTest)
#include "find_test.moc"
