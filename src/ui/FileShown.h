#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QUrl;
class QWidget;

namespace kzr::ui {

// Opens a URL on the desktop; false when nothing could open it.
using DesktopOpener = std::function<bool(const QUrl &url)>;
// Replaces QDesktopServices::openUrl (an empty opener restores it).
void setDesktopOpener(DesktopOpener opener);

// How a written file reached the user.
enum class FileShown { Written, NotShown };

// A note beside a window naming the file it wrote, with a button that opens the file's folder.
// When the desktop cannot open the folder the note says so and keeps the path, so the user can
// find the file anyway. Not modal: work in the window goes on while it stands.
class FileNotice : public QDialog
{
    Q_OBJECT
public:
    explicit FileNotice(QWidget *window);

    void tell(const QString &path, FileShown shown);
    QString text() const;
    QPushButton *openFolderButton() const { return m_openFolder; }

private:
    void openFolder();

    QLabel *m_text;
    QPushButton *m_openFolder, *m_close;
    QString m_path;
};

// Tells the user where `window` wrote a file: its notice (made at the first file) names it and
// offers its folder. NotShown: a document was meant to be shown and no program could.
void tellFileWritten(QWidget *window, const QString &path, FileShown shown = FileShown::Written);

} // namespace kzr::ui
