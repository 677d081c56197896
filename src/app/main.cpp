#include <QApplication>
#include <QScreen>

#include "application.h"
#include "main_form.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The title names the program to the desktop and captions its error box.
    QApplication::setApplicationName(ui::kApplicationTitle);
    TMainForm MainForm;
    // Centred on the desktop when first shown.
    if (const QScreen *screen = MainForm.screen())
        MainForm.move(screen->availableGeometry().center() - MainForm.rect().center());
    MainForm.show();
    return QApplication::exec();
}
