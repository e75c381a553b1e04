#include "ProgramFolder.h"

#include "core/Home.h"
#include "core/Profile.h"
#include "data/Schemas.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

void ProgramFolderTest::SetUp()
{
    QObject::connect(&m_answerTimer, &QTimer::timeout, [this] { answerNextBox(); });
    ASSERT_TRUE(home.isValid());
    const QDir dir(home.path());
    ASSERT_TRUE(dir.mkpath("LANGUAGE") && dir.mkpath("DATABASE") && dir.mkpath("DATABASEM"));
    ASSERT_TRUE(
        QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/English.txt", path("LANGUAGE/English.txt")));
    QString error;
    ASSERT_TRUE(CreateColorDatabase(path("DATABASE/ZRCOLORDB.GEN"), &error)) << error.toStdString();
    ASSERT_TRUE(QFile::copy(path("DATABASE/ZRCOLORDB.GEN"), path("DATABASE/ZRCOLORDB.abs")));
    ASSERT_TRUE(CreateMeasurementDatabase(path("DATABASEM/ZRDATADB.abs"), &error));
    SetProgramDirectoryOverride(home.path());
}

void ProgramFolderTest::TearDown()
{
    DestroyWindows();
    SetProgramDirectoryOverride(QString());
}

QString ProgramFolderTest::path(const QString &relative) const
{
    return QDir(home.path()).filePath(relative);
}

void ProgramFolderTest::setConfig(const QString &section, const QString &key, const QString &value)
{
    ASSERT_TRUE(WritePrivateProfileString(section, key, value, ini()));
}

void ProgramFolderTest::start()
{
    CreateWindows();
    closeMessageBoxes();
    FrmMain->FormActivate();
}

void ProgramFolderTest::closeMessageBoxes()
{
    QTimer::singleShot(0, [this] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            messages << box->text();
            box->close();
        }
    });
}

void ProgramFolderTest::answerMessageBoxes(const QList<QMessageBox::StandardButton> &buttons)
{
    m_answers += buttons;
    m_answerTimer.start(5);
}

// Boxes open inside waits and inside other boxes' loops, so they are looked for until every
// answer is given.
void ProgramFolderTest::answerNextBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || m_answers.isEmpty())
        return;
    messages << box->text();
    if (QAbstractButton *button = box->button(m_answers.takeFirst()))
        button->click();
    else
        box->close();
    if (m_answers.isEmpty())
        m_answerTimer.stop();
}
