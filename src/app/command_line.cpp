/*
 * Turns the program's arguments into a CommandLine and prints the answer for those that don't
 * start the program. ArgumentList decodes the raw arguments, ParseCommandLine judges them without
 * printing, and Answer writes the text and gives the exit code. The parser's loop gathers files
 * and the first unknown option, and they are judged after it, so a later help or version can still
 * win.
 */
#include "command_line.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "application.h"

namespace {

const char *const kHelp = "Usage: sifterra [FILE]\n"
                          "Filter a SQL Server trace log and save the lines that matter.\n"
                          "\n"
                          "  FILE           the trace log to import at start\n"
                          "  -h, --help     print this help and exit\n"
                          "      --version  print the version and exit\n";

void Print(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

CommandLine ParseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    QStringList files;
    QString unknown;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // An empty argument doesn't start with '-', so it is taken as a file and refused below by
        // its own message. A lone "-" ends up as an unknown option.
        if (optionsEnded || !arg.startsWith('-')) {
            files << arg;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            line.What = CommandLine::Action::Help;
            return line;
        } else if (arg == "--version") {
            // No return here, unlike help: the loop goes on, so "--version --help" still ends as
            // Help.
            line.What = CommandLine::Action::Version;
        } else if (unknown.isEmpty()) {
            unknown = arg;
        }
    }
    // Judged before the unknown option and the files, so "--bad --version a b" prints the version.
    if (line.What == CommandLine::Action::Version)
        return line;
    if (!unknown.isEmpty()) {
        line.What = CommandLine::Action::Fail;
        line.Message = QString("sifterra: unknown option '%1'").arg(unknown);
    } else if (files.size() > 1) {
        line.What = CommandLine::Action::Fail;
        line.Message = "sifterra: one log file at a time";
    } else if (files.size() == 1 && files.first().isEmpty()) {
        line.What = CommandLine::Action::Fail;
        line.Message = "sifterra: the log file's name is empty";
    } else if (files.size() == 1) {
        line.LogFile = QFileInfo(files.first()).absoluteFilePath();
    }
    return line;
}

QStringList ArgumentList(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}

int Answer(const CommandLine &command)
{
    switch (command.What) {
    case CommandLine::Action::Help:
        Print(stdout, kHelp);
        return 0;
    case CommandLine::Action::Version:
        Print(stdout, QString(ui::kApplicationTitle) + '\n');
        return 0;
    case CommandLine::Action::Fail:
        Print(stderr, command.Message + "\nTry 'sifterra --help' for more information.\n");
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    return 0;
}
