/*
 * Turns failures that escape event handlers into error boxes: RunHandler's catch block calls
 * ReportCurrentException, which sorts the exception by type and sends its text through ShowFailure
 * to the dialog seam.
 */
#include "application.h"

#include <QLocale>
#include <exception>

#include "dialogs.h"
#include "store/io_error.h"

namespace ui {

const char *const kApplicationTitle = "Sifterra for SQL Server v1.1";

QString FailureText(const QString &message)
{
    // "Out of memory" gains a full stop; a message ending in ")" stays as it is.
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + '.';
    return message;
}

void ShowFailure(const QString &message)
{
    Dialogs().ShowError(kApplicationTitle, FailureText(message));
}

QString GroupedNumber(std::int64_t number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(static_cast<qlonglong>(number));
}

void ReportCurrentException()
{
    try {
        // Needs an exception being handled: a bare throw without one ends the program.
        throw;
    } catch (const OperationCancelled &) {
        // Closed or stopped by the user: nothing to tell.
    } catch (const std::bad_alloc &) {
        ShowFailure("Out of memory");
    } catch (const std::exception &e) {
        ShowFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowFailure("Unknown failure");
    }
}

} // namespace ui
