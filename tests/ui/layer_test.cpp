// The controls of our layer over Qt, one behaviour each.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <iconv.h>
#include <optional>

#include "application.h"
#include "busy_cursor.h"
#include "check_box.h"
#include "edit_box.h"
#include "fake_dialogs.h"
#include "spin_buttons.h"
#include "string_grid.h"
#include "text_box.h"
#include "text_codec.h"

// Drives the ui layer's widgets with synthetic events and direct calls, then checks the signals
// they emit and the text they show. The focus tests start from a Panel, whose constructor leaves
// the window active and the first edit box focused. The tests at the end need no window: they hold
// ui::TextCodec against iconv, with Utf32Le giving both sides the same byte form so that plain
// strings can be compared. Objects are local to their test, so no order among the tests is needed.
// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row.
class LayerTest : public QObject {
    Q_OBJECT

private slots:
    void checkBoxClickRunsOnChangesOnly();
    void exitRunsBeforeTheNextControlsClick();
    void exitDoesNotRunWhenTheWindowLosesActivation();
    void typingLimitAndUpperCase();
    void textBoxRefusesLinesWhenFull();
    void textBoxCollectsLinesWhileHidden();
    void gridCellsHeaderRowAndWidths();
    void gridShowsTheStartOfALongCell();
    void spinButtonsRepeatAndTakeNoFocus();
    void busyCursorIsRestoredAfterAFailure();
    void failureBoxAppendsAPoint_data();
    void failureBoxAppendsAPoint();
    void everyByteSurvivesTheRoundTrip();
    void everyByteDecodesAsTheCLibraryDoes();
    void everyCharacterEncodesAsTheCLibraryDoes();
};

// A window with a check box, an edit box and a push button in a column.
struct Panel {
    // Declared first because members are built in order and the controls below take its address as
    // their parent. The window deletes them as its children, so the pointers here own nothing.
    QWidget window;
    ui::EditBox *edit = new ui::EditBox("", &window);
    ui::CheckBox *check = new ui::CheckBox("box", &window);
    ui::EditBox *other = new ui::EditBox("", &window);
    Panel()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(check);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        // Comes after the wait because a widget holds the real keyboard focus only in an active
        // window. Tests that count Exit need the edit box to have a focus it can lose.
        edit->setFocus();
    }
};

