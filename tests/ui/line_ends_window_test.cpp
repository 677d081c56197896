// Logs whose lines end with LF alone, as copies made on this platform often
// do: read as lines, said in panel 4, saved with CR LF like any log, and
// shown line by line around a result. A log with CRs keeps its lone LFs in
// their lines.
#include <QTextBlock>

#include "form_fixture.h"

namespace {

// An empty line, and a last line without a line end.
const QByteArray kLfLog = "-- 2001-02-03 10:00:00.000 new connection USER=joe(d/l) SPID=51,\n"
                          "select 1\n"
                          "update t set a=1\n"
                          "\n"
                          "select 2";

QString Saved(FormFixture &f)
{
    return QString::fromLatin1(f.SaveThrough("SaveBtn", "out.txt"));
}

} // namespace

class LineEndsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void lfLogReadAsLines();
    void crLfLogKeepsALoneLfInItsLine();
    void lfLogWithACtrlZSaysBoth();
    void lfLogAroundAResult();
};

void LineEndsWindowTest::lfLogReadAsLines()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("lf.log", kLfLog));
    QCOMPARE(f.Panel(0), QString("5 lines in log"));
    QCOMPARE(f.Panel(4), QString("line ends: LF"));
    QCOMPARE(f.ResultLines(), (QStringList{"select 1", "select 2"}));
    QCOMPARE(Saved(f), QString("select 1\r\nselect 2\r\n"));
    QVERIFY(f.dialogs.Errors.isEmpty());

    // The next log is read by its own line ends.
    f.Import(f.WriteLog("crlf.log", "select 3\r\nselect 4\r\n"));
    QCOMPARE(f.Panel(0), QString("2 lines in log"));
    QCOMPARE(f.Panel(4), QString());
}

void LineEndsWindowTest::crLfLogKeepsALoneLfInItsLine()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("crlf.log", "select 1\nfrom t\r\nselect 2\r\n"));
    QCOMPARE(f.Panel(0), QString("2 lines in log"));
    QCOMPARE(f.Panel(4), QString());
    QCOMPARE(f.FilteredLines(), (QStringList{"select 1\nfrom t", "select 2"}));
    QCOMPARE(Saved(f), QString("select 1\nfrom t\r\nselect 2\r\n"));
}

void LineEndsWindowTest::lfLogWithACtrlZSaysBoth()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("z.log", "select 1\nselect 2\n\x1Aselect 3\n"));
    QCOMPARE(f.FilteredLines(), (QStringList{"select 1", "select 2"}));
    QCOMPARE(f.Panel(4),
             QString("line ends: LF; the log ends at a Ctrl+Z at byte 18; 9 bytes after it are "
                     "not read"));
}

// The view around a result reads the log again by the same line ends.
void LineEndsWindowTest::lfLogAroundAResult()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("lf.log", kLfLog));
    ui::TextBox *box = f.Results();
    const QTextBlock block = box->document()->find("select 2").block();
    QVERIFY(block.isValid());
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {},
                       box->cursorRect(QTextCursor(block)).center());
    QWidget *view = f.form->findChild<QWidget *>("ContextView");
    QTRY_VERIFY(view && view->isVisible());
    auto *lines = f.Get<ui::TextBox>("ContextLines");
    QCOMPARE(lines->Text(), QString::fromLatin1(kLfLog));
    QCOMPARE(lines->document()->blockCount(), 5);
    QCOMPARE(lines->VisibleNumbers(), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
}

QTEST_MAIN(LineEndsWindowTest)
#include "line_ends_window_test.moc"
