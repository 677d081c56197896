// The option controls: which user actions run a filter pass, how many, and
// what they do to the other boxes; the start line box and its spin buttons;
// the Users tree's selection in the status bar.
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

#include "check_box.h"
#include "edit_box.h"
#include "form_fixture.h"
#include "records/option_boxes.h"
#include "tree_view.h"

namespace {

// Two kinds of statement crossed with two letters, so a kind box and a text box cut the log in
// different ways: SELECT alone leaves "select a" and "select b", and the text "b" on top of it
// leaves only "select b".
const QByteArray kSelectsAndUpdates = "select a\r\nselect b\r\nupdate a\r\nupdate b\r\n";

// A text-form log with one line of every kind the boxes pick.
const char *const kEveryKind[] = {
    "-- 03/15/99 Active Connections (SPID=15, USER=sa(X/sa))", // 1
    "select a from t",
    "-- 03/15/99 New Connection (SPID=12, USER=sa(X/sa))",
    "update t set a=1",
    "-- 03/16/99 Disconnection (SPID=12, USER=sa(X/sa))", // 5
    "insert t values (1)",
    "-- 03/16/99 Filter started",
    "delete t",
    "-- a plain comment",
    "exec p", // 10
    "grant all",
    "revoke all",
    "create table t",
    "drop table t",
    "kill 12", // 15
    "set nocount on",
    "go",
};
// Taken from the array, so a line added at the end of kEveryKind joins the "every line" cases by
// itself. A line put in the middle shifts the 1-based numbers written in kBoxCases and in the rows
// further down.
constexpr int kEveryKindCount = static_cast<int>(std::size(kEveryKind));

QByteArray EveryKindLog()
{
    // Each line gets its own CRLF, the last one included, so line n of the log is entry n - 1 of
    // kEveryKind and no unfinished line is left at the end.
    QByteArray log;
    for (const char *line : kEveryKind)
        log += QByteArray(line) + "\r\n";
    return log;
}

// The lines of kEveryKind at the 1-based `numbers`.
QStringList EveryKindLines(const QList<int> &numbers)
{
    QStringList lines;
    // Number 1 is index 0. There is no range check: a number below 1 or above kEveryKindCount
    // would read outside the array.
    for (int n : numbers)
        lines << kEveryKind[n - 1];
    return lines;
}

// Runs during static initialisation, when kBoxCases is filled. That works because kEveryKindCount
// is a compile-time constant and kEveryKind holds only string literals.
QList<int> AllEveryKindLines()
{
    QList<int> all;
    for (int n = 1; n <= kEveryKindCount; ++n)
        all << n;
    return all;
}

// Each option box alone, and the lines of kEveryKind it picks.
const struct BoxCase {
    // The object name of the check box. It also names the test row and is compared with the names
    // in kOptionBoxes.
    const char *box;
    QList<int> lines;
} kBoxCases[] = {
    {"AllChk", AllEveryKindLines()},
    {"CommentsChk", {1, 3, 5, 7, 9}},
    {"ActiveChk", {1}},
    {"NewChk", {3}},
    {"EndChk", {5}},
    {"StartChk", {7}},
    {"SelectChk", {2}},
    {"UpdateChk", {4}},
    {"InsertChk", {6}},
    {"DeleteChk", {8}},
    {"ExecChk", {10}},
    {"GrantChk", {11}},
    {"RevokeChk", {12}},
    {"CreateChk", {13}},
    {"DropChk", {14}},
    {"KillChk", {15}},
    {"SetChk", {16}},
    // Reverse logic alone: no line is picked, so every line is shown.
    {"RevChk", AllEveryKindLines()},
    // Stop on full box picks no line by itself.
    {"ScreenStopChk", {}},
    // Nor does Regex, which changes only how the texts match, nor Whole
    // statements, which changes what a unit is.
    {"RegexChk", {}},
    {"WholeChk", {}},
};

// Gives a test a window with no option ticked. A new window is not in that state: "Stop on full
// box" starts ticked, which would spoil a check that exactly one box is on.
void ClearOptionBoxes(const FormFixture &f)
{
    // The name goes through a std::string to get a terminated C string. The temporary lives until
    // the call has returned, so the pointer must not be kept longer than that.
    for (const OptionBox &box : kOptionBoxes)
        f.SetChecked(std::string(box.Name).c_str(), false);
}

QStringList CheckedBoxes(const FormFixture &f)
{
    // Searches the whole window, so AutoFilter, UserChk and WrapOpt are reported beside the boxes
    // of kOptionBoxes. The names come back sorted, and an expected list must be sorted too, by
    // hand or with Sorted().
    QStringList checked;
    for (auto *box : f.form->findChildren<QCheckBox *>())
        if (box->isChecked())
            checked << box->objectName();
    checked.sort();
    return checked;
}

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Gives the box the focus and types `text` into it in place of what it held.
void Type(const FormFixture &f, const char *name, const QString &text)
{
    // The old text is selected and deleted first, so typing an empty string really empties the
    // box: keyClicks then sends nothing and the deletion is all that happens. The box keeps the
    // focus, so nothing that depends on leaving it has run when this returns.
    auto *box = f.Get<QLineEdit>(name);
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Moves the focus on to the next control with Tab, as a user leaves a box.
void Leave(const FormFixture &f, const char *name)
{
    // Takes the focus first, so the call also works when another control holds it. Leaving a box
    // without typing is a step of its own in the tests below.
    auto *box = f.Get<QLineEdit>(name);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Tab);
    // A failed QVERIFY returns from this helper only. The failure is recorded, but the calling
    // test goes on to its next line.
    QVERIFY(!box->hasFocus());
}

// The point is in viewport coordinates, so clicks must be sent to tree->viewport(). Ask for it
// anew before each click, as rows move when a user's branch opens or closes; an item inside a
// closed branch has no rectangle to click.
QPoint ItemCentre(ui::TreeView *tree, QTreeWidgetItem *item)
{
    return tree->visualItemRect(item).center();
}

} // namespace

