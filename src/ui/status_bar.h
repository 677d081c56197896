#pragma once

#include <QWidget>
#include <array>

class QLabel;

namespace ui {

// A status bar of five panels with centred text, at least 100, 100, 100 and
// 120 pixels wide and wider when their text needs it, the last taking the
// rest, and a size grip.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanels = 5;

    explicit StatusBar(QWidget *parent);

    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString &text);

private:
    std::array<QLabel *, kPanels> panels_{};
};

} // namespace ui
