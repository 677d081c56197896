/*
 * Lays out a row of sunken labels and a size grip, and reads or sets a label's text by its index.
 */
#include "status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSizeGrip>

namespace ui {

namespace {

// The last panel has no width here because it stretches.
constexpr int kPanelWidths[StatusBar::kPanels - 1] = {100, 100, 100, 120};

} // namespace

StatusBar::StatusBar(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < kPanels; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QString("Panel%1").arg(i));
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < kPanels - 1) {
            // The layout's width at least; wider when the text needs it.
            panel->setMinimumWidth(kPanelWidths[i]);
            // Fixed keeps the panel at its size hint, so spare width in the bar does not widen it.
            panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        }
        layout->addWidget(panel, i < kPanels - 1 ? 0 : 1);
        panels_[static_cast<std::size_t>(i)] = panel;
    }
    layout->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
}

QString StatusBar::PanelText(int panel) const
{
    // `panel` must be 0 to 4: the array's operator[] does not check it.
    return panels_[static_cast<std::size_t>(panel)]->text();
}

void StatusBar::SetPanelText(int panel, const QString &text)
{
    panels_[static_cast<std::size_t>(panel)]->setText(text);
}

} // namespace ui
