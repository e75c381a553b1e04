/*
 * Answers a window's prompts from a queue. Each expect call appends an Answer, and each Prompt
 * override builds a Shown record and hands it to take. take logs the record, pops the front answer
 * and checks that its kind matches the prompt. On a mismatch or an empty queue the test fails and
 * the override falls back to No, nullopt or an empty path.
 */
#include "ScriptedPrompt.h"

#include <gtest/gtest.h>

void ScriptedPrompt::expectQuestion(bool yes)
{
    m_answers.append({Kind::Question, yes, std::nullopt});
}

void ScriptedPrompt::expectInformation()
{
    m_answers.append({Kind::Information, true, std::nullopt});
}

void ScriptedPrompt::expectError()
{
    m_answers.append({Kind::Error, true, std::nullopt});
}

void ScriptedPrompt::expectInput(const std::optional<QString> &text)
{
    // yes records whether the box was answered; nullopt means the box is cancelled.
    m_answers.append({Kind::Input, text.has_value(), text});
}

void ScriptedPrompt::expectOpenFile(const QString &path)
{
    // An empty path is stored as a cancelled dialog (yes false). The override then returns the
    // empty path.
    m_answers.append({Kind::OpenFile, !path.isEmpty(), path});
}

void ScriptedPrompt::expectSaveFile(const QString &path)
{
    m_answers.append({Kind::SaveFile, !path.isEmpty(), path});
}

QStringList ScriptedPrompt::texts() const
{
    QStringList result;
    for (const Shown &s : m_shown)
        result << s.text;
    return result;
}

void ScriptedPrompt::clear()
{
    m_answers.clear();
    m_shown.clear();
}

std::optional<ScriptedPrompt::Answer> ScriptedPrompt::take(const Shown &shown)
{
    // Every prompt is recorded before the checks, so shown() and texts() also list unexpected
    // ones.
    m_shown.append(shown);
    const auto describe = [&] {
        return std::string(kindName(shown.kind)) + " \"" + shown.caption.toStdString() +
               "\": " + shown.text.toStdString();
    };
    if (m_answers.isEmpty()) {
        ADD_FAILURE() << "unexpected " << describe() << " (no scripted answer left)";
        return std::nullopt;
    }
    // The front answer is taken even when its kind does not match, so that one mismatch consumes
    // one answer.
    const Answer answer = m_answers.takeFirst();
    if (answer.kind != shown.kind) {
        ADD_FAILURE() << "the next scripted answer is for a prompt of kind "
                      << kindName(answer.kind) << ", but the window showed this " << describe();
        return std::nullopt;
    }
    return answer;
}

bool ScriptedPrompt::question(QWidget *, const QString &caption, const QString &text,
                              Default preselected)
{
    // The Shown fields in order: kind, caption, text, file request (empty), proposed text (empty),
    // preselected answer. A failed take answers No.
    const auto answer = take({Kind::Question, caption, text, {}, {}, preselected});
    return answer && answer->yes;
}

void ScriptedPrompt::information(QWidget *, const QString &caption, const QString &text)
{
    take({Kind::Information, caption, text, {}});
}

void ScriptedPrompt::error(QWidget *, const QString &caption, const QString &text)
{
    take({Kind::Error, caption, text, {}});
}

std::optional<QString> ScriptedPrompt::input(QWidget *, const QString &caption,
                                             const QString &label, const QString &text)
{
    // For an input box, the label is kept as the text and the box's own starting text as proposed.
    const auto answer = take({Kind::Input, caption, label, {}, text});
    return answer ? answer->text : std::nullopt;
}

QString ScriptedPrompt::openFile(QWidget *, const kzr::ui::FileRequest &request)
{
    const auto answer = take({Kind::OpenFile, request.caption, request.path, request});
    // A cancelled or unexpected dialog returns an empty path, as a closed file dialog does.
    return answer ? answer->text.value_or(QString()) : QString();
}

QString ScriptedPrompt::saveFile(QWidget *, const kzr::ui::FileRequest &request)
{
    const auto answer = take({Kind::SaveFile, request.caption, request.path, request});
    return answer ? answer->text.value_or(QString()) : QString();
}
