// Logs in UTF-8 and UTF-16 in the window: shown, matched, their users in the
// tree, the encoding in panel 4 and chosen from the menu of "Log Filename:".
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "form_fixture.h"
#include "tree_view.h"

namespace {

using Highlights = std::vector<ui::TextBox::Highlight>;

const QByteArray kCyrillicLog = "-- new connection USER=\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe"
                                "\xd0\xb2(d/l) SPID=51,\r\n"
                                "select N'\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2'\r\n"
                                "-- new connection USER=joe(d/l) SPID=52,\r\n"
                                "select 2\r\n";

QByteArray Utf16Le(const QString &text)
{
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xff);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

class EncodingWindowTest : public QObject {
    Q_OBJECT

private slots:
    void cyrillicUserInTheTreeAndFoundByTheIncludeText();
    void utf16LogShownWithItsDamageNamed();
    void encodingChosenFromTheMenuImportsAgain();
    void usersTreeFollowsTheEncodingChosenForALargeLog();
    void windows1252LogSaysNothingNew();
    void ctrlZThatHidesBytesIsTold();
};

void EncodingWindowTest::cyrillicUserInTheTreeAndFoundByTheIncludeText()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("u.log", kCyrillicLog));
    QCOMPARE(f.Panel(4), QString("UTF-8"));
    QCOMPARE(f.ResultLines().at(1), U("select N'Иванов'"));

    auto *users = f.Get<ui::TreeView>("Users");
    QCOMPARE(users->topLevelItemCount(), 2);
    QCOMPARE(users->topLevelItem(0)->text(0), U("ИВАНОВ(D/L)"));

    // Typed in lower case: the box upper-cases a to z only, the match the rest.
    f.Get<QLineEdit>("IncludeText")->setText(U("иванов"));
    f.Click("FilterBtn");
    QCOMPARE(f.ResultLines(), (QStringList{U("-- new connection USER=Иванов(d/l) SPID=51,"),
                                           U("select N'Иванов'")}));
    // Marked by characters, not bytes.
    QCOMPARE(f.Results()->VisibleHighlights(), (Highlights{{0, 23, 29}, {1, 9, 15}}));

    // The user node selects its lines; panel 4 names it in capitals.
    f.Get<QLineEdit>("IncludeText")->setText("");
    f.Click("UserChk");
    users->setCurrentItem(users->topLevelItem(0));
    QCOMPARE(f.Panel(4), U("User: ИВАНОВ(D/L)"));
    f.Click("FilterBtn");
    QCOMPARE(f.ResultLines(), (QStringList{U("-- new connection USER=Иванов(d/l) SPID=51,"),
                                           U("select N'Иванов'")}));
}

void EncodingWindowTest::utf16LogShownWithItsDamageNamed()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("le.log", Utf16Le(U("-- Иванов\r\nselect 1\r\n"))));
    QCOMPARE(f.Panel(4), QString("UTF-16 LE"));
    QCOMPARE(f.ResultLines(), (QStringList{U("-- Иванов"), "select 1"}));
    QCOMPARE(f.Panel(0), QString("2 lines in log"));

    f.Import(f.WriteLog("odd.log", Utf16Le(U("select 1\r\nx")) + "y"));
    QCOMPARE(f.Panel(4), U("UTF-16 LE (an odd number of bytes, shown as \uFFFD)"));
    QCOMPARE(f.ResultLines(), (QStringList{"select 1", U("x\uFFFD")}));
}

void EncodingWindowTest::encodingChosenFromTheMenuImportsAgain()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("u.log", kCyrillicLog));
    auto *menu = f.Get<QMenu>("EncodingMenu");

    // A right click on the label opens the menu with the detection checked.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(f.Get<QLabel>("StaticText1"), &click);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(f.Get<QAction>("DetectEncodingItem")->isChecked());
    menu->hide();

    f.Get<QAction>("Windows1252Item")->trigger();
    QCOMPARE(f.Panel(4), QString("Windows-1252"));
    QCOMPARE(f.ResultLines().at(1), U("select N'Ð˜Ð²Ð°Ð½Ð¾Ð²'"));

    // Another log is detected again, the chosen one keeps the choice.
    f.Import(f.WriteLog("other.log", kCyrillicLog));
    QCOMPARE(f.Panel(4), QString("UTF-8"));
    f.Import(f.WriteLog("u.log", kCyrillicLog));
    QCOMPARE(f.Panel(4), QString("Windows-1252"));

    f.Get<QAction>("DetectEncodingItem")->trigger();
    QCOMPARE(f.Panel(4), QString("UTF-8"));
    QCOMPARE(f.ResultLines().at(1), U("select N'Иванов'"));
}

// The tree's items of a log of several blocks are made while it is read:
// they must take the text of that log, not of the one before it.
void EncodingWindowTest::usersTreeFollowsTheEncodingChosenForALargeLog()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    const QByteArray filler = QByteArray("select 1\r\n").repeated(2500000);
    const QString path = f.WriteLog("large.log", kCyrillicLog + filler);
    f.Import(path);
    // A full box: the count of all its matches follows the encoding.
    QCOMPARE(f.Panel(4).section(';', 0, 0), QString("UTF-8"));
    f.Get<QAction>("Windows1252Item")->trigger();
    QCOMPARE(f.Panel(4).section(';', 0, 0), QString("Windows-1252"));

    auto *users = f.Get<ui::TreeView>("Users");
    QCOMPARE(users->topLevelItemCount(), 2);
    QCOMPARE(users->topLevelItem(0)->text(0), U("Ð˜Ð²Ð°Ð½Ð¾Ð²(D/L)"));
    QCOMPARE(users->topLevelItem(0)->child(0)->text(0), QString("51"));
    f.Click("UserChk");
    users->setCurrentItem(users->topLevelItem(0));
    f.Click("FilterBtn");
    QCOMPARE(f.ResultLines(), (QStringList{U("-- new connection USER=Ð˜Ð²Ð°Ð½Ð¾Ð²(d/l) SPID=51,"),
                                           U("select N'Ð˜Ð²Ð°Ð½Ð¾Ð²'")}));

    // And back: detected as UTF-8 again, the tree reads the same bytes as such.
    f.Get<QAction>("DetectEncodingItem")->trigger();
    QCOMPARE(users->topLevelItem(0)->text(0), U("ИВАНОВ(D/L)"));
    users->setCurrentItem(users->topLevelItem(0));
    f.Click("FilterBtn");
    QCOMPARE(f.ResultLines().size(), 2);
}

void EncodingWindowTest::windows1252LogSaysNothingNew()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("w.log", "select caf\xe9\r\n"));
    QCOMPARE(f.Panel(4), QString());
    QCOMPARE(f.ResultLines(), (QStringList{U("select café")}));
}

// A Ctrl+Z ends the log; one before the file's last byte hides the bytes after
// it, and panel 4 says so beside the encoding.
void EncodingWindowTest::ctrlZThatHidesBytesIsTold()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("z.log", "select 1\r\n\x1Aselect 2\r\n"));
    QCOMPARE(f.ResultLines(), QStringList{"select 1"});
    QCOMPARE(f.Panel(4),
             QString("the log ends at a Ctrl+Z at byte 10; 10 bytes after it are not read"));
    f.Import(f.WriteLog("u.log", "select N'\xD0\x98'\r\n\x1A\x1A"));
    QCOMPARE(f.Panel(4),
             QString("UTF-8; the log ends at a Ctrl+Z at byte 14; 1 bytes after it are not read"));
}

QTEST_MAIN(EncodingWindowTest)
#include "encoding_window_test.moc"
