#pragma once

#include <QToolBar>

namespace kzr::data {
class Table;
}

namespace kzr::ui {

// The navigator of a table: first, prior, next, last, insert, delete, edit, post, cancel,
// refresh. Buttons are enabled as the table's state allows; delete asks first.
class NavigatorBar : public QToolBar
{
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    explicit NavigatorBar(kzr::data::Table *table, QWidget *parent = nullptr);

    QAction *action(Button button) const;
    // What pressing the button does; clicked() follows, even when the table refused.
    void click(Button button);

signals:
    void clicked(kzr::ui::NavigatorBar::Button button);

private:
    void updateButtons();

    kzr::data::Table *m_table;
    QList<QAction *> m_actions; // in the order of Button
};

} // namespace kzr::ui
