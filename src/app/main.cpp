#include <QApplication>
#include <QIcon>
#include <QScreen>

#include "application.h"
#include "command_line.h"
#include "main_form.h"

int main(int argc, char *argv[])
{
    // Help and version are answered before Qt looks for a display.
    const CommandLine early = ParseCommandLine(ArgumentList(argc, argv));
    if (early.What == CommandLine::Action::Help || early.What == CommandLine::Action::Version)
        return Answer(early);
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out by now.
    const CommandLine command = ParseCommandLine(QCoreApplication::arguments());
    if (command.What != CommandLine::Action::Run)
        return Answer(command);
    // The title names the program to the desktop and captions its error box.
    QApplication::setApplicationName(ui::kApplicationTitle);
    // The installed menu entry and icon, for the desktop to match the window.
    QApplication::setDesktopFileName("sifterra");
    QApplication::setWindowIcon(QIcon::fromTheme("sifterra"));
    TMainForm MainForm;
    // Centred on the desktop when first shown, unless it is to be where it
    // was last.
    if (const QScreen *screen = MainForm.screen())
        MainForm.move(screen->availableGeometry().center() - MainForm.rect().center());
    MainForm.RestoreSettings();
    MainForm.show();
    if (!command.LogFile.isEmpty())
        MainForm.OpenLogFile(command.LogFile);
    const int exitCode = QApplication::exec();
    MainForm.SaveSettings();
    return exitCode;
}
