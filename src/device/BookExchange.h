#pragma once

#include "device/Records.h"

#include <QtGlobal>
#include <functional>
#include <optional>

namespace kzr::device {

class InstrumentSession;

// The exchanges of the reference books and the ISO check table, one place or entry at a time.
// The caller gathers the cells; nothing here retries or reports: a missing reply skips the
// rest of that place. Each exchange returns what it achieved, so that the caller can say so.

// The progress bar's value (0 to ProgressSteps) as an exchange advances. The full bar belongs to
// the end of a complete transfer: no step on the way reaches it.
inline constexpr int ProgressSteps = 24;
using Progress = std::function<void(int value)>;

// What the exchange of one reference achieved.
enum class Exchange {
    Nothing,    // nothing to send: the row holds no reference
    Through,    // every record was answered
    Unanswered, // a record went unanswered; the rest of the place was skipped
    Cancelled   // the user cancelled the transfer before this place: nothing was sent
};

// What a transfer of a book or of the ISO table achieved: how many of the places or entries
// with something to transfer went through, and whether the port was open at its start.
class TransferTally
{
public:
    // Notes whether the session's port is open now, at the transfer's start.
    explicit TransferTally(InstrumentSession &session);

    void add(Exchange exchange);
    // Runs one exchange that always has something to transfer (whether it was answered), or
    // counts it as cancelled without running it once the user has cancelled.
    void attempt(const std::function<bool()> &exchange);

    bool portOpen() const { return m_portOpen; }
    int through() const { return m_through; }
    // Places or entries with something to transfer, the cancelled ones included.
    int tried() const { return m_tried; }
    bool cancelled() const { return m_cancelled; }
    // The port was open and every exchange was answered.
    bool complete() const { return m_portOpen && m_through == m_tried; }

private:
    InstrumentSession &m_session;
    bool m_portOpen;
    bool m_cancelled = false;
    int m_through = 0;
    int m_tried = 0;
};

// Pauses of a book download: after each "RS" and the first "D", and before the last "D".
inline constexpr quint32 BookOpenPauseMs = 200;
inline constexpr quint32 BookClosePauseMs = 1000;

// "RS b8" and "D" with their pauses, before the first reference of book `book` (0 to 3).
void openBookDownload(InstrumentSession &session, int book);
// "RS b8", "D", "D" with their pauses, after the last reference.
void closeBookDownload(InstrumentSession &session, int book);
// Reference `ref` (0 to 7): its name, colour and density records, each awaited by its echo;
// progress 3 ref + 1, + 2, + 3 as each is answered. Nothing is sent for a row that holds no
// reference, nor once the user has cancelled.
Exchange downloadReference(InstrumentSession &session, int book, int ref, const BookRow &row,
                           bool locked, const Progress &progress);
// Empties place `ref` (0 to 7), awaited by its echo.
Exchange emptyReference(InstrumentSession &session, int book, int ref);
// Place `ref` as the instrument answers "RG"; nothing when it does not answer.
std::optional<ReferenceRecord> uploadReference(InstrumentSession &session, int book, int ref);

// ISO entry k (0 to 14) from its four cells; whether the instrument echoed it.
bool downloadIsoEntry(InstrumentSession &session, int k, const IsoFields &cells);
// ISO entry k as the instrument answers "Rg"; nothing when it does not answer.
std::optional<IsoRecord> uploadIsoEntry(InstrumentSession &session, int k);

// "ER": the instrument resets every reference to its defaults; whether it confirmed.
bool resetReferences(InstrumentSession &session);

} // namespace kzr::device
