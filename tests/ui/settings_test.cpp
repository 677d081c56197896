// What the window remembers between runs, kept in a settings folder of the
// test's own: saved and restored, a missing or damaged file, the last logs
// in the drop-down of "...", and the dialogs' last folders.
#include <QDataStream>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSettings>

#include "drop_down_button.h"
#include "form_fixture.h"

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void savedAndRestored();
    void badFileGivesTheLayoutsState_data();
    void badFileGivesTheLayoutsState();
    void harmfulValuesAreBroughtWithinBounds();
    void lastTenLogsInTheDropDown();
    void clickOnTheButtonStillOpensTheDialog();

private:
    QString SettingsFile() const { return configDir_->filePath("sifterra/sifterra.conf"); }
    std::unique_ptr<QTemporaryDir> configDir_;
};

namespace {

const QByteArray kLog = "-- 03/15/99 New Connection (SPID=7, USER=sa(X/sa))\r\n"
                        "select * from t\r\n";

// What a user sees of the window's state.
QStringList State(const FormFixture &f)
{
    QStringList state;
    for (const QCheckBox *box : f.form->findChildren<QCheckBox *>())
        state << box->objectName() + (box->isChecked() ? " checked" : "") +
                     (box->isEnabled() ? "" : " disabled");
    for (const QLineEdit *edit : f.form->findChildren<QLineEdit *>())
        if (!edit->objectName().isEmpty())
            state << edit->objectName() + "=" + edit->text();
    state << "output " + f.form->OutputName() << "results font " + f.Results()->font().toString()
          << "grid font " + f.Grid()->font().toString()
          << QString("row height %1").arg(f.Grid()->DefaultRowHeight())
          << QString("size %1x%2").arg(f.form->width()).arg(f.form->height())
          << QString("Filter %1").arg(f.Get("FilterBtn")->isEnabled())
          << QString("Users %1").arg(f.Get("Users")->isEnabled());
    for (const QAction *recent : f.Get<QMenu>("RecentMenu")->actions())
        state << "recent " + recent->text();
    return state;
}

QStringList RecentNames(const FormFixture &f)
{
    QStringList names;
    for (const QAction *recent : f.Get<QMenu>("RecentMenu")->actions())
        names << recent->data().toString();
    return names;
}

void LeaveBox(const FormFixture &f, const char *name)
{
    f.Get(name)->setFocus();
    QTest::keyClick(f.Get(name), Qt::Key_Tab);
}

} // namespace

void SettingsTest::init()
{
    configDir_ = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir_->path());
}

