// The command line: what each form of it asks the program to do.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "command_line.h"

using Action = CommandLine::Action;

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void relativeNameIsTakenFromTheCurrentFolder();
    void argumentsKeepTheirBytes();
};

void CommandLineTest::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");

    const auto row = [](const char *name, QStringList args, Action what, QString file = {},
                        QString message = {}) {
        args.prepend("/usr/bin/sifterra");
        QTest::newRow(name) << args << int(what) << file << message;
    };
    row("nothing", {}, Action::Run);
    row("a file", {"/logs/trace.log"}, Action::Run, "/logs/trace.log");
    row("help", {"--help"}, Action::Help);
    row("short help", {"-h"}, Action::Help);
    row("version", {"--version"}, Action::Version);
    // Help and version are answered whatever else stands on the line, even
    // before Qt has taken its own options out.
    row("help after a file", {"/logs/a.log", "--help"}, Action::Help);
    row("version among Qt's options", {"-platform", "offscreen", "--version"}, Action::Version);
    row("help wins over version", {"--version", "--help"}, Action::Help);
    // After "--" everything is a file, even a name that looks like an option.
    row("file named like an option", {"--", "/logs/--help"}, Action::Run, "/logs/--help");
    row("dash-dash alone", {"--"}, Action::Run);

    row("unknown option", {"--verbose"}, Action::Fail, {}, "sifterra: unknown option '--verbose'");
    row("unknown option beside a file", {"/logs/a.log", "-x"}, Action::Fail, {},
        "sifterra: unknown option '-x'");
    row("two files", {"/logs/a.log", "/logs/b.log"}, Action::Fail, {},
        "sifterra: one log file at a time");
    row("empty name", {""}, Action::Fail, {}, "sifterra: the log file's name is empty");
}

void CommandLineTest::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, what);
    QFETCH(QString, file);
    QFETCH(QString, message);
    const CommandLine line = ParseCommandLine(arguments);
    QCOMPARE(int(line.What), what);
    QCOMPARE(line.LogFile, file);
    QCOMPARE(line.Message, message);
}

void CommandLineTest::relativeNameIsTakenFromTheCurrentFolder()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const CommandLine line = ParseCommandLine({"sifterra", "sub/trace.log"});
    QDir::setCurrent(before);
    QCOMPARE(line.LogFile, QDir(dir.path()).absoluteFilePath("sub/trace.log"));
}

void CommandLineTest::argumentsKeepTheirBytes()
{
    // A name in the system's encoding, with a blank and a non-ASCII letter.
    const QByteArray name = QFile::encodeName(QString::fromUtf8("/logs/tr\xC3\xA4"
                                                                "ce 1.log"));
    const char *argv[] = {"sifterra", name.constData()};
    const QStringList args = ArgumentList(2, argv);
    QCOMPARE(args.size(), 2);
    QCOMPARE(QFile::encodeName(args[1]), name);
}

QTEST_APPLESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
