#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace kzr::ui {

// What a window asks of a file dialog.
struct FileRequest
{
    QString caption{};
    // The folder the dialog starts in, or a path whose file name is proposed.
    QString path{};
    // Qt filter text, e.g. "Bitmaps (*.bmp)".
    QString filter{};
    // Added to a chosen name without one (save dialogs).
    QString defaultSuffix{};
    // Whether a save dialog asks before it names an existing file.
    bool confirmOverwrite = true;
};

// The caption of the program's messages.
inline constexpr char MessageTitle[] = "KALMIR ZR Connect";
// The file dialogs' filter for the program's database files.
inline constexpr char DatabaseFilter[] = "KALMIRConnect Database (*.abs)";

// Every question, message and file dialog of the windows goes through one Prompt, so that
// tests answer them from a script instead of from the screen.
class Prompt
{
public:
    enum class Kind { Question, Information, Error, Input, OpenFile, SaveFile };
    // The answer of a question that Enter gives.
    enum class Default { Yes, No };

    virtual ~Prompt() = default;

    // Yes/No; true for Yes.
    virtual bool question(QWidget *parent, const QString &caption, const QString &text,
                          Default preselected = Default::Yes) = 0;
    virtual void information(QWidget *parent, const QString &caption, const QString &text) = 0;
    virtual void error(QWidget *parent, const QString &caption, const QString &text) = 0;
    // A line of text; nothing when cancelled.
    virtual std::optional<QString> input(QWidget *parent, const QString &caption,
                                         const QString &label, const QString &text) = 0;
    // The chosen file, or an empty path when cancelled.
    virtual QString openFile(QWidget *parent, const FileRequest &request) = 0;
    virtual QString saveFile(QWidget *parent, const FileRequest &request) = 0;
};

const char *kindName(Prompt::Kind kind);

// The prompt the windows use: the dialogs on the screen unless one was installed.
Prompt &prompt();
// Installs another prompt (nullptr: the dialogs on the screen again); returns the previous
// one. The caller keeps ownership.
Prompt *setPrompt(Prompt *replacement);

// The extension of a file dialog's type ("xls" of "Excel Sheet (*.xls)"); empty for none.
QString filterSuffix(const QString &filter);

// The dialogs on the screen: QMessageBox, QInputDialog, QFileDialog. In a save dialog a name
// typed without an extension takes the extension of the chosen type.
class DialogPrompt : public Prompt
{
public:
    bool question(QWidget *parent, const QString &caption, const QString &text,
                  Default preselected = Default::Yes) override;
    void information(QWidget *parent, const QString &caption, const QString &text) override;
    void error(QWidget *parent, const QString &caption, const QString &text) override;
    std::optional<QString> input(QWidget *parent, const QString &caption, const QString &label,
                                 const QString &text) override;
    QString openFile(QWidget *parent, const FileRequest &request) override;
    QString saveFile(QWidget *parent, const FileRequest &request) override;
};

} // namespace kzr::ui
