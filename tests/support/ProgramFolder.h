#pragma once

#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// A program folder in a temporary directory with the English texts and both databases; the
// windows are created on start() and destroyed with the fixture. Message boxes that appear
// while a test runs are closed and their texts kept in `messages`.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString &relative) const;
    QString ini() const { return path("KALMIRZRconnect.INI"); }
    void setConfig(const QString &section, const QString &key, const QString &value);

    // Creates the windows and runs the main window's first activation.
    void start();
    // Closes the next message box that opens (call before the action that shows it).
    void closeMessageBoxes();
    // Answers the next message boxes that open, in order, with these buttons (a question with
    // Yes or No, an information box with Ok); call before the action that shows them.
    void answerMessageBoxes(const QList<QMessageBox::StandardButton> &buttons);

    QTemporaryDir home;
    QStringList messages;

private:
    void answerNextBox();

    QTimer m_answerTimer;
    QList<QMessageBox::StandardButton> m_answers;
};
