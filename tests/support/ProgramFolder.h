#pragma once

#include "ScriptedPrompt.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A program folder in a temporary directory with the English texts and both databases; the
// windows are created on start() and destroyed with the fixture. Every question, message and
// file dialog of the windows goes to `prompts`: script its answers before the action that
// shows them; an unscripted prompt, or a scripted answer left untaken at the end, fails the
// test.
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

    QTemporaryDir home;
    ScriptedPrompt prompts;

private:
    kzr::ui::Prompt *m_previousPrompt = nullptr;
};
