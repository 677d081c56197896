// Times an import of a log with the pass that follows it, in the real window
// on Qt's offscreen platform and in the engine alone, on the same file in the
// same run; the window imports the log twice in a row and then a small one,
// printing the resident memory after each:  window_bench FILE [SMALL_FILE]
//
// window_bench --steps FILE SAVED: the window's steps on a big log with "Stop
// on full box" cleared, as a user takes them: Import, Filter with "All",
// Filter with "Comments" alone, Save (with "All") into SAVED. One RESULT line
// a step: its seconds, the lines found, and the window's peak memory so far.
// window_bench --import FILE: the Import step alone, "Stop on full box" as
// the window starts.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

#include "dialogs.h"
#include "main_form.h"
#include "pass/filter_pass.h"
#include "store/log_reader.h"

namespace {

// The window's pass output without the window: a text box that takes
// everything up to its capacity, a grid that keeps nothing.
class NullOutput : public PassOutput {
public:
    Taken AddTextLine(std::int64_t, std::string_view) override
    {
        if (lines_ == 10000)
            return Taken::Stop;
        ++lines_;
        return Taken::Shown;
    }
    Taken AddGridRow(const TraceRecord &, const LineView &) override { return Taken::Shown; }
    void ShowFoundCount(std::int64_t) override {}
    Pause OfferPause() override { return Pause::Continue; }

private:
    std::int64_t lines_ = 0;
};

double EngineSeconds(const std::string &path)
{
    QElapsedTimer timer;
    timer.start();
    const std::shared_ptr<const LogLines> log = ReadLogFile(path, nullptr);
    const bool grid = log->FirstLineHead().find('\t') != std::string::npos;
    TraceRecord record;
    UsersTree users;
    FilteredLines filtered;
    NullOutput out;
    FilterPass({log, grid, true, record, users, filtered}, PassOptions{}, out).Run();
    return timer.nsecsElapsed() / 1e9;
}

long long ResidentMegabytes()
{
    long long pages = 0, resident = 0;
    if (std::FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4096 / (1 << 20);
}

double Import(TMainForm &form, const QString &path)
{
    form.findChild<QLineEdit *>("Filename")->setText(path);
    QElapsedTimer timer;
    timer.start();
    form.findChild<QPushButton *>("ImportBtn")->click();
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("window: %lld lines, %zu users, %.3f s, resident %lld MB\n",
                static_cast<long long>(form.Log().Count()), form.UsersData().Users().size(),
                seconds, ResidentMegabytes());
    return seconds;
}

long long PeakKilobytes()
{
    long long peak = 0;
    if (std::FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %lld", &peak) == 1)
                break;
        std::fclose(status);
    }
    return peak;
}

// Answers the save's file chooser with one name; nothing else is asked.
class SaveAnswer : public ui::DialogSeam {
public:
    explicit SaveAnswer(QString name) : name_(std::move(name)) {}
    std::optional<QString> OpenFile(QWidget *, const ui::FileRequest &) override { return {}; }
    std::optional<QString> SaveFile(QWidget *, const ui::FileRequest &) override { return name_; }
    std::optional<QFont> ChooseFont(QWidget *, const QFont &) override { return {}; }
    bool ConfirmWarning(QWidget *, const QString &) override { return true; }
    void ShowError(const QString &, const QString &text) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    void RunModal(QDialog &) override {}

private:
    QString name_;
};

int Steps(const QString &log, const QString &saved, bool importOnly)
{
    SaveAnswer answer(saved);
    ui::SetDialogs(&answer);
    TMainForm form;
    form.show();
    const auto check = [&](const char *name, bool on) {
        form.findChild<QCheckBox *>(name)->setChecked(on);
    };
    const auto step = [&](const char *name, const auto &action) {
        QElapsedTimer timer;
        timer.start();
        action();
        std::printf("RESULT step=%s seconds=%.3f lines=%lld found=%lld max_rss_kb=%lld\n", name,
                    timer.nsecsElapsed() / 1e9, static_cast<long long>(form.Log().Count()),
                    static_cast<long long>(form.Filtered().Count()), PeakKilobytes());
        std::fflush(stdout);
    };
    const auto click = [&](const char *name) { form.findChild<QPushButton *>(name)->click(); };
    // Each step one pass: no pass at each box set.
    check("AutoFilter", false);
    // The Import alone as a user starts it; the steps show every line.
    check("ScreenStopChk", importOnly);
    form.findChild<QLineEdit *>("Filename")->setText(log);
    step("import", [&] { click("ImportBtn"); });
    if (importOnly)
        return 0;
    check("AllChk", true);
    step("all", [&] { click("FilterBtn"); });
    check("AllChk", false);
    check("CommentsChk", true);
    step("comments", [&] { click("FilterBtn"); });
    check("CommentsChk", false);
    check("AllChk", true);
    step("save", [&] { click("SaveBtn"); });
    ui::SetDialogs(nullptr);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::string_view(argv[1]) == "--steps")
        return Steps(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), false);
    if (argc == 3 && std::string_view(argv[1]) == "--import")
        return Steps(QString::fromLocal8Bit(argv[2]), {}, true);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_bench FILE\n");
        return 2;
    }
    // Best of two runs each: the first write to fresh memory on a virtual
    // machine can cost more than the work itself.
    const QString log = QString::fromLocal8Bit(argv[1]);
    const QString small = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    double engine = 1e9;
    for (int run = 0; run < 2; ++run)
        engine = std::min(engine, EngineSeconds(argv[1]));
    std::printf("engine: %.3f s, resident %lld MB\n", engine, ResidentMegabytes());
    TMainForm form;
    form.show();
    // Twice in a row, then a small log: each import gives back the memory of
    // the log it replaces.
    double window = 1e9;
    for (int run = 0; run < 2; ++run)
        window = std::min(window, Import(form, log));
    if (!small.isEmpty())
        Import(form, small);
    std::printf("engine import+pass %.3f s, window import+pass %.3f s, ratio %.2f\n", engine,
                window, window / engine);
    return 0;
}
