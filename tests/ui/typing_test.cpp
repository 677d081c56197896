// Type to filter: the include and exclude boxes filter after a pause in
// typing when AutoFilter is ticked, and typing narrows the Users tree.
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "form_fixture.h"
#include "tree_view.h"

namespace {

const QByteArray kUsersLog = "-- 03/15/99 New Connection (SPID=12, USER=sa(X/sa))\r\n"
                             "select 1\r\n"
                             "-- 03/15/99 New Connection (SPID=3, USER=bob(Y/bob))\r\n"
                             "select 2\r\n"
                             "-- 03/15/99 New Connection (SPID=4, USER=sally(Z/sal))\r\n";

QStringList ShownUsers(const ui::TreeView *users)
{
    QStringList shown;
    for (int i = 0; i < users->topLevelItemCount(); ++i)
        if (!users->topLevelItem(i)->isHidden())
            shown << users->topLevelItem(i)->text(0);
    return shown;
}

} // namespace

class TypingTest : public QObject {
    Q_OBJECT

private slots:
    void pauseInTypingFilters();
    void withoutAutoFilterTypingWaits();
    void runningPassGivesWay();
    void typingNarrowsTheUsersTree();
};

void TypingTest::pauseInTypingFilters()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", "alpha\r\nbeta\r\nalphabet\r\n"));
    f.SetChecked("AutoFilter", true);
    const int passes = f.form->PassCount();
    f.Get("IncludeText")->setFocus();
    QTest::keyClicks(f.Get("IncludeText"), "alp");
    // One pass for the whole word, after the pause, with the focus still in
    // the box.
    QCOMPARE(f.form->PassCount(), passes);
    QTRY_COMPARE(f.ResultLines(), (QStringList{"alpha", "alphabet"}));
    QCOMPARE(f.form->PassCount(), passes + 1);
    QVERIFY(f.Get("IncludeText")->hasFocus());
    f.Get("ExcludeText")->setFocus();
    QTest::keyClicks(f.Get("ExcludeText"), "bet");
    QTRY_COMPARE(f.ResultLines(), QStringList{"alpha"});
    // Leaving the box after the pause filters no more: nothing changed.
    const int settled = f.form->PassCount();
    f.Get("AllChk")->setFocus();
    QCOMPARE(f.form->PassCount(), settled);
}

void TypingTest::withoutAutoFilterTypingWaits()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", "alpha\r\nbeta\r\n"));
    QTest::keyClicks(f.Get("IncludeText"), "alp");
    // No pause is being waited for: nothing will filter until the box is left.
    QVERIFY(!f.Get<QTimer>("TypingTimer")->isActive());
    QCOMPARE(f.ResultLines(), (QStringList{"alpha", "beta"}));
}

void TypingTest::runningPassGivesWay()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.SetChecked("ScreenStopChk", false);
    f.SetChecked("AutoFilter", true);
    // Typed while a pass runs: that pass gives way to the typed text's.
    const int times = f.InAPause(
        "select 1\r\nupdate 2\r\n", [&] { f.form->FilterBtnClick(nullptr); },
        [&] { QTest::keyClicks(f.Get("IncludeText"), "upd"); });
    QVERIFY(times > 0);
    QTRY_COMPARE(f.Panel(1), QString::number(times) + " lines found");
    QCOMPARE(f.Results()->LineCount(), ui::TextBox::kCapacityLines);
    QVERIFY(f.ResultLines().first().startsWith("update"));
}

void TypingTest::typingNarrowsTheUsersTree()
{
    FormFixture f;
    f.Import(f.WriteLog("t.log", kUsersLog));
    f.Click("UserChk");
    auto *users = f.Get<ui::TreeView>("Users");
    auto *box = f.Get<QLabel>("UsersFindText");
    users->setFocus();
    QVERIFY(!box->isVisible());
    QTest::keyClicks(users, "sa");
    QCOMPARE(ShownUsers(users), (QStringList{"SA(X/SA)", "SALLY(Z/SAL)"}));
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QString("sa"));
    QTest::keyClicks(users, "l");
    QCOMPARE(ShownUsers(users), QStringList{"SALLY(Z/SAL)"});
    QTest::keyClick(users, Qt::Key_Backspace);
    QCOMPARE(ShownUsers(users), (QStringList{"SA(X/SA)", "SALLY(Z/SAL)"}));
    // Esc brings every user back and hides the box.
    QTest::keyClick(users, Qt::Key_Escape);
    QCOMPARE(ShownUsers(users), (QStringList{"SA(X/SA)", "BOB(Y/BOB)", "SALLY(Z/SAL)"}));
    QVERIFY(!box->isVisible());
}

QTEST_MAIN(TypingTest)
#include "typing_test.moc"
