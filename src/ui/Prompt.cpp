/*
 * Routes the program's dialogs through one replaceable Prompt. prompt() returns the object
 * installed by setPrompt, or, while none is installed, a function-local DialogPrompt that shows
 * the real Qt dialogs. DialogPrompt wraps QMessageBox, QInputDialog and QFileDialog and turns
 * their results into the interface's bool, optional and empty-string conventions. Its save dialog
 * ties the chosen filter to the default suffix through filterSuffix.
 */
#include "ui/Prompt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

using namespace kzr::ui;

namespace kzr::ui {

namespace {

// This pointer is not owned. setPrompt swaps it, and prompt() falls back to the screen dialogs
// while it is null.
Prompt *installed = nullptr;

} // namespace

// The text for each kind, or "?" for a value outside the enum.
const char *kindName(Prompt::Kind kind)
{
    switch (kind) {
    case Prompt::Kind::Question:
        return "question";
    case Prompt::Kind::Information:
        return "information";
    case Prompt::Kind::Error:
        return "error";
    case Prompt::Kind::Input:
        return "input box";
    case Prompt::Kind::OpenFile:
        return "open-file dialog";
    case Prompt::Kind::SaveFile:
        return "save-file dialog";
    }
    return "?";
}

Prompt &prompt()
{
    // Built on the first call and kept for the rest of the program.
    static DialogPrompt dialogs;
    return installed ? *installed : dialogs;
}

Prompt *setPrompt(Prompt *replacement)
{
    Prompt *previous = installed;
    installed = replacement;
    return previous;
}

bool DialogPrompt::question(QWidget *parent, const QString &caption, const QString &text,
                            Default preselected)
{
    // The preselected answer becomes the default button that Enter presses. Any result other than
    // Yes gives false.
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 preselected == Default::Yes ? QMessageBox::Yes
                                                             : QMessageBox::No) == QMessageBox::Yes;
}

void DialogPrompt::information(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::information(parent, caption, text);
}

void DialogPrompt::error(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::critical(parent, caption, text);
}

std::optional<QString> DialogPrompt::input(QWidget *parent, const QString &caption,
                                           const QString &label, const QString &text)
{
    bool ok = false;
    const QString entered =
        QInputDialog::getText(parent, caption, label, QLineEdit::Normal, text, &ok);
    // A cancelled dialog gives nullopt, so an empty accepted entry can still be told apart from a
    // cancel.
    if (!ok)
        return std::nullopt;
    return entered;
}

QString DialogPrompt::openFile(QWidget *parent, const FileRequest &request)
{
    return QFileDialog::getOpenFileName(parent, request.caption, request.path, request.filter);
}

QString filterSuffix(const QString &filter)
{
    // Matches the first "*." followed by word characters: "Excel Sheet (*.xls)" gives "xls", while
    // "All (*)" matches nothing and gives an empty string.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    return pattern.match(filter).captured(1);
}

QString DialogPrompt::saveFile(QWidget *parent, const FileRequest &request)
{
    QFileDialog dialog(parent, request.caption, request.path, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A name typed without an extension takes the one of the type the user chose, so the type
    // decides the format.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &request](const QString &filter) {
                         const QString suffix = filterSuffix(filter);
                         // A filter without an extension restores the request's own default
                         // suffix.
                         dialog.setDefaultSuffix(suffix.isEmpty() ? request.defaultSuffix : suffix);
                     });
    // The flag is inverted: confirmOverwrite true leaves the overwrite question on.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    // Only the first selected file is returned; a cancelled dialog gives an empty string.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace kzr::ui