void SettingsTest::savedAndRestored()
{
    QStringList saved;
    QString logs;
    {
        FormFixture f;
        logs = f.dir.path();
        QDir(logs).mkpath("out");
        // Folders: a log picked, a results file chosen.
        f.dialogs.FileAnswers = {f.dir.filePath("picked.log"), f.dir.filePath("out/res.txt")};
        f.Click("SelectBtn");
        f.Click("SaveBtn");
        f.Import(f.WriteLog("a.log", kLog));
        f.Import(f.WriteLog("b.log", kLog));
        LeaveBox(f, "Filename");
        // Within the offscreen screen (800 x 600): a larger window is brought onto it.
        f.form->resize(780, 430);
        f.dialogs.FontAnswers = {QFont("Liberation Mono", 14)};
        f.ResultsMenuClick(f.Results()->viewport(), "FontAction");
        for (const char *box : {"SelectChk", "RevChk", "WrapOpt", "UserChk", "AutoFilter"})
            f.SetChecked(box, true);
        f.SetChecked("ScreenStopChk", false);
        f.Get<QLineEdit>("IncludeText")->setText("WHERE");
        f.Get<QLineEdit>("ExcludeText")->setText("#TMP");
        f.Get<QLineEdit>("DateText")->setText("03/15");
        f.Get<QLineEdit>("StartLineText")->setText("20");
        saved = State(f);
        f.form->SaveSettings();
    }
    QVERIFY(QFile::exists(SettingsFile()));

    FormFixture f;
    f.form->RestoreSettings();
    QCOMPARE(State(f), saved);
    QCOMPARE(RecentNames(f), QStringList({logs + "/b.log", logs + "/a.log"}));
    QCOMPARE(f.form->PassCount(), 0);
    QCOMPARE(f.form->CurrentStartLine(), 20);

    // Leaving the boxes unchanged runs no pass, though AutoFilter is on; a
    // change does.
    for (const char *box : {"IncludeText", "ExcludeText", "DateText", "StartLineText"})
        LeaveBox(f, box);
    QCOMPARE(f.form->PassCount(), 0);
    f.Get<QLineEdit>("IncludeText")->setText("FROM");
    LeaveBox(f, "IncludeText");
    QCOMPARE(f.form->PassCount(), 1);

    // A name without a folder: the dialogs open where they were last used.
    f.Get<QLineEdit>("Filename")->setText("bare.log");
    LeaveBox(f, "Filename");
    f.Click("SelectBtn");
    f.Click("SaveBtn");
    QCOMPARE(f.dialogs.FileRequests.size(), 2);
    QCOMPARE(f.dialogs.FileRequests[0].Folder, logs);
    QCOMPARE(f.dialogs.FileRequests[1].Folder, logs + "/out");
    // A name with a folder still opens there.
    f.Get<QLineEdit>("Filename")->setText("/var/log/x.log");
    f.Click("SelectBtn");
    QCOMPARE(f.dialogs.FileRequests[2].Folder, QString("/var/log/"));
}

void SettingsTest::badFileGivesTheLayoutsState_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("binary") << QByteArray("\x00\xff\x1a[\x01=\x02\n\xfe\xfd", 10);
    QTest::newRow("cut short") << QByteArray("[Options]\nSelectChk=tr");
    // Well-formed, but every value of a kind the window never writes.
    QTest::newRow("wrong kinds") << QByteArray(
        "[Options]\n"
        "SelectChk=maybe\n"
        "ScreenStopChk=0\n"
        "IncludeText=a, b\n"
        "StartLineText=abc\n"
        "[Results]\n"
        "Font=\"No Such Font,14,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n"
        "[Window]\n"
        "Geometry=garbage\n"
        "[Log]\n"
        "FileName=x, y\n"
        "Recent=@Invalid()\n");
}

