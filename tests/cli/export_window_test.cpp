// "Save Results to..." with a name ending in .jsonl or .csv: JSON lines as the
// command's --json writes them, byte for byte, and CSV with the grid's
// columns under a header.
#include <QLineEdit>
#include <QTest>

#include "command_runner.h"
#include "form_fixture.h"

namespace {

// Each line tests a hazard of the output formats: double quotes with a comma, a tab inside a
// statement, and the single byte E9, which is not valid UTF-8 by itself and must come out as C3
// A9.
const QByteArray kTextLog = "-- 03/15/99 New Connection (SPID=12, USER=sa(X/sa))\r\n"
                            "select \"a\", caf\xE9\r\n"
                            "update t\tset b\r\n";
// A line before any header, a header, and a note that keeps it.
const QByteArray kHeadedLog = "select 0\r\n"
                              "-- 03/15/99 08:00:01.000 New Connection (SPID=12, USER=sa(X/sa))\r\n"
                              "select 1\r\n"
                              "-- a note\r\n"
                              "select 2\r\n";
// The lines stop after eight fields, so the grid's remaining columns stay empty. The grid also
// reorders fields: f1, sixth here, lands in the tenth column, Finish Date/Time.
const QByteArray kTabLog = "SQL\tsa\t\t1\td1\tf1\tapp\tselect a, \"b\"\r\n"
                           "SQL\tbob\t\t2\td2\tf2\tapp\tselect 2\r\n";

// Saves under the given name, whose ending selects the format, and returns the file's bytes.
// Failures go to qFatal, which ends the whole run, because QVERIFY and QCOMPARE return without a
// value and so cannot be used in a function that returns one.
QByteArray SavedAs(FormFixture &f, const char *name)
{
    const QByteArray saved = f.SaveThrough("SaveBtn", name);
    if (!f.dialogs.Errors.isEmpty())
        qFatal("save failed: %s", qPrintable(f.dialogs.Errors.join('|')));
    // An empty result passes on purpose: a filter that finds nothing still saves a file.
    if (saved == "<cannot read>")
        qFatal("nothing saved");
    return saved;
}

} // namespace

class ExportWindowTest : public QObject {
    Q_OBJECT

private slots:
    void jsonLinesAsTheCommandWritesThem_data();
    void jsonLinesAsTheCommandWritesThem();
    void csvOfTheGridUnderItsColumnNames();
    void csvOfTheTextForm();
};

// Qt Test pairs this with the test of the same name without _data and runs that once per row.
// Column names and types must match its QFETCH lines.
void ExportWindowTest::jsonLinesAsTheCommandWritesThem_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("include");
    QTest::newRow("text log") << kTextLog << QString();
    QTest::newRow("text log, some lines") << kTextLog << QString("UPDATE");
    QTest::newRow("text log, headers and notes") << kHeadedLog << QString("SELECT");
    QTest::newRow("tab-delimited log") << kTabLog << QString();
    // Nothing found: an empty file, not the grid's one empty row.
    QTest::newRow("tab-delimited log, nothing") << kTabLog << QString("NONE");
}

void ExportWindowTest::jsonLinesAsTheCommandWritesThem()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, include);
    FormFixture f;
    f.SetChecked("AllChk", true);
    // Lifts the full-box stop from the save, since the command below runs without --limit.
    f.SetChecked("ScreenStopChk", false);
    f.Get<QLineEdit>("IncludeText")->setText(include);
    const QString path = f.WriteLog("t.log", log);
    f.Import(path);
    const QByteArray saved = SavedAs(f, "out.jsonl");
    std::vector<std::string> args = {"--json", "--all"};
    if (!include.isEmpty())
        args.insert(args.end(), {"--include", include.toStdString()});
    // The lambda adds "-" to a copy, so args stays free to take the file's path for the second
    // run.
    const CommandRun piped = RunCommand(
        [&] {
            auto fromInput = args;
            fromInput.push_back("-");
            return fromInput;
        }(),
        std::string_view(log.constData(), static_cast<std::size_t>(log.size())));
    args.push_back(path.toStdString());
    const CommandRun run = RunCommand(args);
    QCOMPARE(saved, QByteArray::fromStdString(run.Out));
    // A log read from standard input, once, gives the same lines.
    QCOMPARE(QByteArray::fromStdString(piped.Out), saved);
    // Without this, two outputs that were both wrongly empty would compare equal.
    QCOMPARE(saved.isEmpty(), include == "NONE");
    if (log == kHeadedLog)
        QCOMPARE(saved, QByteArray("{\"line\":1,\"text\":\"select 0\"}\n"
                                   "{\"line\":3,\"text\":\"select 1\",\"user\":\"SA(X/SA)\","
                                   "\"connection\":\"12\",\"time\":\"03/15/99 08:00:01.000\"}\n"
                                   "{\"line\":5,\"text\":\"select 2\",\"user\":\"SA(X/SA)\","
                                   "\"connection\":\"12\",\"time\":\"03/15/99 08:00:01.000\"}\n"));
}

// The capitals in out.CSV check that the ending is recognised in either case. Every field is
// quoted, even an empty one, and inner quotes are doubled.
void ExportWindowTest::csvOfTheGridUnderItsColumnNames()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    const QString path = f.WriteLog("t.log", kTabLog);
    f.Import(path);
    QCOMPARE(
        SavedAs(f, "out.CSV"),
        QByteArray(
            "\"Type\",\"DB User\",\"ID\",\"Date/Time\",\"Command\",\"Application\","
            "\"Login ID\",\"Terminal Id\",\"Domain\",\"Finish Date/Time\",\"Duration\","
            "\"CPU\",\"Reads\",\"Writes\"\r\n"
            "\"SQL\",\"sa\",\"1\",\"d1\",\"select a, \"\"b\"\"\",\"app\",\"\",\"\",\"\","
            "\"f1\",\"\",\"\",\"\",\"\"\r\n"
            "\"SQL\",\"bob\",\"2\",\"d2\",\"select 2\",\"app\",\"\",\"\",\"\",\"f2\",\"\",\"\","
            "\"\",\"\"\r\n"));
}

void ExportWindowTest::csvOfTheTextForm()
{
    FormFixture f;
    f.SetChecked("AllChk", true);
    const QString path = f.WriteLog("t.log", kTextLog);
    f.Import(path);
    // Each entry's line in the log and its text, in UTF-8.
    QCOMPARE(SavedAs(f, "out.csv"),
             QByteArray("\"Line\",\"Text\"\r\n"
                        "\"1\",\"-- 03/15/99 New Connection (SPID=12, USER=sa(X/sa))\"\r\n"
                        "\"2\",\"select \"\"a\"\", caf\xC3\xA9\"\r\n"
                        "\"3\",\"update t\tset b\"\r\n"));
}

QTEST_MAIN(ExportWindowTest)
#include "export_window_test.moc"
