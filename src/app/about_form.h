#pragma once

#include <QDialog>

class QLabel;
class QFrame;
class QPushButton;

// The about dialog: the product's name and version. Created for each showing.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent);

    void OKButtonClick(QObject *Sender);

private:
    QFrame *Panel1;
    QLabel *ProductName;
    QLabel *Version;
    QPushButton *OKButton;
};
