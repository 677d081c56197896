// The include text marked in the lines and grid cells on screen, as ranges of
// the text.
#include <QLineEdit>
#include <QScrollBar>

#include "form_fixture.h"

namespace {

using Highlights = std::vector<ui::TextBox::Highlight>;
using CellHighlights = std::vector<ui::StringGrid::Highlight>;

// This only fills the box. The marks follow at the next pass, so the tests import or press Filter
// afterwards.
void TypeInclude(const FormFixture &f, const QString &text)
{
    f.Get<QLineEdit>("IncludeText")->setText(text);
}

} // namespace

namespace QTest {
// Lets QCOMPARE print the marks when they differ, each as row, column, begin and end, such as
// "1,5,2,4". Qt Test frees the text with delete[], which is why it is made by qstrdup.
template <> char *toString(const CellHighlights &h)
{
    QByteArray out;
    for (const auto &m : h)
        out += QByteArray::number(m.Row) + "," + QByteArray::number(m.Col) + "," +
               QByteArray::number(m.Begin) + "," + QByteArray::number(m.End) + " ";
    return qstrdup(out.constData());
}
} // namespace QTest

// Each test asks the controls for the ranges they would mark, so no pixels or colours need
// comparing.
class HighlightTest : public QObject {
    Q_OBJECT

private slots:
    void includeTextMarkedIgnoringCase();
    void expressionMarked();
    void onlyTheLinesOnScreen();
    void gridCellsMarked();
    void onlyTheRowsOnScreen();
};

void HighlightTest::includeTextMarkedIgnoringCase()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    TypeInclude(f, "AB");
    f.Import(f.WriteLog("t.log", "xab Ab\r\nno\r\naBab\r\n"));
    QCOMPARE(f.ResultLines(), (QStringList{"xab Ab", "aBab"}));
    // The lines are counted as shown, not as in the log: "aBab" is the log's third line but block
    // 1 here, since "no" was filtered out. Its two places touch at 2 and stay two marks.
    QCOMPARE(f.Results()->VisibleHighlights(),
             (Highlights{{0, 1, 3}, {0, 4, 6}, {1, 0, 2}, {1, 2, 4}}));
    // Without an include text nothing is marked.
    TypeInclude(f, "");
    f.Click("FilterBtn");
    QVERIFY(f.Results()->VisibleHighlights().empty());
}

void HighlightTest::expressionMarked()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.SetChecked("RegexChk", true);
    TypeInclude(f, "\\d+");
    f.Import(f.WriteLog("t.log", "a12 b3\r\nnone\r\n"));
    // In "a12 b3" the numbers stand at 1 to 3 and 5 to 6. The end is the character after the last.
    QCOMPARE(f.Results()->VisibleHighlights(), (Highlights{{0, 1, 3}, {0, 5, 6}}));
}

void HighlightTest::onlyTheLinesOnScreen()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    TypeInclude(f, "HIT");
    QByteArray log;
    for (int i = 0; i < 10000; ++i)
        log += "hit " + QByteArray::number(i) + "\r\n";
    f.Import(f.WriteLog("t.log", log));
    QScrollBar *bar = f.Results()->verticalScrollBar();
    bar->setValue(0);
    QTRY_VERIFY(!f.Results()->VisibleHighlights().empty() &&
                f.Results()->VisibleHighlights().front().Block == 0);
    const Highlights top = f.Results()->VisibleHighlights();
    // Every line holds exactly one hit, so there must be as many marks as line numbers on screen,
    // and far fewer than the 10,000 lines.
    QCOMPARE(top.size(), f.Results()->VisibleNumbers().size());
    QVERIFY(top.size() < 100);
    bar->setValue(5000);
    QTRY_VERIFY(!f.Results()->VisibleHighlights().empty() &&
                f.Results()->VisibleHighlights().front().Block == 5000);
    QCOMPARE(f.Results()->VisibleHighlights().front(), (ui::TextBox::Highlight{5000, 0, 3}));
}

void HighlightTest::gridCellsMarked()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    TypeInclude(f, "SA");
    // Columns 1 "DB User", 5 "Application" and 4 "Command" hold the text, in
    // any case; the include text matches the line, the marks each cell.
    f.Import(f.WriteLog("t.log", "SQL\tsa\t\t1\td\tf\tSaSa\tselect 1\r\n"
                                 "SQL\tbob\t\t2\td\tf\tapp\tselect usa\r\n"
                                 "SQL\tbob\t\t3\td\tf\tapp\tselect 3\r\n"));
    QVERIFY(f.form->IsGridMode());
    // Row 0 is the header, so the first event is row 1. "SaSa" gives two marks in one cell. The
    // third event holds no "sa" and is filtered out.
    QCOMPARE(f.Grid()->VisibleHighlights(),
             (CellHighlights{{1, 1, 0, 2}, {1, 5, 0, 2}, {1, 5, 2, 4}, {2, 4, 8, 10}}));
    // Drawing them takes the same path.
    QVERIFY(!f.Grid()->viewport()->grab().isNull());

    // An expression, matched ignoring case.
    f.SetChecked("RegexChk", true);
    // The optional u widens the mark in "usa" to begin at 7 instead of 8; the cells without a u
    // keep their marks.
    TypeInclude(f, "u?sa");
    f.Click("FilterBtn");
    QCOMPARE(f.Grid()->VisibleHighlights(),
             (CellHighlights{{1, 1, 0, 2}, {1, 5, 0, 2}, {1, 5, 2, 4}, {2, 4, 7, 10}}));
    TypeInclude(f, "");
    f.Click("FilterBtn");
    QVERIFY(f.Grid()->VisibleHighlights().empty());
}

void HighlightTest::onlyTheRowsOnScreen()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    TypeInclude(f, "HIT");
    QByteArray log;
    for (int i = 0; i < 500; ++i)
        log += "SQL\tsa\t\t1\td\tf\tapp\thit " + QByteArray::number(i) + "\r\n";
    f.Import(f.WriteLog("t.log", log));
    // 500 events and the header row.
    QCOMPARE(f.Grid()->Cells().RowCount(), 501);
    f.Grid()->scrollToBottom();
    // A first mark below row 1 shows that the grid has really scrolled away from the top.
    QTRY_VERIFY(!f.Grid()->VisibleHighlights().empty() &&
                f.Grid()->VisibleHighlights().front().Row > 1);
    const CellHighlights shown = f.Grid()->VisibleHighlights();
    QVERIFY(shown.size() < 100);
    // The header is row 0, so the last event is row 500, and its command begins with "hit".
    QCOMPARE(shown.back(), (ui::StringGrid::Highlight{500, 4, 0, 3}));
    // One hit a row means that the marked rows follow each other without a gap or a repeat.
    for (std::size_t i = 1; i < shown.size(); ++i)
        QCOMPARE(shown[i].Row, shown[i - 1].Row + 1);
}

QTEST_MAIN(HighlightTest)
#include "highlight_test.moc"
