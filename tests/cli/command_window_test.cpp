// The command against the window: on generated logs of both forms and random
// option sets, the command's outputs hold exactly what the real window shows
// and saves with the same options.
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidgetItem>
#include <algorithm>
#include <random>

#include "../engine/random_picks.h"
#include "command_runner.h"
#include "form_fixture.h"
#include "records/option_boxes.h"
#include "text_codec.h"
#include "tree_view.h"

namespace {

// A line of a text trace log: comment lines with dates, events, users and
// connections; statements of every kind; bytes of the code page beyond
// ASCII, backslashes and lone line feeds inside lines.
std::string TextLine(std::mt19937 &random)
{
    static const std::vector<std::string> dates = {"2001-02-03 10:00:00.000",
                                                   "1999-12-31 23:59:59.000"};
    static const std::vector<std::string> phrases = {"NEW CONNECTION", "ACTIVE CONNECTIONS",
                                                     "DISCONNECTION", "FILTER STARTED", "NOTE"};
    static const std::vector<std::string> users = {"JOE(D/L)", "BIGJOE(D/L)", "REN\xC9(D/X)", ""};
    static const std::vector<std::string> ids = {"1", "10", "21", ""};
    static const std::vector<std::string> statements = {"SELECT * FROM FOO",
                                                        "select caf\xE9",
                                                        "UPDATE T SET A='C:\\TMP'",
                                                        "INSERT INTO FOO",
                                                        "DELETE X\n-- not a comment",
                                                        "SET NOCOUNT ON",
                                                        "SELECT",
                                                        "EXEC P 2001-02",
                                                        "  from bar \x80",
                                                        "DROP T",
                                                        "KILL 5",
                                                        "GRANT ALL",
                                                        "REVOKE ALL",
                                                        "CREATE T",
                                                        ""};
    if (random() % 3 == 0) {
        std::string line = "-- " + Pick(random, dates) + " " + Pick(random, phrases);
        const std::string &user = Pick(random, users);
        if (!user.empty())
            line += " USER=" + user;
        if (random() % 2)
            line += " SPID=" + Pick(random, ids) + ",";
        return MixCase(random, line);
    }
    return MixCase(random, Pick(random, statements));
}

// A line of a tab-delimited log. A `whole` line sets every column of the
// record: the window's record carries over from one pass to the next, so its
// save (a second pass) would otherwise show, on the log's first lines, the
// columns that the import's pass left at the log's end, where the command
// runs one pass from an empty record.
std::string TabLine(std::mt19937 &random, bool whole)
{
    static const std::vector<std::vector<std::string>> pools = {
        {"connect", "disconnect", "Active", "START", "other", "-- note"},
        {"joe", "bigjoe", "ren\xE9", ""},
        {"x"},
        {"1", "10", "21", ""},
        {"2001-02-03", "1999-12-31", "1999-12-31 23:59:59.000"},
        {"f"},
        {"app\\1", "app"},
        {"select * from foo", "SELECT 'a\nb'", "update bar \x80", "set x", "delete y", ""},
        {"8"},
        {"9"},
        {"10"},
        {"11"},
        {"d", "DX"},
        {"l", "m"},
        {"t1", ""}};
    const std::size_t count = whole ? pools.size() : 1 + random() % pools.size();
    std::string line;
    for (std::size_t f = 0; f < count; ++f) {
        if (f)
            line += '\t';
        line += whole && f == count - 1 ? "t2" : Pick(random, pools[f]);
    }
    return line;
}

// The boxes that the command line has a switch for.
std::vector<OptionBox> SwitchedBoxes()
{
    std::vector<OptionBox> boxes;
    for (const OptionBox &box : kOptionBoxes)
        if (!box.LongOption.empty())
            boxes.push_back(box);
    return boxes;
}

// One case: the log, and the options both as the window's controls take
// them and as the command's arguments.
struct Case {
    QByteArray Log;
    bool Tab = false;
    std::vector<std::string_view> Boxes; // checked in this order
    std::vector<std::string> Args;
    QString Include, Exclude, Date, From, To;
    int StartLine = 0;
    // The tree node to filter by: a user's index, and a connection's or -1.
    int User = -1, Connection = -1;
};

Case RandomCase(std::mt19937 &random, bool tab, const QByteArray &lineEnd)
{
    Case c;
    c.Tab = tab;
    const int lines = static_cast<int>(random() % 40);
    for (int i = 0; i < lines; ++i) {
        const std::string line = tab ? TabLine(random, i == 0) : TextLine(random);
        c.Log += QByteArray::fromStdString(line) + lineEnd;
    }
    static const std::vector<OptionBox> boxes = SwitchedBoxes();
    for (int i = static_cast<int>(random() % 4); i > 0; --i) {
        const OptionBox &box = Pick(random, boxes);
        c.Boxes.push_back(box.Name);
        c.Args.emplace_back(box.LongOption);
    }
    // The window's boxes hold upper case; the command is given the texts as
    // typed, in UTF-8.
    static const std::vector<std::string> texts = {
        "", "", "foo", "2001-02", "Caf\xC3\xA9", "1", "joe", "\xE2\x82\xAC"};
    const auto text = [&](const char *option, QString &box) {
        const std::string typed = Pick(random, texts);
        if (typed.empty())
            return;
        box = QString::fromStdString(typed);
        // As the box upper-cases what is typed: a to z only.
        for (QChar &ch : box)
            if (ch >= 'a' && ch <= 'z')
                ch = QChar(ch.unicode() - ('a' - 'A'));
        c.Args.insert(c.Args.end(), {option, typed});
    };
    text("--include", c.Include);
    text("--exclude", c.Exclude);
    if (random() % 3 == 0)
        text("--date", c.Date);
    if (random() % 3 == 0) {
        c.StartLine = static_cast<int>(random() % 4);
        c.Args.insert(c.Args.end(), {"--start-line", std::to_string(c.StartLine)});
    }
    if (random() % 3 == 0) {
        c.User = static_cast<int>(random() % 3);
        c.Connection = static_cast<int>(random() % 3) - 1;
    }
    // The time range, with bounds on either side of the log's times.
    static const std::vector<std::string> bounds = {"", "2000-01-01", "10:00", "23:59:59.5"};
    for (auto [option, box] : {std::pair{"--from", &c.From}, std::pair{"--to", &c.To}}) {
        if (random() % 3 != 0)
            continue;
        const std::string &bound = Pick(random, bounds);
        *box = QString::fromStdString(bound);
        c.Args.insert(c.Args.end(), {option, bound});
    }
    return c;
}

// A field of the command's tab-separated output, unescaped.
QByteArray Unescaped(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char next = field[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

QList<QByteArrayList> TsvRows(const std::string &text)
{
    QList<QByteArrayList> rows;
    for (const QByteArray &line : QByteArray::fromStdString(text).split('\n')) {
        if (line.isEmpty())
            continue;
        QByteArrayList fields;
        for (const QByteArray &field : line.split('\t'))
            fields << Unescaped(field);
        rows << fields;
    }
    return rows;
}

QByteArray Bytes(std::string_view s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

class CommandWindowTest : public QObject {
    Q_OBJECT
private slots:
    void commandMatchesTheWindow_data();
    void commandMatchesTheWindow();
    void limitStopsAsAFullBoxDoes();
};

void CommandWindowTest::commandMatchesTheWindow_data()
{
    QTest::addColumn<bool>("tab");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("text") << false << 1u << QByteArray("\r\n");
    QTest::newRow("tab-delimited") << true << 2u << QByteArray("\r\n");
    // Logs copied onto this platform, whose lines end with LF alone.
    QTest::newRow("text, LF line ends") << false << 3u << QByteArray("\n");
    QTest::newRow("tab-delimited, LF line ends") << true << 4u << QByteArray("\n");
}

void CommandWindowTest::commandMatchesTheWindow()
{
    QFETCH(bool, tab);
    QFETCH(unsigned, seed);
    QFETCH(QByteArray, lineEnd);
    std::mt19937 random(seed);
    for (int round = 0; round < 60; ++round) {
        const Case c = RandomCase(random, tab, lineEnd);
        FormFixture f;
        const QString log = f.WriteLog("trace.log", c.Log);
        std::vector<std::string> args = c.Args;
        args.push_back(log.toStdString());
        const QByteArray describe =
            QByteArray::fromStdString("round " + std::to_string(round) + ":") + [&] {
                QByteArray a;
                for (const std::string &arg : args)
                    a += " '" + QByteArray::fromStdString(arg) + "'";
                return a;
            }();

        // The window: boxes clicked in order, texts typed, the log imported.
        f.SetChecked("ScreenStopChk", false);
        for (const std::string_view box : c.Boxes)
            f.SetChecked(std::string(box).c_str(), true);
        f.Get<QLineEdit>("IncludeText")->setText(c.Include);
        f.Get<QLineEdit>("ExcludeText")->setText(c.Exclude);
        f.Get<QLineEdit>("DateText")->setText(c.Date);
        f.Get<QLineEdit>("FromText")->setText(c.From);
        f.Get<QLineEdit>("ToText")->setText(c.To);
        auto *start = f.Get<QLineEdit>("StartLineText");
        start->setFocus(Qt::TabFocusReason);
        start->setText(QString::number(c.StartLine));
        f.Get("IncludeText")->setFocus(Qt::TabFocusReason);
        f.Import(log);
        QCOMPARE(f.form->CurrentStartLine(), c.StartLine);

        // The Users tree after the import, one connection per line.
        auto *users = f.Get<ui::TreeView>("Users");
        QList<QByteArrayList> tree;
        const ui::TextCodec codec(f.form->Log().Encoding());
        for (int u = 0; u < users->topLevelItemCount(); ++u) {
            const QTreeWidgetItem *user = users->topLevelItem(u);
            const QByteArray name = Bytes(codec.ToBytes(user->text(0)));
            if (user->childCount() == 0)
                tree << QByteArrayList{name};
            for (int i = 0; i < user->childCount(); ++i)
                tree << QByteArrayList{name, Bytes(codec.ToBytes(user->child(i)->text(0)))};
        }
        // Whole statements change the units that feed the tree.
        std::vector<std::string> usersArgs = {"--users", log.toStdString()};
        if (std::find(c.Boxes.begin(), c.Boxes.end(), "WholeChk") != c.Boxes.end())
            usersArgs.insert(usersArgs.begin(), "--whole");
        QVERIFY2(TsvRows(RunCommand(usersArgs).Out) == tree, describe);

        // A node of the tree as the user filter, then the save, which runs
        // the pass with it.
        if (c.User >= 0 && c.User < users->topLevelItemCount()) {
            QTreeWidgetItem *user = users->topLevelItem(c.User);
            QTreeWidgetItem *node = c.Connection >= 0 && c.Connection < user->childCount()
                                        ? user->child(c.Connection)
                                        : user;
            f.SetChecked("UserChk", true);
            users->setCurrentItem(node);
            args.insert(args.begin(), {"--user", user->text(0).toStdString()});
            if (node != user)
                args.insert(args.begin() + 2, {"--spid", node->text(0).toStdString()});
        }
        // The summary window's groups are the command's, row for row (rows
        // of equal count in any order).
        f.Click("SummaryBtn");
        auto *table = f.Get<QTableWidget>("SummaryTable");
        QList<QByteArrayList> groups;
        for (int r = 0; r < table->rowCount(); ++r) {
            QByteArrayList row;
            for (int col = 0; col < table->columnCount(); ++col)
                row << Bytes(codec.ToBytes(table->item(r, col)->text()));
            groups << row;
        }
        std::vector<std::string> summaryArgs = args;
        summaryArgs.insert(summaryArgs.begin(), "--summary");
        QList<QByteArrayList> summary = TsvRows(RunCommand(summaryArgs).Out);
        summary.removeFirst();
        std::sort(groups.begin(), groups.end());
        std::sort(summary.begin(), summary.end());
        QVERIFY2(groups == summary, describe);

        const QString saved = f.dir.filePath("saved.txt");
        f.dialogs.FileAnswers = {saved};
        f.Click("SaveBtn");
        QVERIFY2(f.dialogs.Errors.isEmpty(), describe);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));

        // The lines as saved, byte for byte.
        const CommandRun lines = RunCommand(args);
        QVERIFY2(Bytes(lines.Out) == file.readAll(), describe);
        const std::int64_t found = f.form->Filtered().Count();
        QCOMPARE(lines.Status, found > 0 ? 0 : 1);

        std::vector<std::string> countArgs = args;
        countArgs.insert(countArgs.begin(), "--count");
        QVERIFY2(RunCommand(countArgs).Out == std::to_string(found) + "\n", describe);

        // One JSON object per entry of the text form or row of the grid
        // (a whole statement's row holds several entries), with its log line
        // number; the texts as the window shows them.
        std::vector<std::string> jsonArgs = args;
        jsonArgs.insert(jsonArgs.begin(), "--json");
        const QByteArrayList objects = Bytes(RunCommand(jsonArgs).Out).split('\n');
        const ui::GridCells &cells = f.Grid()->Cells();
        const std::int64_t objectCount = tab && found > 0 ? cells.RowCount() - 1 : found;
        QVERIFY2(objects.size() == objectCount + 1 && objects.back().isEmpty(), describe);
        for (std::int64_t i = 0; i < objectCount; ++i) {
            const QJsonObject object = QJsonDocument::fromJson(objects[i]).object();
            QCOMPARE(object.value("line").toInteger(),
                     tab ? cells.RowNumber(i + 1) : f.form->Filtered().LineOf(i) + 1);
            if (!tab) {
                QCOMPARE(object.value("text").toString(), codec.ToQString(f.form->Filtered()[i]));
                continue;
            }
            for (int col = 0; col < kGridColumns; ++col)
                QCOMPARE(object.value(cells.Codec().ToQString(cells.Cell(col, 0))).toString(),
                         cells.Codec().ToQString(cells.Cell(col, i + 1)));
        }

        // The grid's cells, header row first. An empty log is a text log.
        if (tab && !c.Log.isEmpty()) {
            std::vector<std::string> gridArgs = args;
            gridArgs.insert(gridArgs.begin(), "--grid");
            const QList<QByteArrayList> rows = TsvRows(RunCommand(gridArgs).Out);
            QList<QByteArrayList> shown;
            for (std::int64_t r = 0; r < cells.RowCount() && (r == 0 || found > 0); ++r) {
                QByteArrayList row;
                for (int col = 0; col < kGridColumns; ++col)
                    row << Bytes(cells.Cell(col, r));
                shown << row;
            }
            QVERIFY2(rows == shown, describe);
        }
    }
}

// "Stop on full box" checked: the save writes the rows and lines shown, as
// --limit does: 499 rows (the grid's 500th begins the next page) and the
// 10,000 lines the text box took.
void CommandWindowTest::limitStopsAsAFullBoxDoes()
{
    for (const bool tab : {true, false}) {
        const int rows = tab ? 600 : 10100;
        QByteArray log;
        for (int i = 0; i < rows; ++i)
            log += (tab ? "event\tjoe\tx\t1\tdate\tfin\tapp\tselect " + QByteArray::number(i)
                        : "SELECT " + QByteArray::number(i)) +
                   "\r\n";
        FormFixture f;
        const QString path = f.WriteLog("trace.log", log);
        f.SetChecked("SelectChk", true);
        f.Import(path);
        const QString saved = f.dir.filePath("saved.txt");
        f.dialogs.FileAnswers = {saved};
        f.Click("SaveBtn");
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray expected = file.readAll();
        const int limit = tab ? 499 : 10000;
        const CommandRun run =
            RunCommand({"--select", "--limit", std::to_string(limit), path.toStdString()});
        QCOMPARE(Bytes(run.Out), expected);
        QCOMPARE(expected.count('\n'), limit);
        QCOMPARE(f.Panel(4), QString("Saved %1 lines to saved.txt").arg(tab ? "499" : "10,000"));
    }
}

QTEST_MAIN(CommandWindowTest)
#include "command_window_test.moc"