// Drives the real window through FormFixture and compares the pass counter, the ticked boxes and
// the lines shown. Qt Test runs a slot once for each row of the slot with the same name plus
// "_data". Each run builds its own fixture, so no boxes, texts or counters carry over from one row
// to the next.
class OptionsTest : public QObject {
    Q_OBJECT

private slots:
    void clicksRunAtMostOnePass_data();
    void clicksRunAtMostOnePass();
    void editBoxesActOnlyWhenTheirTextChanged_data();
    void editBoxesActOnlyWhenTheirTextChanged();
    void typedTextTakesEffectAtTheNextFilterClick();
    void exitPassRunsBeforeTheClickedBoxsPass();
    void startLineConversions_data();
    void startLineConversions();
    void downSpinStepsBackByTheLastVisibleCount();
    void upSpinStepsFromThePageNotFromTheTypedLine();
    void selectedUserOrConnectionShowsInPanelFour();
    void treeDoubleClickRunsAPassWithoutAutoFilter();
    void wrapTextSwitchesWordWrapWithoutAPass();
    void tabLogImportClearingCommentsRunsAPassBeforeItsOwn();
    void eachBoxPicksItsOwnLines_data();
    void eachBoxPicksItsOwnLines();
    void everyOptionBoxHasACase();
    void textBoxesAndStartLineNarrowThePass_data();
    void textBoxesAndStartLineNarrowThePass();
    void regexBoxTakesTheTextsAsExpressions();
    void tickingRegexKeepsTheTypedLetters();
};