void LayerTest::checkBoxClickRunsOnChangesOnly()
{
    Panel p;
    QSignalSpy clicks(p.check, &ui::CheckBox::Click);
    // The point lies near the left edge, on the box itself. The default, the widget's centre,
    // could fall beyond the short label once the layout has stretched the control.
    QTest::mouseClick(p.check, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
    QVERIFY(p.check->isChecked());
    // Click follows the checked state and not the mouse, so the count goes 1, 1, 2 through the
    // click, this repeated value and the change below.
    p.check->setChecked(true); // the state it has: nothing
    QCOMPARE(clicks.count(), 1);
    p.check->setChecked(false); // a change from code: like a click
    QCOMPARE(clicks.count(), 2);
}

void LayerTest::exitRunsBeforeTheNextControlsClick()
{
    Panel p;
    // Both handlers append to this one list. They run directly inside the event that causes them,
    // so the list holds the true order.
    QStringList order;
    connect(p.edit, &ui::EditBox::Exit, [&] { order << "exit"; });
    connect(p.check, &ui::CheckBox::Click, [&] { order << "click"; });
    // One click does both: the press moves the focus off the edit box, and the release then
    // toggles the check box. A handler for Click can therefore count on Exit having run with the
    // typed text.
    QTest::mouseClick(p.check, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(order, QStringList({"exit", "click"}));

    p.edit->setFocus();
    // Cleared after the focus is back in the edit box, so the list starts empty for the Tab key
    // alone.
    order.clear();
    QTest::keyClick(p.edit, Qt::Key_Tab);
    QCOMPARE(order, QStringList{"exit"});
}

void LayerTest::exitDoesNotRunWhenTheWindowLosesActivation()
{
    Panel p;
    QSignalSpy exits(p.edit, &ui::EditBox::Exit);
    // It has no parent, so it is a window of its own and can take the activation from the panel.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // This wait is checked, since a count of zero would prove nothing if the activation had not
    // moved.
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QCOMPARE(exits.count(), 0);
}

void LayerTest::typingLimitAndUpperCase()
{
    Panel p;
    // The limit binds typing alone: of seven keys the seventh is dropped, while setText below puts
    // in eight characters and keeps them.
    p.edit->SetTypingLimit(6);
    QTest::keyClicks(p.edit, "1234567");
    QCOMPARE(p.edit->text(), QString("123456"));
    p.edit->setText("12345678"); // code may put more
    QCOMPARE(p.edit->text(), QString("12345678"));

    p.other->SetForcedUpperCase(true);
    p.other->setFocus();
    QTest::keyClicks(p.other, "ab");
    // Text put in without key presses is raised too, but not beyond the plain letters: of U+00E9
    // and z, z becomes Z and U+00E9 stays as it is.
    p.other->insert(QString::fromUtf8("\xc3\xa9z"));
    QCOMPARE(p.other->text(), QString::fromUtf8("AB\xc3\xa9Z"));
}

void LayerTest::textBoxRefusesLinesWhenFull()
{
    ui::TextBox box(nullptr);
    // AddLine returns the number of lines held after the call, so the first line gives 1 and the
    // last one that fits gives the capacity.
    for (std::int64_t i = 1; i <= ui::TextBox::kCapacityLines; ++i)
        QCOMPARE(box.AddLine("x"), i);
    // A refused line leaves the count where it was, so the result equals that of the last accepted
    // line. A caller can't tell the two apart by this value alone.
    QCOMPARE(box.AddLine("refused"), ui::TextBox::kCapacityLines);
    box.Clear();
    QCOMPARE(box.LineCount(), 0);
    // Counting starts again at 1 after Clear. The line is ten characters too long: it is cut, not
    // refused, and still counts as one. The exact size below also shows that no line end follows
    // the last line.
    QCOMPARE(box.AddLine(std::string(ui::TextBox::kMaxShownChars + 10, 'y')), 1);
    QCOMPARE(box.Text().size(), ui::TextBox::kMaxShownChars);
}

void LayerTest::textBoxCollectsLinesWhileHidden()
{
    QWidget window;
    auto *box = new ui::TextBox(&window);
    window.show();
    box->hide();
    box->AddLine("one");
    box->AddLine("two");
    // Lines added while the box is hidden are held back from the document; show() then writes them
    // in their order, with a line break between them but none at the end.
    QCOMPARE(box->toPlainText(), QString());
    box->show();
    QCOMPARE(box->toPlainText(), QString("one\ntwo"));
    box->AddLine("three");
    QCOMPARE(box->toPlainText(), QString("one\ntwo\nthree"));
    QCOMPARE(box->LineCount(), 3);
}

void LayerTest::gridCellsHeaderRowAndWidths()
{
    ui::StringGrid grid(nullptr);
    // Cells are addressed as column, then row. Row 0 is the header, so a new grid's two rows are
    // the header and one row of data.
    auto &cells = grid.Cells();
    QCOMPARE(cells.RowCount(), 2);
    cells.SetCell(0, 0, "Type");
    QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QString("Type"));
    // A short line: the columns it lacks are carried from earlier lines.
    const auto log = LogLines::FromText("first\r\na\tbb\r\n");
    cells.Clear(log);
    cells.SetRowCount(2);
    // Gives the row an edited cell first, so that the check for "bb" shows SetLogRow replacing
    // earlier edits.
    cells.SetCell(1, 1, "edited before the row was written");
    // The arguments are grid row 1, log line index 1 counted from 0, the line, and its cells. The
    // line has just two fields, so "dddd" in column 3 can come only from the list. RowNumber
    // counts from 1 and so gives 2.
    cells.SetLogRow(1, 1, "a\tbb", {"a", "bb", "", "dddd"});
    QCOMPARE(cells.Cell(1, 1), std::string_view("bb"));
    QCOMPARE(cells.Cell(3, 1), std::string_view("dddd"));
    QCOMPARE(cells.RowNumber(1), 2);
    QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toString(), QString("2"));
    // A row gained by growing is empty and has the number 0, which marks a row without a log line.
    cells.SetRowCount(3);
    QCOMPARE(cells.Cell(1, 2), std::string_view());
    QCOMPARE(cells.RowNumber(2), 0);
    cells.SetRowCount(2);
    QCOMPARE(cells.RowCount(), 2);
    QCOMPARE(cells.Cell(1, 1), std::string_view("bb"));
    // Shrinking to the header alone discards row 1 for good: growing again brings an empty row,
    // not the old "bb". The step from 3 to 2 above left that row untouched.
    cells.SetRowCount(1);
    cells.SetRowCount(2);
    QCOMPARE(cells.Cell(1, 1), std::string_view());

    grid.SetColWidth(4, 194);
    QCOMPARE(grid.ColWidth(4), 194);
    grid.SetDefaultRowHeight(17);
    QCOMPARE(grid.DefaultRowHeight(), 17);
}

