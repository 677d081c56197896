// What the window tells while and after it works: the import's progress bar,
// status panels that fit their text, the font dialog's starting font, the
// save's message, Enter in the edit boxes and tips on cut-off grid cells.
#include <QFontDialog>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QToolTip>
#include <vector>

#include "form_fixture.h"

class FeedbackTest : public QObject {
    Q_OBJECT

private slots:
    void progressBarEndsAtItsMaximum();
    void statusPanelsWidenToFitTheirText();
    void fontDialogOpensOnTheResultsFont();
    void saveEnterAndTips();
};

namespace {

// The log of `lines` lines, each "select N".
QByteArray Selects(int lines)
{
    QByteArray log;
    for (int i = 0; i < lines; ++i)
        log += "select " + QByteArray::number(i) + "\r\n";
    return log;
}

} // namespace

void FeedbackTest::progressBarEndsAtItsMaximum()
{
    FormFixture f;
    auto *bar = f.Get<QProgressBar>("ImportProgress");
    // Read at once: the bar's throttle lets no update through on the way.
    f.Import(f.WriteLog("t.log", Selects(200000)));
    QVERIFY(bar->maximum() > 1000);
    QCOMPARE(bar->value(), bar->maximum());
}

void FeedbackTest::statusPanelsWidenToFitTheirText()
{
    FormFixture f;
    // Ten million empty lines: "10000000 lines in log" is wider than 100
    // pixels; "0 lines found" is not.
    f.Import(f.WriteLog("t.log", QByteArray(10000000, '\r')));
    QCOMPARE(f.Panel(0), QString("10000000 lines in log"));
    auto *count = f.Get<QLabel>("Panel0");
    auto *found = f.Get<QLabel>("Panel1");
    const auto fits = [](QLabel *panel) {
        const int frames = 2 * panel->frameWidth() + 2 * panel->margin();
        return panel->fontMetrics().horizontalAdvance(panel->text()) + frames <= panel->width();
    };
    QTRY_VERIFY(fits(count));
    QVERIFY(count->width() > 100);
    QCOMPARE(found->width(), 100);
    QVERIFY(fits(found));

    // Narrow again for a short text: the layout's width is the least.
    f.Import(f.WriteLog("s.log", "select 1\r\n"));
    QTRY_COMPARE(count->width(), 100);
}

void FeedbackTest::fontDialogOpensOnTheResultsFont()
{
    FormFixture f;
    ui::SetDialogs(nullptr); // the real font dialog
    f.Import(f.WriteLog("t.log", "select 1\r\n"));
    const QFontInfo before(f.Results()->font());
    QFont opened;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        opened = dialog->currentFont();
        dialog->accept();
    });
    poll.start(10);
    f.ResultsMenuClick(f.Results()->viewport(), "FontAction");
    // Opened on the family, size and style the results show; accepted as it
    // opened, the results keep them.
    QCOMPARE(opened.family(), before.family());
    QCOMPARE(qRound(opened.pointSizeF()), qRound(before.pointSizeF()));
    QVERIFY(!opened.italic());
    const QFontInfo after(f.Results()->font());
    QCOMPARE(after.family(), before.family());
    QVERIFY(!after.italic());
    QCOMPARE(after.pixelSize(), before.pixelSize());
}

void FeedbackTest::saveEnterAndTips()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.SetChecked("ScreenStopChk", false);
    f.Import(f.WriteLog("t.log", Selects(12345)));

    // A save says what it wrote, and where.
    const QString target = f.dir.filePath("out.txt");
    f.dialogs.FileAnswers = {target};
    f.Click("SaveBtn");
    QVERIFY(f.dialogs.Errors.isEmpty());
    QCOMPARE(f.Panel(4), QString("Saved 12,345 lines to out.txt"));

    // Enter in each edit box: its exit, then Filter, one pass in all; with
    // AutoFilter the exit of a changed text is that pass.
    struct Case {
        const char *box;
        QString text;
        QString found;
    };
    const std::vector<Case> plain = {
        {"IncludeText", "SELECT 1234", "6 lines found"}, // 1234, 12340 to 12344
        {"ExcludeText", "12340", "5 lines found"},
        {"DateText", "", "5 lines found"},
        {"StartLineText", "2", "3 lines found"},
    };
    const std::vector<Case> automatic = {
        {"IncludeText", "SELECT 1233", "9 lines found"}, // 1233, 12330 to 12339
        {"ExcludeText", "12330", "8 lines found"},
        {"DateText", "", "8 lines found"},
        {"StartLineText", "0", "10 lines found"},
    };
    for (const auto &[autoFilter, cases] : {std::pair{false, plain}, std::pair{true, automatic}}) {
        f.SetChecked("AutoFilter", autoFilter);
        for (const Case &c : cases) {
            auto *box = f.Get<QLineEdit>(c.box);
            box->setFocus();
            box->setText(c.text);
            const int passes = f.form->PassCount();
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(f.form->PassCount(), passes + 1);
            QCOMPARE(f.Panel(1), c.found);
        }
    }
    QCOMPARE(f.Panel(3), QString("Range: 0 to 9"));

    // A grid cell cut off by its column shows its whole text as a tip; one
    // that fits shows none.
    f.Get<QLineEdit>("IncludeText")->setText("");
    const QString command = "select " + QString(200, 'c') + " from t";
    f.Import(
        f.WriteLog("tab.log", "SQL\tsa\t\t1\t03/15/99\tfin\tapp\t" + command.toUtf8() + "\r\n"));
    QVERIFY(f.Grid()->isVisible());
    const auto tipOver = [&](int column) {
        const QRect cell = f.Grid()->visualRect(f.Grid()->model()->index(0, column));
        QHelpEvent tip(QEvent::ToolTip, cell.center(),
                       f.Grid()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(f.Grid()->viewport(), &tip);
    };
    tipOver(4);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), command);
    tipOver(1);
    QTRY_VERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(FeedbackTest)
#include "feedback_test.moc"