void SettingsTest::badFileGivesTheLayoutsState()
{
    QFETCH(QByteArray, file);
    QStringList layout;
    {
        FormFixture f;
        layout = State(f);
    }
    if (!file.isNull()) {
        QDir().mkpath(QFileInfo(SettingsFile()).path());
        QFile out(SettingsFile());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    {
        FormFixture f;
        f.form->RestoreSettings();
        QCOMPARE(State(f), layout);
        QCOMPARE(f.form->PassCount(), 0);
        QVERIFY(f.dialogs.Errors.isEmpty());
        // The next run's settings are saved over the bad file.
        f.SetChecked("SelectChk", true);
        f.form->SaveSettings();
    }
    FormFixture f;
    f.form->RestoreSettings();
    QVERIFY(f.Get<QCheckBox>("SelectChk")->isChecked());
}

// Values the window never writes but a hand or another version may: a window
// far larger than the screen and off it, a font too large to draw, a start
// line below 0. Each is brought within what the window can show.
void SettingsTest::harmfulValuesAreBroughtWithinBounds()
{
    QByteArray geometry;
    {
        // The layout of Qt's saved geometry, version 3.
        QDataStream out(&geometry, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_0);
        const QRect huge(-5000, -5000, 100000, 100000);
        out << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << huge << huge << qint32(0)
            << quint8(0) << quint8(0) << qint32(100000) << huge;
    }
    {
        QSettings settings(SettingsFile(), QSettings::IniFormat);
        settings.setValue("Window/Geometry", geometry);
        const QString family = FormFixture().Results()->font().family();
        settings.setValue("Results/Font", family + ",100000,-1,5,400,0,0,0,0,0,0,0,0,0,0,1");
        settings.setValue("Options/StartLineText", "-50");
    }
    FormFixture f;
    f.form->RestoreSettings();
    const QRect area = f.form->screen()->availableGeometry();
    QVERIFY2(area.contains(f.form->frameGeometry()), qPrintable(QString("%1x%2+%3+%4")
                                                                    .arg(f.form->width())
                                                                    .arg(f.form->height())
                                                                    .arg(f.form->x())
                                                                    .arg(f.form->y())));
    QCOMPARE(f.Results()->font().pointSizeF(), 72.0);
    QCOMPARE(f.Get<QLineEdit>("StartLineText")->text(), QString("0"));
    QCOMPARE(f.form->CurrentStartLine(), 0);

    // The start line is taken as the box takes it, by the conversion's rules.
    const std::pair<const char *, int> starts[] = {{"$10", 16}, {" 7", 7}, {"-1", 0}};
    for (const auto &[text, line] : starts) {
        QSettings(SettingsFile(), QSettings::IniFormat).setValue("Options/StartLineText", text);
        FormFixture again;
        again.form->RestoreSettings();
        QCOMPARE(again.form->CurrentStartLine(), line);
    }
}

void SettingsTest::lastTenLogsInTheDropDown()
{
    QTemporaryDir logs; // outlives the first window's folder
    QStringList names;
    {
        FormFixture f;
        auto *select = f.Get<ui::DropDownButton>("SelectBtn");
        QVERIFY(select->DropDownRect().isEmpty());
        for (int i = 0; i < 12; ++i) {
            names.prepend(logs.filePath(QString("log%1.log").arg(i)));
            QFile file(names.first());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kLog) == kLog.size());
            file.close();
            f.Import(names.first());
        }
        // Imported again, a log moves to the top; one that cannot be read is
        // not offered.
        f.Import(names[4]);
        names.move(4, 0);
        f.Import(f.dir.filePath("missing.log"));
        names = names.mid(0, 10);
        QCOMPARE(RecentNames(f), names);
        QVERIFY(!select->DropDownRect().isEmpty());
        f.form->SaveSettings();
    }
    FormFixture f;
    f.form->RestoreSettings();
    QCOMPARE(RecentNames(f), names);

    // Picked in the drop-down, a log is imported as a dropped one is.
    auto *select = f.Get<ui::DropDownButton>("SelectBtn");
    auto *menu = f.Get<QMenu>("RecentMenu");
    QTest::mouseClick(select, Qt::LeftButton, {}, select->DropDownRect().center());
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(f.dialogs.FileRequests.isEmpty());
    menu->actions()[3]->trigger();
    QCOMPARE(f.Get<QLineEdit>("Filename")->text(), names[3]);
    QTRY_COMPARE(f.Panel(0), QString("2 lines in log"));
    QCOMPARE(RecentNames(f).first(), names[3]);
    menu->hide();

    // Alt+Down opens it from the keyboard.
    select->setFocus();
    QTest::keyClick(select, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
}

void SettingsTest::clickOnTheButtonStillOpensTheDialog()
{
    FormFixture f;
    f.Import(f.WriteLog("a.log", kLog));
    auto *select = f.Get<ui::DropDownButton>("SelectBtn");
    const QRect arrow = select->DropDownRect();
    QVERIFY(!arrow.isEmpty());
    QTest::mouseClick(select, Qt::LeftButton, {}, QPoint(arrow.left() - 3, arrow.center().y()));
    QCOMPARE(f.dialogs.FileRequests.size(), 1);
    QVERIFY(!f.Get<QMenu>("RecentMenu")->isVisible());
}

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
