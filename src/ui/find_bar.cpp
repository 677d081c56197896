/*
 * Turns keys and clicks in a small bar into signals and shows the count text its owner sets. The
 * constructor wires the text box and the buttons to the signals and leaves the bar hidden until
 * Open(). Keys for the text box pass through eventFilter() first, which takes Enter and Esc and
 * lets the others go on to the box.
 */
#include "find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "edit_box.h"

namespace ui {

namespace {

QPushButton *BarButton(const char *name, const QString &caption, const QString &tip,
                       QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    // The focus stays in the text box, so typing can go on after a click.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

FindBar::FindBar(QWidget *parent)
    : QWidget(parent), text_(new EditBox("", this)),
      previous_(BarButton("FindPrevBtn", "Previous", "Previous place (Shift+F3)", this)),
      next_(BarButton("FindNextBtn", "Next", "Next place (F3)", this)), count_(new QLabel(this))
{
    setObjectName("FindBar");
    setAutoFillBackground(true);
    text_->setObjectName("FindText");
    text_->SetForcedUpperCase(true);
    text_->installEventFilter(this);
    count_->setObjectName("FindCount");
    count_->setMinimumWidth(110);
    auto *close = BarButton("FindCloseBtn", "x", "Close (Esc)", this);
    close->setFixedWidth(22);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    layout->addWidget(new QLabel("Find:", this));
    layout->addWidget(text_, 1);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(count_);
    layout->addWidget(close);
    connect(text_, &QLineEdit::textChanged, this, &FindBar::TextChanged);
    connect(previous_, &QPushButton::clicked, this, &FindBar::Previous);
    connect(next_, &QPushButton::clicked, this, &FindBar::Next);
    connect(close, &QPushButton::clicked, this, [this] {
        hide();
        emit Closed();
    });
    hide();
}

void FindBar::Open()
{
    show();
    raise();
    text_->setFocus(Qt::ShortcutFocusReason);
    text_->selectAll();
}

QString FindBar::Text() const
{
    return text_->text();
}

void FindBar::SetRegex(bool regex)
{
    // A regular expression must keep its case, as \d and \D differ. Going back to plain text
    // converts what is already there, since forced upper case acts on typing.
    text_->SetForcedUpperCase(!regex);
    if (!regex) {
        QString upper = text_->text();
        UpperCaseLetters(upper);
        // Set only if it differs: setText() moves the cursor to the end and drops the undo
        // history.
        if (upper != text_->text())
            text_->setText(upper);
    }
}

void FindBar::SetCount(const QString &text)
{
    count_->setText(text);
}

QString FindBar::Count() const
{
    return count_->text();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != text_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (key->modifiers() & Qt::ShiftModifier)
            emit Previous();
        else
            emit Next();
        // Taken here, the key does not go on to a dialog's default button.
        return true;
    case Qt::Key_Escape:
        hide();
        emit Closed();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace ui
