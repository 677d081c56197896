#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "fake_dialogs.h"
#include "main_form.h"
#include "status_bar.h"
#include "string_grid.h"
#include "text_box.h"

// The real main window, shown and active, with its dialogs answered by a
// fake and a folder for the logs a test writes.
struct FormFixture {
    FakeDialogs dialogs;
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();

    FormFixture()
    {
        form->show();
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get());
    }

    template <class T = QWidget> T *Get(const char *name) const
    {
        auto *w = form->findChild<T *>(name);
        if (!w)
            qFatal("no control named %s", name);
        return w;
    }

    QString Panel(int i) const { return Get<ui::StatusBar>("Status")->PanelText(i); }
    ui::TextBox *Results() const { return Get<ui::TextBox>("Results"); }
    ui::StringGrid *Grid() const { return Get<ui::StringGrid>("Grid"); }
    QStringList ResultLines() const
    {
        const QString text = Results()->Text();
        return text.isEmpty() ? QStringList() : text.split('\n');
    }
    QStringList FilteredLines() const;

    // Writes `bytes` to a file in the test's folder and returns its name.
    QString WriteLog(const char *name, const QByteArray &bytes) const;
    // Types the name into the name box and presses Import.
    void Import(const QString &path) const;
    // Imports `block` repeated ever more often until an operation that
    // `start` begins lets window events run while the results are hidden (a
    // pass is under way), and runs `action` in its first such pause. Returns
    // how often the block stands in that log.
    int InAPause(const QByteArray &block, const std::function<void()> &start,
                 const std::function<void()> &action) const;
    void Click(const char *name) const
    {
        QTest::mouseClick(Get(name), Qt::LeftButton, {}, QPoint(5, 5));
    }
    // A right click on `area`, then a click on the item of the results' menu
    // named `action`.
    void ResultsMenuClick(QWidget *area, const char *action) const;
    void SetChecked(const char *name, bool on) const { Get<QCheckBox>(name)->setChecked(on); }
    // Clicks `button`, answers the file dialog it opens with `name` in the
    // test's folder, and returns the bytes written there (see ReadAll).
    QByteArray SaveThrough(const char *button, const QString &name);
};

// The bytes of the file, or "<cannot read>".
QByteArray ReadAll(const QString &path);
