#include "ScriptedPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using Kind = ScriptedPrompt::Kind;

TEST(ScriptedPrompt, AnswersInOrderAndRecordsWhatWasShown)
{
    ScriptedPrompt prompts;
    prompts.expectQuestion(true);
    prompts.expectInput(QString("4711"));
    prompts.expectSaveFile("/tmp/a.bmp");
    prompts.expectError();
    EXPECT_TRUE(prompts.question(nullptr, "Caption", "Sure?"));
    EXPECT_EQ(prompts.input(nullptr, "Name", "Colour name:", ""), QString("4711"));
    EXPECT_EQ(prompts.saveFile(nullptr, {.caption = "Save", .path = "/tmp"}), "/tmp/a.bmp");
    prompts.error(nullptr, "Caption", "It failed.");
    EXPECT_EQ(prompts.pending(), 0);
    ASSERT_EQ(prompts.shown().size(), 4);
    EXPECT_EQ(prompts.shown()[0].kind, Kind::Question);
    EXPECT_EQ(prompts.shown()[1].text, "Colour name:");
    EXPECT_EQ(prompts.shown()[2].file.caption, "Save");
    EXPECT_EQ(prompts.texts(), QStringList({"Sure?", "Colour name:", "/tmp", "It failed."}));
}

// A prompt that nobody scripted fails the test at once and is answered as cancelled, so the
// test goes on instead of waiting for a click.
TEST(ScriptedPrompt, AnUnexpectedPromptFailsTheTest)
{
    ScriptedPrompt prompts;
    bool yes = true;
    EXPECT_NONFATAL_FAILURE(yes = prompts.question(nullptr, "KALMIR ZR Connect", "Reset?"),
                            "unexpected question \"KALMIR ZR Connect\": Reset? (no scripted "
                            "answer left)");
    EXPECT_FALSE(yes);

    prompts.expectInformation();
    EXPECT_NONFATAL_FAILURE(prompts.error(nullptr, "C", "boom"),
                            "kind information, but the window showed this error \"C\": boom");
    QString chosen = "x";
    EXPECT_NONFATAL_FAILURE(chosen = prompts.openFile(nullptr, {.path = "/data"}),
                            "unexpected open-file dialog");
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(prompts.shown().size(), 3);
}

// Enter answers a question with its preselected button.
TEST(DialogPrompt, EnterGivesThePreselectedAnswer)
{
    for (const auto preselected : {Prompt::Default::Yes, Prompt::Default::No}) {
        QTimer::singleShot(0, [] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(qobject_cast<QMessageBox *>(box), nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(DialogPrompt().question(nullptr, "KALMIR ZR Connect", "Reset?", preselected),
                  preselected == Prompt::Default::Yes);
    }
}

// The type chosen in a save dialog decides the extension of a name typed without one.
TEST(DialogPrompt, ChosenTypeGivesTheExtension)
{
    QTemporaryDir dir;
    const FileRequest request{.caption = "Export",
                              .path = dir.path() + "/",
                              .filter = "Text file (*.txt);;Excel Sheet (*.xls)",
                              .defaultSuffix = "xls"};
    const struct
    {
        const char *type;
        const char *typed;
        const char *chosen;
    } cases[] = {
        {"Text file (*.txt)", "log", "log.txt"},
        {"Excel Sheet (*.xls)", "log", "log.xls"},
        {"Text file (*.txt)", "log.xls", "log.xls"},
    };
    for (const auto &c : cases) {
        QTimer::singleShot(0, [&c] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectNameFilter(c.type);
            // As the user's pick in the type box does it.
            emit dialog->filterSelected(c.type);
            dialog->selectFile(c.typed);
            static_cast<QDialog *>(dialog)->accept(); // public as a dialog
        });
        EXPECT_EQ(DialogPrompt().saveFile(nullptr, request), dir.filePath(c.chosen)) << c.type;
    }
    EXPECT_EQ(filterSuffix("Bitmaps (*.bmp)"), "bmp");
    EXPECT_EQ(filterSuffix("All files (*)"), "");
}

} // namespace
