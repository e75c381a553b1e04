#include "ProgramFolder.h"
#include "core/Home.h"
#include "core/Language.h"
#include "reports/ReadingsFile.h"
#include "ui/ColorDB.h"
#include "ui/FileShown.h"
#include "ui/MatchZR.h"
#include "ui/ReportLogo.h"
#include "ui/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace kzr::core;

namespace {

QString noteText(int entry)
{
    return GetLanguageString(IndexOf("FILESHOWN") + entry);
}

// The windows over a program folder; the desktop's opener records what it was asked to open
// and answers as `desktopOpens` says.
class FileShownTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        start();
        kzr::ui::setDesktopOpener([this](const QUrl &url) {
            opened << url;
            return desktopOpens;
        });
    }
    void TearDown() override
    {
        kzr::ui::setDesktopOpener({});
        ProgramFolderTest::TearDown();
    }

    static kzr::ui::FileNotice *notice(QWidget *window)
    {
        return window->findChild<kzr::ui::FileNotice *>(QString(), Qt::FindDirectChildrenOnly);
    }

    QList<QUrl> opened;
    bool desktopOpens = true;
};

// Each window that writes a file names it in a note beside the window and opens its folder on
// request.
TEST_F(FileShownTest, AWrittenFileIsNamedAndItsFolderOpens)
{
    FrmColorDB->ensureBuilt();
    FrmSettings->ensureBuilt();
    FrmSettings->ZRImage = QImage(64, 32, QImage::Format_RGB32);
    FrmSettings->ZRImage.fill(Qt::darkGreen);
    ASSERT_TRUE(QDir().mkpath(path("exports")));
    const struct
    {
        const char *what;
        QWidget *window;
        QString file;
        std::function<void()> write;
    } cases[] = {
        {"library export", FrmColorDB, path("exports/colours.xls"),
         [this] {
             prompts.expectSaveFile(path("exports/colours.xls"));
             FrmColorDB->Exportbtn->click();
         }},
        {"screen picture", FrmSettings, path("exports/screen.bmp"),
         [this] {
             prompts.expectSaveFile(path("exports/screen.bmp"));
             FrmSettings->SaveScreenClick();
         }},
        {"readings file", MatchFrm, HomeDir + kzr::reports::ReadingsFileName,
         [] { MatchFrm->SaveReadingsbtnClick(); }},
    };
    for (const auto &c : cases) {
        opened.clear();
        c.write();
        ASSERT_TRUE(QFile::exists(c.file)) << c.what;
        kzr::ui::FileNotice *note = notice(c.window);
        ASSERT_NE(note, nullptr) << c.what;
        EXPECT_TRUE(note->isVisible()) << c.what;
        EXPECT_EQ(note->text(), noteText(1).arg(QDir::toNativeSeparators(c.file))) << c.what;
        note->openFolderButton()->click();
        EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(c.file).absolutePath())})
            << c.what;
        EXPECT_FALSE(note->isVisible()) << c.what << ": the note closes once the folder opened";
    }
    // The picture read back by the image reader.
    EXPECT_EQ(QImage(path("exports/screen.bmp"), "BMP"), FrmSettings->ZRImage);
}

// Where the desktop opens neither the folder nor the document, the note says so and keeps the
// path, and stays until closed.
TEST_F(FileShownTest, WhatTheDesktopCannotOpenLeavesThePathInTheNote)
{
    desktopOpens = false;
    const QString file = path("REPORTS/ZR_1_J_24-05-07.pdf");
    const QString native = QDir::toNativeSeparators(file);
    kzr::ui::tellDocumentOutcome(FrmColorDB, {file, {}, {}, /*shown=*/false});
    kzr::ui::FileNotice *note = notice(FrmColorDB);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), noteText(4).arg(native));
    note->openFolderButton()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(note->text(), noteText(3).arg(native));
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->openFolderButton()->isEnabled());

    // The next file reuses the note, with its button back.
    kzr::ui::tellFileWritten(FrmColorDB, path("other.xls"));
    EXPECT_EQ(FrmColorDB->findChildren<kzr::ui::FileNotice *>().size(), 1);
    EXPECT_EQ(note->text(), noteText(1).arg(QDir::toNativeSeparators(path("other.xls"))));
    EXPECT_TRUE(note->openFolderButton()->isEnabled());
}

} // namespace
