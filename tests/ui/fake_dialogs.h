#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

#include "dialogs.h"

// Answers the window's dialogs from queues that a test fills, and records
// what was asked.
class FakeDialogs : public ui::DialogSeam {
public:
    FakeDialogs() { ui::SetDialogs(this); }
    ~FakeDialogs() override { ui::SetDialogs(nullptr); }

    QList<std::optional<QString>> FileAnswers;
    QList<std::optional<QFont>> FontAnswers;
    QList<bool> WarningAnswers;
    // Runs while the warning box is up, before it is answered: what another
    // program might do to the file meanwhile.
    std::function<void()> WhileWarning;
    // Called with the dialog while it is shown; by default it is accepted.
    std::function<void(QDialog &)> OnModal = [](QDialog &d) { d.accept(); };

    QList<ui::FileRequest> FileRequests;
    QList<QFont> FontRequests; // the fonts the font dialog opened on
    QStringList Warnings;
    QStringList Errors; // texts of the error boxes shown
    QStringList ErrorCaptions;
    int Modals = 0;

    std::optional<QString> OpenFile(QWidget *, const ui::FileRequest &request) override
    {
        return NextFile(request);
    }
    std::optional<QString> SaveFile(QWidget *, const ui::FileRequest &request) override
    {
        return NextFile(request);
    }
    std::optional<QFont> ChooseFont(QWidget *, const QFont &current) override
    {
        FontRequests << current;
        return Next(FontAnswers, std::optional<QFont>());
    }
    bool ConfirmWarning(QWidget *, const QString &text) override
    {
        Warnings << text;
        if (WhileWarning)
            WhileWarning();
        return Next(WarningAnswers, false);
    }
    void ShowError(const QString &caption, const QString &text) override
    {
        ErrorCaptions << caption;
        Errors << text;
    }
    void RunModal(QDialog &dialog) override
    {
        ++Modals;
        dialog.show();
        OnModal(dialog);
    }

private:
    template <class T> static T Next(QList<T> &queue, T fallback)
    {
        return queue.isEmpty() ? fallback : queue.takeFirst();
    }
    std::optional<QString> NextFile(const ui::FileRequest &request)
    {
        FileRequests << request;
        return Next(FileAnswers, std::optional<QString>());
    }
};
