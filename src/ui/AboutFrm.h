#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About window: the maker's picture, a link to the web site and EXIT.
class TFrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget *parent = nullptr);

    void SetLanguage();

    QLabel *Picture, *LinkLabel;
    QPushButton *Closebtn;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TFrmAbout *FrmAbout;
