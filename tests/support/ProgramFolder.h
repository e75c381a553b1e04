#pragma once

#include <QStringList>
#include <QTemporaryDir>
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

    QTemporaryDir home;
    QStringList messages;
};