// Each row is one click: the boxes ticked beforehand, the control clicked, then the full set of
// ticked boxes and the number of passes the click alone may add. Rows come in automatic and manual
// pairs where AutoFilter decides whether a pass runs.
void OptionsTest::clicksRunAtMostOnePass_data()
{
    QTest::addColumn<QStringList>("before"); // checked in this order, AutoFilter off
    QTest::addColumn<bool>("autoFilter");
    QTest::addColumn<QString>("click");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("passes");

    // The stop box starts ticked, so it stands in nearly every "after" list though no "before"
    // list of a single box names it. In the rows that click it, the click unticks it and it drops
    // out of the list.
    const QString a = "AutoFilter", s = "ScreenStopChk";
    QStringList every;
    for (const OptionBox &box : kOptionBoxes)
        every << QString::fromLatin1(box.Name.data(), static_cast<qsizetype>(box.Name.size()));
    // Ticks everything in kOptionBoxes in turn. Ticking a kind box takes the tick off All again,
    // and All has to be off when the click comes, or the click would untick it instead of ticking
    // it.
    QTest::newRow("All clears every box but Reverse logic, Stop on full box, Regex and Whole")
        << every << true << "AllChk"
        << QStringList{"AllChk", "RevChk", "RegexChk", "WholeChk", a, s} << 1;
    QTest::newRow("All without AutoFilter") << QStringList{"SelectChk", "UpdateChk"} << false
                                            << "AllChk" << QStringList{"AllChk", s} << 0;
    QTest::newRow("SELECT clears All")
        << QStringList{"AllChk"} << true << "SelectChk" << QStringList{"SelectChk", a, s} << 1;
    QTest::newRow("SELECT without AutoFilter")
        << QStringList{"AllChk"} << false << "SelectChk" << QStringList{"SelectChk", s} << 0;
    QTest::newRow("unchecking SELECT")
        << QStringList{"SelectChk"} << true << "SelectChk" << QStringList{a, s} << 1;
    QTest::newRow("Reverse logic clears All")
        << QStringList{"AllChk"} << true << "RevChk" << QStringList{"RevChk", a, s} << 1;
    // The order in "before" matters: ticking Reverse logic clears All, while ticking All leaves
    // Reverse logic alone. Only with All ticked second are both on when the click comes.
    QTest::newRow("unchecking Reverse logic clears All")
        << QStringList{"RevChk", "AllChk"} << true << "RevChk" << QStringList{a, s} << 1;
    QTest::newRow("All leaves Reverse logic")
        << QStringList{"RevChk", "SelectChk"} << true << "AllChk"
        << QStringList{"AllChk", "RevChk", a, s} << 1;
    QTest::newRow("unchecking All changes no other box")
        << QStringList{"RevChk", "AllChk", "UserChk"} << true << "AllChk"
        << QStringList{"RevChk", "UserChk", a, s} << 1;
    // UserChk and WrapOpt are not in kOptionBoxes, and All must leave them as they are.
    QTest::newRow("All leaves the other options")
        << QStringList{"UserChk", "WrapOpt"} << true << "AllChk"
        << QStringList{"AllChk", "UserChk", "WrapOpt", a, s} << 1;
    QTest::newRow("Stop on full box, automatic")
        << QStringList{} << true << s << QStringList{a} << 1;
    QTest::newRow("Stop on full box, manual") << QStringList{} << false << s << QStringList{} << 0;
    QTest::newRow("Regex, automatic") << QStringList{"AllChk"} << true << "RegexChk"
                                      << QStringList{"AllChk", "RegexChk", a, s} << 1;
    QTest::newRow("Regex, manual")
        << QStringList{} << false << "RegexChk" << QStringList{"RegexChk", s} << 0;
    QTest::newRow("Whole statements, automatic") << QStringList{"AllChk"} << true << "WholeChk"
                                                 << QStringList{"AllChk", "WholeChk", a, s} << 1;
    QTest::newRow("Whole statements, manual")
        << QStringList{} << false << "WholeChk" << QStringList{"WholeChk", s} << 0;
    // Needs AutoFilter off, since the button is disabled while AutoFilter is on. The click runs
    // its pass whatever the ticks are.
    QTest::newRow("Filter button")
        << QStringList{"SelectChk"} << false << "FilterBtn" << QStringList{"SelectChk", s} << 1;
    // Switching AutoFilter on brings the results up to date at once; switching it off has nothing
    // to bring up to date. Other tests rely on this when they tick AutoFilter to get one pass.
    QTest::newRow("AutoFilter on") << QStringList{} << false << a << QStringList{a, s} << 1;
    QTest::newRow("AutoFilter off") << QStringList{} << true << a << QStringList{s} << 0;
    // Ticking the user filter only enables the tree, so it runs no pass even with AutoFilter on.
    // Unticking it does run one, but only with AutoFilter on.
    QTest::newRow("user filter on")
        << QStringList{} << true << "UserChk" << QStringList{"UserChk", a, s} << 0;
    QTest::newRow("user filter off, automatic")
        << QStringList{"UserChk"} << true << "UserChk" << QStringList{a, s} << 1;
    QTest::newRow("user filter off, manual")
        << QStringList{"UserChk"} << false << "UserChk" << QStringList{s} << 0;
    QTest::newRow("Wrap text") << QStringList{} << true << "WrapOpt" << QStringList{"WrapOpt", a, s}
                               << 0;
}

void OptionsTest::clicksRunAtMostOnePass()
{
    QFETCH(QStringList, before);
    QFETCH(bool, autoFilter);
    QFETCH(QString, click);
    QFETCH(QStringList, after);
    QFETCH(int, passes);

    FormFixture f;
    // Imported before any box is ticked, with AutoFilter still off, so preparing the boxes below
    // adds no passes.
    f.Import(f.WriteLog("t.log", kSelectsAndUpdates));
    for (const QString &name : before)
        f.SetChecked(qPrintable(name), true);
    // Set after the other boxes, or each of them could run a pass of its own while being prepared.
    f.SetChecked("AutoFilter", autoFilter);
    // Read last, so that neither the import nor the tick on AutoFilter counts towards the click.
    const int base = f.form->PassCount();

    f.Click(qPrintable(click));
    QCOMPARE(CheckedBoxes(f), Sorted(after));
    QCOMPARE(f.form->PassCount() - base, passes);
    // Two rules that hold after each click: the Filter button is usable exactly when AutoFilter is
    // off, and the Users tree exactly when the user filter is on.
    QCOMPARE(f.Get<QPushButton>("FilterBtn")->isEnabled(),
             !f.Get<QCheckBox>("AutoFilter")->isChecked());
    QCOMPARE(f.Get("Users")->isEnabled(), f.Get<QCheckBox>("UserChk")->isChecked());
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void OptionsTest::editBoxesActOnlyWhenTheirTextChanged_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("include") << "IncludeText";
    QTest::newRow("exclude") << "ExcludeText";
    QTest::newRow("date") << "DateText";
}

