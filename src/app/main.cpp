#include <QApplication>

#include "application.h"
#include "main_form.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(ui::kApplicationTitle);
    QApplication::setApplicationName(ui::kApplicationTitle);
    TMainForm MainForm;
    MainForm.show();
    return QApplication::exec();
}
