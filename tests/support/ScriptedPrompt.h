#pragma once

#include "ui/Prompt.h"

#include <QList>
#include <QStringList>
#include <optional>

using namespace kzr::ui;

// The prompt of the window tests: answers from a queue of scripted answers, in order, and
// records what the windows showed. A prompt without a scripted answer left, or of another
// kind than the next answer, fails the test at once (it is then answered No, Cancel or with
// an empty path) instead of waiting for a click that never comes.
class ScriptedPrompt : public kzr::ui::Prompt
{
public:
    struct Shown
    {
        Kind kind;
        QString caption;
        // The message, the input box's label, or the file dialog's starting path.
        QString text;
        // The whole request of a file dialog.
        kzr::ui::FileRequest file;
        // The text an input box proposed.
        QString proposed{};
        // The answer a question preselects.
        Default preselected = Default::Yes;
    };

    // The next prompt is a question answered Yes (true) or No.
    void expectQuestion(bool yes);
    // The next prompt is an information or an error message (answered OK).
    void expectInformation();
    void expectError();
    // The next prompt is an input box answered with this text, or cancelled (nullopt).
    void expectInput(const std::optional<QString> &text);
    // The next prompt is a file dialog choosing this path (empty: cancelled).
    void expectOpenFile(const QString &path);
    void expectSaveFile(const QString &path);

    const QList<Shown> &shown() const { return m_shown; }
    // The texts shown, in order.
    QStringList texts() const;
    // Scripted answers not taken yet.
    int pending() const { return int(m_answers.size()); }
    // Forgets what was shown and what was scripted.
    void clear();

    bool question(QWidget *parent, const QString &caption, const QString &text,
                  Default preselected = Default::Yes) override;
    void information(QWidget *parent, const QString &caption, const QString &text) override;
    void error(QWidget *parent, const QString &caption, const QString &text) override;
    std::optional<QString> input(QWidget *parent, const QString &caption, const QString &label,
                                 const QString &text) override;
    QString openFile(QWidget *parent, const kzr::ui::FileRequest &request) override;
    QString saveFile(QWidget *parent, const kzr::ui::FileRequest &request) override;

private:
    struct Answer
    {
        Kind kind;
        bool yes = false;
        std::optional<QString> text;
    };
    // Records the prompt and takes the next answer if it is of this kind.
    std::optional<Answer> take(const Shown &shown);

    QList<Answer> m_answers;
    QList<Shown> m_shown;
};