void LayerTest::gridShowsTheStartOfALongCell()
{
    ui::StringGrid grid(nullptr);
    auto &cells = grid.Cells();
    constexpr std::size_t kShown = ui::GridCells::kMaxShownChars;
    const std::string longCell = std::string(kShown, 'a') + "beyond";
    const std::string line = "short\t" + longCell + "\tx\tx\tx\tafter";
    cells.Clear(LogLines::FromText(line + "\r\n" + line));
    cells.SetLogRow(1, 0, line, {"short", longCell, "x", "x", "", "after"});
    cells.SetLogRow(2, 1, line, {"short", longCell, "x", "x", "", "after"});
    // The header and the two log rows make three. The edited cell below then goes into the last of
    // them, in column 3.
    cells.SetRowCount(3);
    cells.SetCell(3, 2, longCell);

    // The model's index takes row before column and doesn't count the header, the reverse of
    // Cell(column, row). So shown(1, 3) reads the same cell as Cell(3, 2).
    const auto shown = [&](int row, int col, int role) {
        return cells.data(cells.index(row, col), role).toString();
    };
    for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
        QCOMPARE(shown(0, 1, role), QString(qsizetype(kShown), 'a'));
        QCOMPARE(shown(1, 3, role), QString(qsizetype(kShown), 'a')); // an edited cell
        QCOMPARE(shown(0, 0, role), QString("short"));
        // A column after the long one still reads correctly, so the cut applies to the shown text
        // and doesn't shift the fields behind it.
        QCOMPARE(shown(0, 5, role), QString("after"));
    }
    // The cells themselves stay whole.
    QCOMPARE(cells.Cell(1, 1), std::string_view(longCell));
    QCOMPARE(cells.Cell(3, 2), std::string_view(longCell));
    QCOMPARE(cells.Cell(5, 1), std::string_view("after"));
}

void LayerTest::spinButtonsRepeatAndTakeNoFocus()
{
    Panel p;
    auto *spin = new ui::SpinButtons(&p.window);
    // Placed by hand because it isn't in the panel's layout. A child added to a window already on
    // screen also stays hidden until its own show().
    spin->setGeometry(0, 0, 15, 20);
    spin->show();
    for (QToolButton *b : {spin->UpButton(), spin->DownButton()}) {
        QVERIFY(b->autoRepeat());
        QCOMPARE(b->autoRepeatDelay(), 400);
        QCOMPARE(b->autoRepeatInterval(), 100);
    }
    QSignalSpy ups(spin, &ui::SpinButtons::UpClick);
    QSignalSpy exits(p.edit, &ui::EditBox::Exit);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QCOMPARE(ups.count(), 1);
    // Pressing a spin button must leave the edit box focused, or its Exit handler would run at
    // each step of the value.
    QCOMPARE(QApplication::focusWidget(), p.edit);
    QCOMPARE(exits.count(), 0);
    // Only the left button counts: the total stays at 1.
    QTest::mouseClick(spin->UpButton(), Qt::RightButton);
    QCOMPARE(ups.count(), 1);
}

void LayerTest::busyCursorIsRestoredAfterAFailure()
{
    // Created before the handler runs so that the error report lands in its lists, where the test
    // can read it.
    FakeDialogs dialogs;
    ui::RunHandler([] {
        // Its destructor runs while the exception leaves the lambda, which is what takes the wait
        // cursor away again. A failed QCOMPARE here returns from the lambda only, so the checks
        // after RunHandler still run.
        ui::BusyCursor busy;
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("broken");
    });
    // Null means that no override cursor is left on the application's stack.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(dialogs.Errors, QStringList{"broken."});
    QCOMPARE(dialogs.ErrorCaptions, QStringList{"Sifterra for SQL Server v1.1"});
}

void LayerTest::failureBoxAppendsAPoint_data()
{
    // The last character alone decides. In these rows the endings from blank to point, codes 0x20
    // to 0x2E, get nothing added, while slash, at 0x2F, and the higher ones get a point.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Cannot open log file"
                            << "Cannot open log file.";
    QTest::newRow("digit") << "code 5"
                           << "code 5.";
    QTest::newRow("slash") << "a/"
                           << "a/.";
    QTest::newRow("colon") << "a:"
                           << "a:.";
    QTest::newRow("point") << "done."
                           << "done.";
    QTest::newRow("blank") << "a "
                           << "a ";
    QTest::newRow("bang") << "stop!"
                          << "stop!";
    // Quotes earlier in the text don't matter: this one ends in a letter and gets its point,
    // unlike the next row.
    QTest::newRow("quote") << "'1a' is"
                           << "'1a' is.";
    QTest::newRow("closing quote") << "say 'x'"
                                   << "say 'x'";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("hyphen") << "a-"
                            << "a-";
    // There is no last character to look at, and the text stays empty rather than becoming a lone
    // point.
    QTest::newRow("empty") << ""
                           << "";
}

