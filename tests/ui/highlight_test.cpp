// The include text marked in the lines on screen, as ranges of the text.
#include <QLineEdit>
#include <QScrollBar>

#include "form_fixture.h"

namespace {

using Highlights = std::vector<ui::TextBox::Highlight>;

void TypeInclude(const FormFixture &f, const QString &text)
{
    f.Get<QLineEdit>("IncludeText")->setText(text);
}

} // namespace

class HighlightTest : public QObject {
    Q_OBJECT

private slots:
    void includeTextMarkedIgnoringCase();
    void expressionMarked();
    void onlyTheLinesOnScreen();
};

void HighlightTest::includeTextMarkedIgnoringCase()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    TypeInclude(f, "AB");
    f.Import(f.WriteLog("t.log", "xab Ab\r\nno\r\naBab\r\n"));
    QCOMPARE(f.ResultLines(), (QStringList{"xab Ab", "aBab"}));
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
    QCOMPARE(top.size(), f.Results()->VisibleNumbers().size());
    QVERIFY(top.size() < 100);
    bar->setValue(5000);
    QTRY_VERIFY(!f.Results()->VisibleHighlights().empty() &&
                f.Results()->VisibleHighlights().front().Block == 5000);
    QCOMPARE(f.Results()->VisibleHighlights().front(), (ui::TextBox::Highlight{5000, 0, 3}));
}

QTEST_MAIN(HighlightTest)
#include "highlight_test.moc"
