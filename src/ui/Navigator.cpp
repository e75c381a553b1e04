/*
 * Drives a data Table from a toolbar of ten text-only buttons. Each action's trigger goes to
 * click, which calls the matching Table operation and then emits clicked. The table's
 * stateChanged, currentChanged and reloaded signals rerun updateButtons, so each action's enabled
 * state follows the table. The glyph array, the action list and the enabled array are all indexed
 * in Button order, so they must stay in step with the enum. Delete asks through the shared prompt
 * before removing, and Refresh posts pending edits before reloading.
 */
#include "ui/Navigator.h"

#include "core/Language.h"
#include "data/Table.h"
#include "ui/Prompt.h"
#include "ui/ServerDatabase.h"

#include <QAction>

using kzr::data::Table;

namespace kzr::ui {

NavigatorBar::NavigatorBar(Table *table, QWidget *parent) : QToolBar(parent), m_table(table)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The glyphs are in Button order: first, prior, next, last, insert, delete, edit, post,
    // cancel, refresh. Each Button needs its glyph at its enum position.
    const char *const glyphs[] = {"|\u25C0", "\u25C0", "\u25B6", "\u25B6|", "+",
                                  "\u2212",  "\u25B2", "\u2714", "\u2716",  "\u27F3"};
    for (int b = 0; b <= int(Button::Refresh); ++b) {
        QAction *action = addAction(QString::fromUtf8(glyphs[b]));
        // b is captured by value, so each action keeps its own button; the int is cast back to
        // Button for click.
        connect(action, &QAction::triggered, this, [this, b] { click(Button(b)); });
        m_actions << action;
    }
    // Any of these three signals can change what is allowed, so all of them re-enable the buttons;
    // the call below sets the state before any signal arrives.
    connect(table, &Table::stateChanged, this, &NavigatorBar::updateButtons);
    connect(table, &Table::currentChanged, this, &NavigatorBar::updateButtons);
    connect(table, &Table::reloaded, this, &NavigatorBar::updateButtons);
    updateButtons();
}

QAction *NavigatorBar::action(Button button) const
{
    return m_actions[int(button)];
}

void NavigatorBar::click(Button button)
{
    switch (button) {
    case Button::First:
        m_table->first();
        break;
    case Button::Prior:
        m_table->prior();
        break;
    case Button::Next:
        m_table->next();
        break;
    case Button::Last:
        m_table->last();
        break;
    case Button::Insert:
        m_table->append();
        break;
    case Button::Delete:
        // The question is entry 23 of the MESSAGES language section. Only Yes removes the record,
        // but clicked is still emitted.
        if (prompt().question(window(), window()->windowTitle(),
                              GetLanguageString(IndexOf("MESSAGES") + 23)))
            m_table->remove();
        break;
    case Button::Edit:
        m_table->edit();
        break;
    case Button::Post:
        m_table->post();
        break;
    case Button::Cancel:
        m_table->cancel();
        break;
    // Post runs first so that a pending edit is kept before the reload. The error is shown only
    // when the post succeeded, the refresh failed and the table has a database to name.
    case Button::Refresh:
        // The rows shown stay when they cannot be read again; a refused post of an edit was
        // told by the table's error handler.
        if (m_table->post() && !m_table->refresh() && m_table->database())
            prompt().error(window(), window()->windowTitle(),
                           refreshFailure(*m_table->database(), m_table->lastError()));
        break;
    }
    emit clicked(button);
}

void NavigatorBar::updateButtons()
{
    const bool active = m_table->isActive();
    // Edit and Insert both count as editing: only then can post and cancel act, and edit is
    // barred.
    const bool editing =
        m_table->state() == Table::State::Edit || m_table->state() == Table::State::Insert;
    const int row = m_table->recNo();
    const int rows = m_table->recordCount();
    // The entries follow Button order. At row 0 of 5 rows, first and prior are off while next and
    // last are on (0 < 4). With no rows, delete and edit are off while insert stays on.
    const bool enabled[] = {active && row > 0,
                            active && row > 0,
                            active && row < rows - 1,
                            active && row < rows - 1,
                            active,
                            active && rows > 0,
                            active && !editing && rows > 0,
                            editing,
                            editing,
                            active};
    for (int b = 0; b < m_actions.size(); ++b)
        m_actions[b]->setEnabled(enabled[b]);
}

} // namespace kzr::ui