void LayerTest::failureBoxAppendsAPoint()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ui::FailureText(message), shown);
}

void LayerTest::everyByteSurvivesTheRoundTrip()
{
    // Built byte by byte because the first one is zero, which would end a C string at once.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    QCOMPARE(ui::TextCodec().ToBytes(ui::TextCodec().ToQString(all)), all);
    // The round trip alone would pass with any one-to-one mapping, so three bytes are pinned: 0x80
    // is U+20AC, the undefined 0x81 is U+0081, and 0x9F is U+0178.
    QCOMPARE(ui::TextCodec().ToQString("\x80\x81\x9f"),
             QString::fromUtf8("\xe2\x82\xac\xc2\x81\xc5\xb8"));
    // U+2603 has no place in the code page and becomes a question mark.
    QCOMPARE(ui::TextCodec().ToBytes(QString::fromUtf8("\xe2\x98\x83")), std::string("?"));
}

// The C library's converter is the independent judge of the code page.
class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from))
    {
        // iconv_open reports failure with -1 cast to its handle type, not with null. qFatal ends
        // the program, so no object exists with a bad handle.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            qFatal("iconv cannot convert from %s to %s", from, to);
    }
    ~Iconv() { iconv_close(cd_); }
    // A copy would close the same handle a second time.
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // The converted bytes, or nothing when the input has no counterpart.
    std::optional<std::string> Convert(std::string in)
    {
        // Puts the converter back in its initial state, so a failed input can't affect the next
        // one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Callers convert one character at a time, which needs at most four bytes in UTF-32LE and
        // one in the code page.
        char out[16];
        char *src = in.data();
        char *dst = out;
        std::size_t srcLeft = in.size();
        std::size_t dstLeft = sizeof out;
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        // iconv moves dst past the last byte it wrote, so the result may hold zero bytes.
        return std::string(out, dst);
    }

private:
    iconv_t cd_;
};

std::string Utf32Le(char32_t c)
{
    std::string bytes;
    // The lowest byte goes first: U+20AC gives AC 20 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((c >> shift) & 0xFF);
    return bytes;
}

// The code page leaves these bytes undefined; we keep them as the C1
// controls of the same code so that they survive a save.
bool IsUndefinedByte(char32_t c)
{
    // Takes a character as well as a byte, since each of these bytes stands for the character with
    // the same code. The encoding test relies on that.
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

QByteArray Hex(std::string_view bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex(' ');
}

void LayerTest::everyByteDecodesAsTheCLibraryDoes()
{
    Iconv decoder("UTF-32LE", "WINDOWS-1252");
    for (char32_t b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::optional<std::string> defined = decoder.Convert(byte);
        // Exactly one of the two must hold: iconv knows the byte, or it is in our list of
        // undefined ones. This checks the list itself against the library.
        QVERIFY2(defined.has_value() != IsUndefinedByte(b), Hex(byte));
        const std::string expected = defined.value_or(Utf32Le(b));
        const QString decoded = ui::TextCodec().ToQString(byte);
        // One byte must give one UTF-16 unit, and the check also guards the access to decoded[0].
        QCOMPARE(decoded.size(), 1);
        const std::string got = Utf32Le(decoded[0].unicode());
        QVERIFY2(got == expected, Hex(byte) + ": got " + Hex(got) + ", expected " + Hex(expected));
    }
}

void LayerTest::everyCharacterEncodesAsTheCLibraryDoes()
{
    Iconv encoder("WINDOWS-1252", "UTF-32LE");
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue; // halves of a pair, no characters of their own
        // The five kept codes are settled before iconv is asked, as it would refuse them: U+0081
        // expects byte 0x81, U+20AC expects 0x80, and U+2603 expects "?".
        const std::string expected = IsUndefinedByte(c) ? std::string(1, static_cast<char>(c))
                                                        : encoder.Convert(Utf32Le(c)).value_or("?");
        const std::string got = ui::TextCodec().ToBytes(QString(QChar(c)));
        QVERIFY2(got == expected, "U+" + QByteArray::number(uint(c), 16) + ": got " + Hex(got) +
                                      ", expected " + Hex(expected));
    }
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(LayerTest)
#include "layer_test.moc"