void OptionsTest::editBoxesActOnlyWhenTheirTextChanged()
{
    QFETCH(QString, box);
    // Holds the bytes that `name` points to, so it has to live as long as the test uses `name`.
    const QByteArray boxName = box.toLatin1();
    const char *name = boxName.constData();
    FormFixture f;
    f.SetChecked("AutoFilter", true);
    // Ticking AutoFilter has already run one pass here, on an empty log, which is why the count
    // starts at 1 and not at 0.
    int passes = f.form->PassCount();
    QCOMPARE(passes, 1);

    // Each step: the text typed (none: the box is only left), the passes it
    // runs.
    const struct {
        // No value and an empty string are different steps: with no value the box is entered and
        // left untouched, with "" its text is deleted first. After "ab", neither "AB" nor "Ab" is
        // a change, as case is ignored; "" is one, and a second "" is not. The three changes take
        // the count from 1 to 4.
        std::optional<QString> typed;
        int passes;
    } steps[] = {{{}, 0}, {"ab", 1}, {{}, 0}, {"AB", 0}, {"Ab", 0}, {"", 1}, {"", 0}, {"x", 1}};
    for (const auto &step : steps) {
        if (step.typed)
            Type(f, name, *step.typed);
        Leave(f, name);
        passes += step.passes;
        QCOMPARE(f.form->PassCount(), passes);
    }
    // The date box upper-cases what is typed; the others keep it as typed.
    QCOMPARE(f.Get<QLineEdit>(name)->text(), QString(box == "DateText" ? "X" : "x"));

    // Without AutoFilter a change runs nothing, and is remembered all the same.
    f.SetChecked("AutoFilter", false);
    // The change to "yz" runs nothing while AutoFilter is off. Ticking AutoFilter then runs the
    // one pass expected, and leaving the box again must add none, which shows that "yz" was
    // already stored as the last text seen.
    Type(f, name, "yz");
    Leave(f, name);
    f.SetChecked("AutoFilter", true);
    QCOMPARE(f.form->PassCount(), passes + 1);
    Leave(f, name);
    QCOMPARE(f.form->PassCount(), passes + 1);
}

void OptionsTest::typedTextTakesEffectAtTheNextFilterClick()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", kSelectsAndUpdates));
    QCOMPARE(f.FilteredLines(), QStringList({"select a", "select b"}));
    const int base = f.form->PassCount();

    // The box is not left by a Tab here: the text has to count although the next thing the user
    // does is click Filter. With AutoFilter off, that click gives the only extra pass.
    Type(f, "IncludeText", "b");
    f.Click("FilterBtn");
    QCOMPARE(f.form->PassCount(), base + 1);
    QCOMPARE(f.FilteredLines(), QStringList{"select b"});
    QCOMPARE(f.ResultLines(), QStringList{"select b"});
}

void OptionsTest::exitPassRunsBeforeTheClickedBoxsPass()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log", kSelectsAndUpdates));
    f.SetChecked("AutoFilter", true);
    const int base = f.form->PassCount();

    // Connected after the window's own handler: sees the state its pass left.
    int passesAtExit = -1;
    QStringList linesAtExit;
    // Qt calls the slots of a signal in the order they were connected, so the window has done its
    // own work for the exit when this runs.
    connect(f.Get<ui::EditBox>("IncludeText"), &ui::EditBox::Exit, this, [&] {
        passesAtExit = f.form->PassCount();
        linesAtExit = f.FilteredLines();
    });
    Type(f, "IncludeText", "b");
    // One click, two passes. The focus leaves the include box first, and that pass still has only
    // SELECT ticked: "select b". Then UPDATE is ticked and the second pass gives "select b" and
    // "update b". In the opposite order, the lines noted at the exit would already hold "update
    // b".
    f.Click("UpdateChk");
    QCOMPARE(passesAtExit, base + 1);
    QCOMPARE(linesAtExit, QStringList{"select b"});
    QCOMPARE(f.form->PassCount(), base + 2);
    QCOMPARE(f.FilteredLines(), QStringList({"select b", "update b"}));
}

// A refused text expects 0 because the start line keeps the value it had, and that is 0 in a new
// window. "shown" is what the box holds afterwards: the text as entered, whether taken or refused,
// except that an empty box becomes "0".
void OptionsTest::startLineConversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // empty: the text is taken
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");

    const QString none;
    QTest::newRow("leading blanks") << "  12" << none << 12 << "  12";
    QTest::newRow("trailing blank") << "12 "
                                    << "'12 ' is not a valid integer value." << 0 << "12 ";
    QTest::newRow("letters") << "abc"
                             << "'abc' is not a valid integer value." << 0 << "abc";
    QTest::newRow("digit and letter") << "1a"
                                      << "'1a' is not a valid integer value." << 0 << "1a";
    // Both hexadecimal prefixes are taken: $10 is 16, and 0x1F is 1 * 16 + 15 = 31.
    QTest::newRow("dollar hex") << "$10" << none << 16 << "$10";
    QTest::newRow("0x hex") << "0x1F" << none << 31 << "0x1F";
    QTest::newRow("negative") << "-3" << none << -3 << "-3";
    QTest::newRow("plus sign") << "+7" << none << 7 << "+7";
    QTest::newRow("lone sign") << "-"
                               << "'-' is not a valid integer value." << 0 << "-";
    QTest::newRow("blanks only") << "  "
                                 << "'  ' is not a valid integer value." << 0 << "  ";
    // Empty counts as zero without an error, whereas a box with only blanks is refused.
    QTest::newRow("empty box") << "" << none << 0 << "0";
    QTest::newRow("largest") << "2147483647" << none << 2147483647 << "2147483647";
    // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
    // written as a plain int literal. This row and the one before it are the two ends of the
    // 32-bit range; the next is one past the upper end.
    QTest::newRow("smallest") << "-2147483648" << none << int(-2147483647 - 1) << "-2147483648";
    QTest::newRow("past 32 bits") << "2147483648"
                                  << "'2147483648' is not a valid integer value." << 0
                                  << "2147483648";
    QTest::newRow("far past 32 bits")
        << "99999999999"
        << "'99999999999' is not a valid integer value." << 0 << "99999999999";
}

