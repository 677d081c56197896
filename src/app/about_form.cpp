/*
 * Builds a fixed-size modal dialog by hand: a raised panel with the product's name and version,
 * and an OK button below it. The constructor places the widgets in pixels, without layouts, so the
 * sizes and fonts set there must suit each other. Clicking OK closes the dialog as accepted.
 */
#include "about_form.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle("About");
    // Set before the move below, which centres by rect(): its centre is (148, 106) at this size,
    // so a screen centre of (959, 539) puts the corner at (811, 433).
    setFixedSize(298, 213);
    // Centred on the screen, not over the main window.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    setModal(true);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(8, 8, 281, 161);
    QFont panelFont("Liberation Sans");
    panelFont.setPixelSize(11);
    Panel1->setFont(panelFont);

    ProductName = new QLabel("Sifterra for SQL Server", Panel1);
    ProductName->setObjectName("ProductName");
    QFont nameFont("Liberation Sans");
    nameFont.setPixelSize(13);
    nameFont.setBold(true);
    ProductName->setFont(nameFont);
    // A child label leaves its background unpainted by default, so without this the yellow would
    // not show.
    ProductName->setAutoFillBackground(true);
    QPalette yellow = ProductName->palette();
    yellow.setColor(QPalette::Window, Qt::yellow);
    ProductName->setPalette(yellow);
    ProductName->move(5, 8);
    ProductName->adjustSize();

    Version = new QLabel("Version 1.1", Panel1);
    Version->setObjectName("Version");
    Version->move(202, 7);
    Version->adjustSize();

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(OKButton); });
}

void TAboutForm::OKButtonClick(QObject *)
{
    accept();
}
