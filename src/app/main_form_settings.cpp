// What the window remembers between runs: the log's name and the last logs,
// the options, the results' font, the window's place and the dialogs'
// folders. Kept in the user's settings where the platform keeps them
// (~/.config/sifterra/sifterra.conf here).
#include "main_form.h"

#include <algorithm>

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>

#include "check_box.h"
#include "drop_down_button.h"
#include "edit_box.h"
#include "text/byte_text.h"
#include "text_box.h"

namespace {

constexpr qreal kLeastFontPoints = 4;
constexpr qreal kMostFontPoints = 72;

class UserSettings : public QSettings {
public:
    UserSettings()
        : QSettings(QSettings::NativeFormat, QSettings::UserScope, "sifterra", "sifterra")
    {
    }
};

// Readers that take a value only when it has the kind written, so that a
// damaged entry leaves the window as it is.
std::optional<QString> ReadText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> ReadBool(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString && (value == "true" || value == "false"))
        return value == "true";
    return std::nullopt;
}

QStringList ReadList(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    // A list of one is stored as a plain text.
    if (value.typeId() == QMetaType::QString)
        return {value.toString()};
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    return {};
}

} // namespace

void TMainForm::RememberLog(const QString &name)
{
    const QString full = QFileInfo(name).absoluteFilePath();
    RecentLogs.removeAll(full);
    RecentLogs.prepend(full);
    while (RecentLogs.size() > kRecentLogs)
        RecentLogs.removeLast();
    ShowRecentLogs();
}

void TMainForm::ShowRecentLogs()
{
    RecentMenu->clear();
    for (const QString &name : RecentLogs) {
        QAction *action = RecentMenu->addAction(QString(name).replace('&', "&&"));
        action->setData(name);
        connect(action, &QAction::triggered, this, [this, action] { RecentMenuClick(action); });
    }
    SelectBtn->SetDropDown(RecentMenu);
}

void TMainForm::RecentMenuClick(QAction *Sender)
{
    OpenLogFile(Sender->data().toString());
}

void TMainForm::RestoreSettings()
{
    UserSettings settings;
    if (settings.status() != QSettings::NoError)
        return;
    const QScopedValueRollback applying(ApplyingSettings, true);

    if (const auto geometry = settings.value("Window/Geometry");
        geometry.typeId() == QMetaType::QByteArray && restoreGeometry(geometry.toByteArray()))
        KeepOnScreen();
    if (const auto name = ReadText(settings, "Log/FileName")) {
        Filename->setText(*name);
        FilenameExit(Filename);
    }
    for (const QString &name : ReadList(settings, "Log/Recent")) {
        if (!name.isEmpty() && RecentLogs.size() < kRecentLogs && !RecentLogs.contains(name))
            RecentLogs << name;
    }
    ShowRecentLogs();
    OpenFolder = ReadText(settings, "Dialogs/OpenFolder").value_or(QString());
    SaveFolder = ReadText(settings, "Dialogs/SaveFolder").value_or(QString());
    // A font no longer installed would be replaced by whatever the system
    // finds; the layout's is the better choice.
    QFont font;
    if (const auto text = ReadText(settings, "Results/Font");
        text && font.fromString(*text) && QFontDatabase::families().contains(font.family())) {
        // A size no one reads draws empty boxes, or nothing at all.
        font.setPointSizeF(std::clamp(font.pointSizeF(), kLeastFontPoints, kMostFontPoints));
        TakeResultsFont(font);
    }
    RestoreOptions(settings);
}

// A window larger than the screen, or off it, cannot be handled: it is
// brought within the screen's area that windows may take.
void TMainForm::KeepOnScreen()
{
    const QScreen *on = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!on)
        return;
    const QRect area = on->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    const QSize most = (area.size() - frame).expandedTo(minimumSize());
    if (width() > most.width() || height() > most.height())
        resize(size().boundedTo(most));
    QRect placed = frameGeometry();
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    move(placed.topLeft());
}

void TMainForm::SaveSettings()
{
    UserSettings settings;
    settings.setValue("Window/Geometry", saveGeometry());
    settings.setValue("Log/FileName", Filename->text());
    settings.setValue("Log/Recent", RecentLogs);
    settings.setValue("Dialogs/OpenFolder", OpenFolder);
    settings.setValue("Dialogs/SaveFolder", SaveFolder);
    settings.setValue("Results/Font", Results->font().toString());
    SaveOptions(settings);
    settings.sync();
}

// The option boxes are those of the table, then the three boxes that change
// how the window works, then the texts.
void TMainForm::SaveOptions(QSettings &settings)
{
    for (const ui::CheckBox *box : OptionBoxes->Boxes())
        settings.setValue("Options/" + box->objectName(), box->isChecked());
    for (const ui::CheckBox *box : {UserChk, WrapOpt, AutoFilter})
        settings.setValue("Options/" + box->objectName(), box->isChecked());
    for (const ui::EditBox *box : {IncludeText, ExcludeText, DateText, StartLineText})
        settings.setValue("Options/" + box->objectName(), box->text());
}

void TMainForm::RestoreOptions(const QSettings &settings)
{
    const auto restore = [&](ui::CheckBox *box) {
        if (const auto on = ReadBool(settings, "Options/" + box->objectName()))
            box->setChecked(*on);
    };
    for (ui::CheckBox *box : OptionBoxes->Boxes())
        restore(box);
    for (ui::CheckBox *box : {UserChk, WrapOpt, AutoFilter})
        restore(box);
    ShowTextsAsMatched();
    // The boxes' remembered copies follow, so that leaving a box unchanged
    // runs no pass.
    const std::pair<ui::EditBox *, QString *> texts[] = {
        {IncludeText, &LastInclude}, {ExcludeText, &LastExclude}, {DateText, &LastDate}};
    for (const auto &[box, last] : texts) {
        if (const auto text = ReadText(settings, "Options/" + box->objectName())) {
            QString kept = *text;
            // The date box holds what typing gives it; the others keep the
            // letters as typed.
            if (box == DateText)
                ui::UpperCaseLetters(kept);
            box->setText(kept);
            *last = MatchedText(box);
        }
    }
    // Taken by the box's conversion, and only as a count of lines to pass
    // over: never below 0.
    const auto start = ReadText(settings, "Options/StartLineText");
    if (const auto value = start ? text::ParseInt32(start->toStdString()) : std::nullopt;
        value && *value >= 0) {
        StartLineText->setText(*start);
        LastStartLine = StartLine = *value;
    }
}