void OptionsTest::startLineConversions()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, value);
    QFETCH(QString, shown);

    FormFixture f;
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", kSelectsAndUpdates));
    f.SetChecked("AutoFilter", true);
    const int base = f.form->PassCount();
    // Kept to show that a refused text leaves the results untouched.
    const QString results = f.Results()->Text();

    // Set by code: longer texts than the box lets a user type.
    auto *box = f.Get<QLineEdit>("StartLineText");
    box->setFocus(Qt::TabFocusReason);
    box->setText(text);
    Leave(f, "StartLineText");
    QCOMPARE(box->text(), shown);
    QCOMPARE(f.form->CurrentStartLine(), value);
    // The start line was 0, so a value of 0 means either a refused text or no change, and neither
    // runs a pass. Any other value is a change and runs exactly one, negative ones included.
    QCOMPARE(f.form->PassCount() - base, value != 0 ? 1 : 0);
    if (error.isEmpty()) {
        QVERIFY(f.dialogs.Errors.isEmpty());
        // Rows whose text is taken end here; the rest is about what follows a refusal.
        return;
    }
    QCOMPARE(f.dialogs.Errors, QStringList{error});
    QCOMPARE(f.dialogs.ErrorCaptions, QStringList{"Sifterra for SQL Server v1.1"});
    QCOMPARE(f.Results()->Text(), results);
    // Tried again at the next exit.
    Leave(f, "StartLineText");
    // A refused text is not remembered as seen: leaving the box again reports it a second time,
    // though nothing was typed in between. Once "2" is entered the box is accepted, and that is
    // the first pass since the base count.
    QCOMPARE(f.dialogs.Errors.size(), 2);
    box->setText("2");
    Leave(f, "StartLineText");
    QCOMPARE(f.form->CurrentStartLine(), 2);
    QCOMPARE(f.form->PassCount(), base + 1);
}

void OptionsTest::downSpinStepsBackByTheLastVisibleCount()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    QByteArray log;
    // Thirty lines that all pass SELECT, numbered 0 to 29, so the visible count after the import
    // is the whole log.
    for (int i = 0; i < 30; ++i)
        log += "select " + QByteArray::number(i) + "\r\n";
    f.Import(f.WriteLog("t.log", log));
    QCOMPARE(f.form->LastVisibleCount(), 30);
    auto *spin = f.Get<QWidget>("StartChg");
    auto *down = spin->findChild<QToolButton *>("Down");
    auto *up = spin->findChild<QToolButton *>("Up");
    auto *box = f.Get<QLineEdit>("StartLineText");

    // To page 30 without a pass, then a pass from line 10 shows 20 lines.
    QTest::mouseClick(up, Qt::LeftButton);
    // The page moved from 0 by the 30 lines last shown. AutoFilter is off, so the visible count
    // stays 30 until the next pass.
    QCOMPARE(f.form->PageOrigin(), 30);
    QCOMPARE(box->text(), QString("30"));
    Type(f, "StartLineText", "10");
    Leave(f, "StartLineText");
    f.SetChecked("AutoFilter", true);
    QCOMPARE(f.form->LastVisibleCount(), 20);
    QCOMPARE(f.Panel(3), QString("Range: 10 to 29"));
    int passes = f.form->PassCount();

    const struct {
        int page;
        int passes;
    } steps[] = {{10, 0}, {0, 1}, {0, 0}};
    for (const auto &step : steps) {
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(f.form->PageOrigin(), step.page);
        QCOMPARE(box->text(), QString::number(step.page));
        QCOMPARE(f.form->CurrentStartLine(), step.page);
        passes += step.passes;
        QCOMPARE(f.form->PassCount(), passes);
    }
    QCOMPARE(f.Panel(3), QString("Range: 0 to 29"));
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void OptionsTest::upSpinStepsFromThePageNotFromTheTypedLine()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    QByteArray log;
    for (int i = 0; i < 20; ++i)
        log += "select " + QByteArray::number(i) + "\r\n";
    f.Import(f.WriteLog("t.log", log));
    Type(f, "StartLineText", "500");
    Leave(f, "StartLineText");
    // 500 lies far past the 20 lines of the log and is accepted all the same. It moves the start
    // line only; the page is still at 0.
    QCOMPARE(f.form->CurrentStartLine(), 500);

    QTest::mouseClick(f.Get("StartChg")->findChild<QToolButton *>("Up"), Qt::LeftButton);
    // 0 + 20 = 20. Counting from the typed line would have given 520.
    QCOMPARE(f.form->PageOrigin(), 20);
    QCOMPARE(f.Get<QLineEdit>("StartLineText")->text(), QString("20"));
    QCOMPARE(f.form->CurrentStartLine(), 20);
    // The one pass is the import's: with AutoFilter off, neither the typed line nor the spin
    // button runs another.
    QCOMPARE(f.form->PassCount(), 1);
}

