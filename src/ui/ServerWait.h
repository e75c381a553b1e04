#pragma once

#include <QString>
#include <functional>

namespace kzr::ui {

// Entries of the language section SERVERWAIT.
namespace ServerWaitText {
constexpr int Waiting = 1;  // "%1": the server's shown name
constexpr int GivingUp = 2; // once Cancel was pressed
constexpr int GivenUp = 3;  // the step's failure after Cancel
} // namespace ServerWaitText
QString serverWaitText(int entry);

// How the windows wait for a server database (see data::Database::ServerWait): events keep
// being dispatched, so the windows repaint and readings arrive. Input is held back from the
// start, as a blocked window would; after a moment a modal prompt names the server and offers
// Cancel, which gives the connection up. Closes and quits taken meanwhile wait for the end.
void waitForServer(const QString &server, const std::function<bool()> &finished,
                   const std::function<void()> &giveUp);

// Makes every database of the program wait that way (until removeServerWait).
void installServerWait();
void removeServerWait();

} // namespace kzr::ui
