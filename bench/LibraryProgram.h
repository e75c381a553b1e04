#pragma once

// A program folder whose colour library holds 10,000 colours, with every window created and the
// main and library windows shown: the setting of the benchmarks that work on the library.
#include "core/Home.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "ui/ColorDB.h"
#include "ui/Prompt.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kzr::bench {

using namespace kzr::data;

constexpr int LibrarySize = 10000;

// Answers every question Yes, every input box with its proposal and every file dialog with
// `file`; keeps the messages, to be checked after the measured run.
class BenchPrompt : public kzr::ui::Prompt
{
public:
    bool question(QWidget *, const QString &, const QString &, Default) override { return true; }
    void information(QWidget *, const QString &, const QString &text) override { told << text; }
    void error(QWidget *, const QString &, const QString &text) override { errors << text; }
    std::optional<QString> input(QWidget *, const QString &, const QString &,
                                 const QString &text) override
    {
        return text;
    }
    QString openFile(QWidget *, const kzr::ui::FileRequest &) override { return file; }
    QString saveFile(QWidget *, const kzr::ui::FileRequest &) override { return file; }
    QString file;
    QStringList told, errors;
};

// A program folder with the English texts and empty colour and measurement databases.
inline bool MakeProgramFolder(const QDir &home, QString *error)
{
    if (!home.mkpath("LANGUAGE") || !home.mkpath("DATABASE") || !home.mkpath("DATABASEM") ||
        !QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/English.txt",
                     home.filePath("LANGUAGE/English.txt")))
        return false;
    return createColorDatabase(home.filePath("DATABASE/ZRCOLORDB.abs"), error) &&
           createMeasurementDatabase(home.filePath("DATABASEM/ZRDATADB.abs"), error);
}

// A library of `LibrarySize` colours and one job naming eight of them, the last ones of the
// library (the longest scans).
inline bool FillLibrary(const QString &path)
{
    Database db(QStringLiteral("bench"), true);
    db.setFileName(path);
    Table colours(&db), jobs(&db);
    colours.setTableName(TableName::ColorLib);
    jobs.setTableName(TableName::JobLib);
    if (!db.connect() || !colours.open() || !jobs.open() || !db.transaction())
        return false;
    for (int n = 0; n < LibrarySize; ++n) {
        const bool ok = colours.append() &&
                        colours.field("Name").setString(QStringLiteral("COLOUR %1").arg(n)) &&
                        colours.field("L").setDouble(20 + n % 70) &&
                        colours.field("a").setDouble(n % 101 - 50.5) &&
                        colours.field("b").setDouble(n % 83 - 41.25) &&
                        colours.field("dE").setDouble(3.0) && colours.field("C").setDouble(1.25) &&
                        colours.field("Descr").setString(QStringLiteral("bench")) && colours.post();
        if (!ok)
            return false;
    }
    bool ok = jobs.append() && jobs.field("JOBID").setString(QStringLiteral("BENCH"));
    for (int slot = 1; slot <= 8; ++slot)
        ok = ok && jobs.field(QStringLiteral("COLOR%1").arg(slot))
                       .setString(QStringLiteral("COLOUR %1").arg(LibrarySize - slot));
    return ok && jobs.post() && db.commit();
}

// The program folder with that library, and the windows created and shown.
class ProgramWithLibrary
{
public:
    bool start()
    {
        const QDir dir(m_home.path());
        QString error;
        if (!MakeProgramFolder(dir, &error) || !FillLibrary(dir.filePath("DATABASE/ZRCOLORDB.abs")))
            return false;
        kzr::core::setProgramDirectoryOverride(m_home.path());
        CreateWindows();
        FrmMain->FormActivate();
        FrmMain->resize(1600, 1100);
        FrmMain->show();
        FrmColorDB->ShowPage(1);
        QApplication::processEvents();
        return FrmColorDB->COLORLIBTAB->recordCount() == LibrarySize;
    }

    ~ProgramWithLibrary()
    {
        DestroyWindows();
        kzr::core::setProgramDirectoryOverride(QString());
    }

private:
    QTemporaryDir m_home;
};

} // namespace kzr::bench