void OptionsTest::selectedUserOrConnectionShowsInPanelFour()
{
    FormFixture f;
    f.SetChecked("AutoFilter", true);
    f.Import(
        f.WriteLog("t.log", "-- 03/15/99 New Connection (SPID=12, USER=sa(X/sa))\r\nselect 1\r\n"));
    auto *users = f.Get<ui::TreeView>("Users");
    QCOMPARE(users->topLevelItemCount(), 1);
    // Item texts as a user might meet them: the panel shows the user in
    // capitals whatever case the item has.
    auto *bob = new QTreeWidgetItem(QStringList("bob(y/b\xc3\xa9)"));
    bob->addChild(new QTreeWidgetItem(QStringList("ab7")));
    users->addTopLevelItem(bob);
    // Read after the import, so the count covers only what happens in the tree and on its box.
    const int base = f.form->PassCount();

    f.Click("UserChk");
    QVERIFY(users->isEnabled());
    QCOMPARE(f.form->PassCount(), base);

    QTreeWidgetItem *sa = users->topLevelItem(0);
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, ItemCentre(users, sa));
    QCOMPARE(f.Panel(4), QString("User: SA(X/SA)"));
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, ItemCentre(users, sa->child(0)));
    // Selecting a connection shows its user as well. The id is shown as it stands, without
    // capitals, as "ab7" shows below.
    QCOMPARE(f.Panel(4), QString("User: SA(X/SA) / Id: 12"));
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, ItemCentre(users, bob));
    QCOMPARE(f.Panel(4), QString("User: BOB(Y/B\xc3\xa9)"));
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, ItemCentre(users, bob->child(0)));
    QCOMPARE(f.Panel(4), QString("User: BOB(Y/B\xc3\xa9) / Id: ab7"));
    // Four selections with AutoFilter on and no pass: choosing an item only changes the panel.
    QCOMPARE(f.form->PassCount(), base);

    f.Click("UserChk");
    QVERIFY(!users->isEnabled());
    // Switching the user filter off also drops the selection, so no user is left chosen in a
    // disabled tree, and panel 4 is emptied with it.
    QCOMPARE(users->SelectedItem(), nullptr);
    QCOMPARE(f.Panel(4), QString());
    QCOMPARE(f.form->PassCount(), base + 1);
}

void OptionsTest::treeDoubleClickRunsAPassWithoutAutoFilter()
{
    FormFixture f;
    f.SetChecked("SelectChk", true);
    f.Import(f.WriteLog("t.log",
                        "-- 03/15/99 New Connection (SPID=12, USER=sa(X/sa))\r\nselect 1\r\n"
                        "-- 03/15/99 New Connection (SPID=13, USER=bob(X/bob))\r\nselect 2\r\n"
                        "-- 03/15/99 New Connection (SPID=14, USER=bob(X/bob))\r\nselect 3\r\n"));
    f.Click("UserChk");
    auto *users = f.Get<ui::TreeView>("Users");
    // Users stand in the order they appear in the log and each appears once: sa is item 0, and bob
    // is item 1 with two connections, 13 and 14.
    QTreeWidgetItem *bob = users->topLevelItem(1);
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, ItemCentre(users, bob));
    // Still the import's pass alone: a single click only selects.
    QCOMPARE(f.form->PassCount(), 1);
    QTest::mouseDClick(users->viewport(), Qt::LeftButton, {}, ItemCentre(users, bob));
    QCOMPARE(f.form->PassCount(), 2);
    // Both of bob's connections count. Their comment lines are missing because only SELECT is
    // ticked.
    QCOMPARE(f.FilteredLines(), QStringList({"select 2", "select 3"}));

    // A connection stays in view once selected, so it can be double-clicked.
    if (!bob->isExpanded())
        QTest::mouseDClick(users->viewport(), Qt::LeftButton, {}, ItemCentre(users, bob));
    QVERIFY(bob->isExpanded());
    const int passes = f.form->PassCount();
    // Child 1 is the second connection, SPID 14, whose only statement is "select 3".
    QTreeWidgetItem *spid14 = bob->child(1);
    QTest::mouseClick(users->viewport(), Qt::LeftButton, {}, ItemCentre(users, spid14));
    QCOMPARE(users->SelectedItem(), spid14);
    QVERIFY(bob->isExpanded());
    QTest::mouseDClick(users->viewport(), Qt::LeftButton, {}, ItemCentre(users, spid14));
    QCOMPARE(f.form->PassCount(), passes + 1);
    QCOMPARE(f.FilteredLines(), QStringList{"select 3"});
}

