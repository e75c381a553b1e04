/*
 * Builds the About dialog from a picture, a link label and a close button. The picture is loaded
 * on the first show. The link label is drawn as an underlined blue link, and releasing the mouse
 * on it opens its own text through the desktop. The close button's caption comes from the language
 * table.
 */
#include "ui/AboutFrm.h"

#include "core/Language.h"

#include "core/Home.h"
#include "core/Maker.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace kzr::core;

TFrmAbout *FrmAbout = nullptr;

TFrmAbout::TFrmAbout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("KALMIRZR Connect");
    Picture = new QLabel(this);
    Picture->setAlignment(Qt::AlignCenter);
    // The link's text is the maker's web address constant, read as Latin-1. That text is also what
    // eventFilter opens.
    LinkLabel = new QLabel(QString::fromLatin1(MakerWebSite), this);
    LinkLabel->setAlignment(Qt::AlignCenter);
    LinkLabel->setCursor(Qt::PointingHandCursor);
    QFont linkFont = LinkLabel->font();
    linkFont.setUnderline(true);
    LinkLabel->setFont(linkFont);
    QPalette linkPalette = LinkLabel->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(6, 69, 173));
    LinkLabel->setPalette(linkPalette);
    // The label's text is handed to the desktop as it stands, like a shell "open".
    LinkLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The filter routes the label's events through eventFilter below, where a mouse release opens
    // the link.
    LinkLabel->installEventFilter(this);
    Closebtn = new QPushButton(this);
    SetLanguage();
    connect(Closebtn, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Picture);
    layout->addWidget(LinkLabel);
    layout->addWidget(Closebtn, 0, Qt::AlignHCenter);
}

void TFrmAbout::SetLanguage()
{
    Closebtn->setText(GetLanguageString(IndexOf("MAINPANEL") + 3));
}

void TFrmAbout::showEvent(QShowEvent *event)
{
    // The picture is read when the window is first shown, not at program start.
    if (Picture->pixmap().isNull())
        Picture->setPixmap(QPixmap(HomeDir + "SORVILOGO.jpg"));
    QDialog::showEvent(event);
}

bool TFrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LinkLabel && event->type() == QEvent::MouseButtonRelease)
        QDesktopServices::openUrl(QUrl(LinkLabel->text()));
    // The event is passed on unchanged, so the label still gets it; the filter only adds the
    // opening.
    return QDialog::eventFilter(watched, event);
}
