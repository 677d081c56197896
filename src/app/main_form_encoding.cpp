// The log's encoding in the window: shown in panel 4, and chosen from the
// menu of "Log Filename:".
#include "main_form.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>

#include "edit_box.h"
#include "status_bar.h"
#include "status_panels.h"

namespace {

struct EncodingItem {
    const char *Name;
    const char *Caption;
    EncodingChoice Choice;
};

const EncodingItem kEncodingItems[] = {
    {"DetectEncodingItem", "&Detect the encoding", {}},
    {"Windows1252Item", "&Windows-1252", TextEncoding::Windows1252},
    {"Utf8Item", "UTF-&8", TextEncoding::Utf8},
    {"Utf16LeItem", "UTF-16 &LE", TextEncoding::Utf16Le},
    {"Utf16BeItem", "UTF-16 &BE", TextEncoding::Utf16Be},
};

} // namespace

void TMainForm::CreateEncodingMenu()
{
    EncodingMenu = new QMenu(this);
    EncodingMenu->setObjectName("EncodingMenu");
    auto *group = new QActionGroup(EncodingMenu);
    for (const EncodingItem &item : kEncodingItems) {
        QAction *action = EncodingMenu->addAction(item.Caption);
        action->setObjectName(item.Name);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { EncodingMenuClick(action); });
    }
    StaticText1->setContextMenuPolicy(Qt::CustomContextMenu);
    StaticText1->setToolTip("Right-click to choose the log's encoding");
    connect(StaticText1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { StaticText1ContextPopup(StaticText1, pos); });
}

void TMainForm::StaticText1ContextPopup(QObject *, const QPoint &Pos)
{
    const EncodingChoice current = ChosenEncodingFor(Filename->text());
    const QList<QAction *> actions = EncodingMenu->actions();
    for (std::size_t i = 0; i < std::size(kEncodingItems); ++i)
        actions[static_cast<qsizetype>(i)]->setChecked(kEncodingItems[i].Choice == current);
    EncodingMenu->popup(StaticText1->mapToGlobal(Pos));
}

void TMainForm::EncodingMenuClick(QAction *Sender)
{
    for (const EncodingItem &item : kEncodingItems) {
        if (Sender->objectName() != item.Name)
            continue;
        ChosenEncoding = item.Choice;
        EncodingChosenFor = Filename->text();
        if (!Filename->text().isEmpty())
            ImportBtnClick(Sender);
    }
}

// A choice holds for the log it was made for: another log is detected.
EncodingChoice TMainForm::ChosenEncodingFor(const QString &name) const
{
    return name == EncodingChosenFor ? ChosenEncoding : EncodingChoice{};
}

// Windows-1252 found by detection is what every log was before: panel 4 stays
// as it was. Anything else is said, with the damage a UTF-16 log had, and so
// are lines that end with LF alone and bytes that a Ctrl+Z hides.
void TMainForm::ShowEncoding(bool chosen)
{
    EncodingText.clear();
    if (chosen || Session.Lines().Encoding() != TextEncoding::Windows1252) {
        EncodingText = QString::fromUtf8(EncodingName(Session.Lines().Encoding()));
        QStringList damage;
        if (Session.Lines().HadOddByte())
            damage << "an odd number of bytes";
        if (Session.Lines().HadLoneSurrogate())
            damage << "lone surrogates";
        if (!damage.isEmpty())
            EncodingText += " (" + damage.join(" and ") + QString::fromUtf8(", shown as \uFFFD)");
    }
    const auto say = [this](const QString &text) {
        EncodingText += (EncodingText.isEmpty() ? "" : "; ") + text;
    };
    if (Session.Lines().LineEnds() == LineEndRule::Lf)
        say("line ends: LF");
    // Bytes a Ctrl+Z hides are part of the file but not of the log.
    if (const auto hidden = Session.Lines().HiddenByCtrlZ())
        say(QString::fromStdString(CtrlZMessage(hidden->first, hidden->second)));
    Status->SetPanelText(status_panel::kMessage, IdleText());
}

QString TMainForm::IdleText() const
{
    if (!SelectionText.isEmpty())
        return SelectionText;
    if (EncodingText.isEmpty() || TimesText.isEmpty())
        return EncodingText + TimesText;
    return EncodingText + "; " + TimesText;
}