void OptionsTest::wrapTextSwitchesWordWrapWithoutAPass()
{
    FormFixture f;
    f.SetChecked("AutoFilter", true);
    const int base = f.form->PassCount();
    f.Click("WrapOpt");
    QVERIFY(f.Results()->WordWrap());
    // Wrapped lines never run past the right edge, so the horizontal bar goes away; it has to come
    // back when wrapping is switched off.
    QCOMPARE(f.Results()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    f.Click("WrapOpt");
    QVERIFY(!f.Results()->WordWrap());
    QCOMPARE(f.Results()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(f.form->PassCount(), base);
}

void OptionsTest::tabLogImportClearingCommentsRunsAPassBeforeItsOwn()
{
    FormFixture f;
    f.SetChecked("AutoFilter", true);
    f.SetChecked("CommentsChk", true);
    f.SetChecked("WrapOpt", true);
    const int base = f.form->PassCount();
    // One pass for ticking AutoFilter and one for the comments box; wrapping runs none.
    QCOMPARE(base, 2);

    // Connected after the window's handler: sees what its pass left.
    int passesAtClear = -1;
    int usersAtClear = -1;
    // The import unticks the comments box itself, and that runs the box's usual handler. The
    // values noted here show the order: one pass has run while the tree still has no users, and
    // the import's own pass follows.
    connect(f.Get<ui::CheckBox>("CommentsChk"), &ui::CheckBox::Click, this, [&] {
        passesAtClear = f.form->PassCount();
        usersAtClear = f.Get<ui::TreeView>("Users")->topLevelItemCount();
    });
    // Type, DB User, -, ID, Date/Time, Finish, Application, Command, four
    // skipped fields, Domain, Login ID, Terminal Id.
    f.Import(f.WriteLog("t.log", "CONNECT\tsa\t\t12\t03/15/99\t\tapp\t\t\t\t\t\tX\tsa\tT1\r\n"));
    QCOMPARE(passesAtClear, base + 1);
    QCOMPARE(usersAtClear, 0);
    QCOMPARE(f.form->PassCount(), base + 2);
    QVERIFY(f.Get<ui::TreeView>("Users")->topLevelItemCount() > 0);
    // The import has unticked wrapping as well as comments, and the scroll bar policy below shows
    // that the results view followed.
    QCOMPARE(CheckedBoxes(f), QStringList({"AutoFilter", "ScreenStopChk"}));
    QCOMPARE(f.Results()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

void OptionsTest::eachBoxPicksItsOwnLines_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QList<int>>("lines");
    for (const BoxCase &c : kBoxCases)
        QTest::newRow(c.box) << QString(c.box) << c.lines;
}

void OptionsTest::eachBoxPicksItsOwnLines()
{
    QFETCH(QString, box);
    QFETCH(QList<int>, lines);
    FormFixture f;
    // Without this, the stop box would still be ticked and the check below for a single ticked box
    // would fail.
    ClearOptionBoxes(f);
    f.Import(f.WriteLog("t.log", EveryKindLog()));
    f.SetChecked(qPrintable(box), true);
    QCOMPARE(CheckedBoxes(f), QStringList{box});
    // AutoFilter is off, so ticking the box has run nothing; the lines come from this click.
    f.Click("FilterBtn");
    QCOMPARE(f.FilteredLines(), EveryKindLines(lines));
    // Checked beside the filtered lines because those are the pass's output and these are what the
    // results box shows.
    QCOMPARE(f.ResultLines(), EveryKindLines(lines));
}

void OptionsTest::everyOptionBoxHasACase()
{
    QStringList cased;
    for (const BoxCase &c : kBoxCases)
        cased << c.box;
    QStringList boxes;
    for (const OptionBox &box : kOptionBoxes)
        boxes << QString::fromLatin1(box.Name.data(), static_cast<qsizetype>(box.Name.size()));
    // Sorted lists are compared whole, so this fails for an option box without a case, for a case
    // whose box is gone and for a name listed twice.
    QCOMPARE(Sorted(cased), Sorted(boxes));
    // Each name is a check box of the window.
    FormFixture f;
    for (const QString &name : boxes)
        QVERIFY2(f.form->findChild<QCheckBox *>(name), qPrintable(name));
}

void OptionsTest::textBoxesAndStartLineNarrowThePass_data()
{
    QTest::addColumn<QString>("edit"); // typed into with "All" ticked
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("include") << "IncludeText"
                             << "table" << QList<int>{13, 14};
    QTest::newRow("exclude") << "ExcludeText"
                             << "connection"
                             << QList<int>{2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    // A statement passes the date when the comment line that names its
    // connection does; a comment line without one leaves it the verdict.
    QTest::newRow("date") << "DateText"
                          << "03/16" << QList<int>{5, 6, 7, 8, 9, 10};
    // The start line skips that many lines of those picked.
    QTest::newRow("start line") << "StartLineText"
                                << "14" << QList<int>{15, 16, 17};
}

void OptionsTest::textBoxesAndStartLineNarrowThePass()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QList<int>, lines);
    FormFixture f;
    ClearOptionBoxes(f);
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", EveryKindLog()));
    // All 17 lines are there first, so whatever is missing afterwards was removed by the one box
    // edited.
    QCOMPARE(f.FilteredLines(), EveryKindLines(AllEveryKindLines()));

    Type(f, qPrintable(edit), text);
    // Leaving the box comes before the click because the start line is converted on exit. With
    // AutoFilter off this runs no pass, so the click runs the one that is checked.
    Leave(f, qPrintable(edit));
    f.Click("FilterBtn");
    QCOMPARE(f.FilteredLines(), EveryKindLines(lines));
    QCOMPARE(f.ResultLines(), EveryKindLines(lines));
}

void OptionsTest::regexBoxTakesTheTextsAsExpressions()
{
    FormFixture f;
    ClearOptionBoxes(f);
    f.SetChecked("AllChk", true);
    f.Import(f.WriteLog("t.log", EveryKindLog()));
    f.Click("RegexChk");
    QVERIFY(f.Get<QCheckBox>("RegexChk")->isChecked());

    // Typed letters stay as typed; case is still ignored in the match.
    Type(f, "IncludeText", "\\bT\\b");
    Type(f, "ExcludeText", "^drop\\s");
    QCOMPARE(f.Get<QLineEdit>("IncludeText")->text(), "\\bT\\b");
    QCOMPARE(f.Get<QLineEdit>("ExcludeText")->text(), "^drop\\s");
    f.Click("FilterBtn");
    QCOMPARE(f.FilteredLines(), EveryKindLines({2, 4, 6, 8, 13}));

    // An invalid expression is named in panel 4, with its box and fault, the
    // box is marked, and no pass runs; no message box.
    Type(f, "IncludeText", "(t");
    const int passes = f.form->PassCount();
    auto *includeBox = f.Get<QLineEdit>("IncludeText");
    // Read before the click: the bad expression is found only when a pass is asked for, so the box
    // still has its usual colour here.
    const QColor normal = includeBox->palette().color(QPalette::Base);
    f.Click("FilterBtn");
    QCOMPARE(f.form->PassCount(), passes);
    QCOMPARE(f.dialogs.Errors.size(), 0);
    QVERIFY2(f.Panel(4).startsWith("Include lines with: \"(t\" ") &&
                 f.Panel(4).contains("missing )"),
             qPrintable(f.Panel(4)));
    QVERIFY(includeBox->palette().color(QPalette::Base) != normal);
    // Only the box at fault is marked; the exclude expression is valid and keeps its colour.
    QCOMPARE(f.Get<QLineEdit>("ExcludeText")->palette().color(QPalette::Base), normal);
    // The lines of the last good pass stay.
    QCOMPARE(f.FilteredLines(), EveryKindLines({2, 4, 6, 8, 13}));

    // Unticked, the boxes keep what was typed, show it in upper case and
    // match it as literal upper-case text.
    f.Click("RegexChk");
    auto *include = f.Get<QLineEdit>("IncludeText");
    QCOMPARE(include->text(), "(t");
    QCOMPARE(f.Get<QLineEdit>("ExcludeText")->text(), "^drop\\s");
    // Only the font makes capitals; text() still gives the letters as typed, which is what lets
    // the expression survive switching Regex off and on.
    QCOMPARE(include->font().capitalization(), QFont::AllUppercase);
    Type(f, "IncludeText", "table");
    Type(f, "ExcludeText", "");
    QCOMPARE(include->text(), "table");
    f.Click("FilterBtn");
    QCOMPARE(f.FilteredLines(), EveryKindLines({13, 14}));
}

// What was typed with "Regex" off is the expression once it is ticked.
void OptionsTest::tickingRegexKeepsTheTypedLetters()
{
    FormFixture f;
    ClearOptionBoxes(f);
    f.SetChecked("AllChk", true);
    // Three lines that tell a literal dot from an expression: two have a dot after the letter, one
    // of them in capitals, and the third has none.
    f.Import(f.WriteLog("t.log", "select c.name from t\r\n"
                                 "select C.ID from t\r\n"
                                 "select cx from t\r\n"));
    auto *include = f.Get<QLineEdit>("IncludeText");
    Type(f, "IncludeText", "c.name");
    QCOMPARE(include->text(), "c.name");
    f.Click("FilterBtn");
    QCOMPARE(f.FilteredLines(), QStringList{"select c.name from t"});

    // Typed while Regex is still off. Had the box turned its text into capitals, \w would have
    // become \W, which matches the opposite set of characters.
    Type(f, "IncludeText", "c\\.\\w+");
    f.Click("RegexChk");
    QCOMPARE(include->text(), "c\\.\\w+");
    QCOMPARE(include->font().capitalization(), QFont::MixedCase);
    f.Click("FilterBtn");
    // "C.ID" matches because case is ignored, and "cx" does not because the escaped dot must be
    // there.
    QCOMPARE(f.FilteredLines(), (QStringList{"select c.name from t", "select C.ID from t"}));
}

// Creates the QApplication that the widgets need. The moc output is included below because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(OptionsTest)
#include "options_test.moc"
