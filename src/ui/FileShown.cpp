/*
 * Shows a non-modal note naming a file that a window has written, and lets the user open that
 * file's folder through a replaceable desktop opener. tellFileWritten reuses the window's
 * direct-child FileNotice or makes one, and tell fills its texts in the current language and shows
 * it. The folder button asks the opener for the file's directory. On success the note closes; on
 * failure its text is rewritten and the button disabled, so the path stays there to be copied. All
 * notes share one opener, held in a function-local static, and an empty opener falls back to
 * QDesktopServices.
 */
#include "ui/FileShown.h"

#include "core/Language.h"
#include "ui/Prompt.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kzr::ui {

namespace {

// Entries are counted from 1 after the FILESHOWN section's index, in this order, so reordering
// them changes which text each one reads.
enum Text { Saved = 1, OpenFolder, FolderNotOpened, DocumentNotShown, Close };

QString noteText(Text entry)
{
    return GetLanguageString(IndexOf("FILESHOWN") + entry);
}

// Made on first use and shared by setDesktopOpener and every notice.
DesktopOpener &opener()
{
    static DesktopOpener open;
    return open;
}

bool openOnDesktop(const QUrl &url)
{
    // An empty std::function tests false, so with no replacement set, QDesktopServices opens the
    // URL.
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

} // namespace

void setDesktopOpener(DesktopOpener replacement)
{
    opener() = std::move(replacement);
}

FileNotice::FileNotice(QWidget *window) : QDialog(window)
{
    setObjectName(QStringLiteral("FileNotice"));
    setWindowTitle(MessageTitle);
    setModal(false);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    // The path can be copied from the note when no folder opens.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps the note at least sixty average characters wide, so a long path wraps into a few lines
    // rather than a narrow column.
    m_text->setMinimumWidth(m_text->fontMetrics().averageCharWidth() * 60);
    auto *buttons = new QDialogButtonBox(this);
    m_openFolder = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_close = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    connect(m_openFolder, &QPushButton::clicked, this, &FileNotice::openFolder);
    // The Close button has the reject role, which hides the note; the notice stays the window's
    // child and is reused for the next file.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
}

void FileNotice::tell(const QString &path, FileShown shown)
{
    m_path = path;
    // In the language chosen now.
    m_openFolder->setText(noteText(OpenFolder));
    m_close->setText(noteText(Close));
    const QString native = QDir::toNativeSeparators(path);
    // NotShown picks the document text and any other value the saved text; each takes the native
    // path as its argument.
    m_text->setText(shown == FileShown::NotShown ? noteText(DocumentNotShown).arg(native)
                                                 : noteText(Saved).arg(native));
    // Enabled again on each tell, because an earlier failed openFolder left it disabled.
    m_openFolder->setEnabled(true);
    m_openFolder->setDefault(true);
    adjustSize();
    show();
    raise();
}

QString FileNotice::text() const
{
    return m_text->text();
}

void FileNotice::openFolder()
{
    // Opens the directory that holds the file, made absolute, e.g. "docs/a.pdf" opens the docs
    // folder under the current directory.
    if (openOnDesktop(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath()))) {
        accept();
        return;
    }
    m_text->setText(noteText(FolderNotOpened).arg(QDir::toNativeSeparators(m_path)));
    m_openFolder->setEnabled(false);
    // The whole path stays readable in the longer text.
    adjustSize();
}

void tellFileWritten(QWidget *window, const QString &path, FileShown shown)
{
    // Only direct children are searched, so each window has one notice of its own, which always
    // names the latest file.
    auto *notice = window->findChild<FileNotice *>(QString(), Qt::FindDirectChildrenOnly);
    if (!notice)
        notice = new FileNotice(window);
    notice->tell(path, shown);
}

} // namespace kzr::ui
