#pragma once

#include <QString>
#include <QStringList>

// What the program is asked to do by its command line:
//   sifterra [FILE]        start, and import FILE once the window is up
//   sifterra --help | -h   print the usage
//   sifterra --version     print the name and version
// The parsing needs no application object, so that help and version are
// answered on a machine without a display.
struct CommandLine {
    enum class Action { Run, Help, Version, Fail };
    Action What = Action::Run;
    QString LogFile; // absolute; empty when none was named
    QString Message; // why the command line was refused
};

// `arguments` as the program received them, its own name first. Help and
// version win over anything else before "--"; an unknown option or a second
// file refuses the line.
CommandLine ParseCommandLine(const QStringList &arguments);

// The arguments of main() as text, file names decoded as the system encodes
// them.
QStringList ArgumentList(int argc, const char *const *argv);

// Prints what a Help, Version or Fail line asks for (a refusal to standard
// error) and returns the program's exit code: 0, or 2 for a refusal.
int Answer(const CommandLine &command);
